#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace sdk::backend {

// Where the value of a remote-configuration key came from.
enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

// One remote-configuration value: nothing, a boolean, a whole number, a number or a text.
struct ConfigValue {
    std::variant<std::monostate, bool, int64_t, double, std::string> value;
    ValueSource Source = ValueSource::StaticValue;

    // The value read as a 64-bit whole number: numbers are truncated, texts parsed (0 when they are
    // not a number), booleans 0 or 1, nothing 0.
    int64_t LongValue() const;
    std::string StringValue() const;
    bool IsWholeNumber() const { return std::holds_alternative<int64_t>(value); }
    bool operator==(const ConfigValue& o) const { return value == o.value; }
};

}  // namespace sdk::backend
