// A remote-configuration reply: any text either parses into values or is refused with a reason,
// and nothing of a refused reply is kept. Whole numbers come through exactly, also those beyond 32
// bits, as long as they fit 64; what is kept fits its own kind as a default.
#include <nlohmann/json.hpp>

#include "FuzzTarget.h"
#include "sdk/backend/RemoteConfigReply.h"

using sdk::backend::ConfigValue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = fuzz::Text(data, size);
    auto reply = sdk::backend::ParseRemoteConfigReply(text);
    if (!reply.ok()) {
        FUZZ_CHECK(reply.values.empty());
        return 0;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(j.is_object());
    FUZZ_CHECK(reply.values.size() == j.size());
    for (auto& [key, value] : reply.values) {
        FUZZ_CHECK(value.Source == sdk::backend::ValueSource::RemoteValue);
        const auto& member = j.at(key);
        if (member.is_number_integer()) {
            // Beyond 32 bits too: the value is the number the server sent, not a wrapped one.
            FUZZ_CHECK(value.IsWholeNumber());
            FUZZ_CHECK(member.is_number_unsigned() ? static_cast<uint64_t>(value.LongValue()) == member.get<uint64_t>()
                                                   : value.LongValue() == member.get<int64_t>());
        }
        (void)value.StringValue();
    }
    // Values always fit defaults of their own kinds and defaults that hold nothing.
    std::map<std::string, ConfigValue> nothing;
    for (auto& [key, value] : reply.values) nothing[key] = ConfigValue{};
    FUZZ_CHECK(sdk::backend::CheckAgainstDefaults(reply.values, reply.values).empty());
    FUZZ_CHECK(sdk::backend::CheckAgainstDefaults(reply.values, nothing).empty());
    // A whole-number default takes only whole numbers.
    std::map<std::string, ConfigValue> whole;
    for (auto& [key, value] : reply.values) whole[key] = ConfigValue{int64_t{1}};
    std::string why = sdk::backend::CheckAgainstDefaults(reply.values, whole);
    bool anyOther = false;
    for (auto& [key, value] : reply.values) anyOther |= !value.IsWholeNumber();
    FUZZ_CHECK(anyOther == !why.empty());
    return 0;
}
