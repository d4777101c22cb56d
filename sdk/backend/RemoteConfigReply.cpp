/*
 * Turns a configuration reply into typed values and compares such values with the defaults they
 * would replace. Parsing ends either with a map of every member or with an error and an empty map,
 * so ok() decides whether the values count. The two functions share no state, and the comparison
 * changes neither map.
 */
#include "sdk/backend/RemoteConfigReply.h"

#include <nlohmann/json.hpp>

#include "engine/app/JsonNesting.h"

namespace sdk::backend {

RemoteConfigReply ParseRemoteConfigReply(std::string_view text) {
    RemoteConfigReply reply;
    nlohmann::json j;
    std::string error;
    if (!engine::ParseJson(text, j, error)) {
        reply.error = error == "not valid JSON" ? "the reply is not JSON" : "the reply is " + error;
        return reply;
    }
    if (!j.is_object()) {
        reply.error = "the reply is not a JSON object of key to value";
        return reply;
    }
    for (auto& [key, v] : j.items()) {
        ConfigValue value;
        value.Source = ValueSource::RemoteValue;
        // The JSON library also counts unsigned numbers as integers and stores a parsed 5 as
        // unsigned but -5 as signed, so both branches are needed to reach int64_t.
        // 9223372036854775808 is one above INT64_MAX and falls through to the error.
        if (v.is_boolean()) value.value = v.get<bool>();
        else if (v.is_number_integer() && !v.is_number_unsigned()) value.value = v.get<int64_t>();
        else if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) value.value = static_cast<int64_t>(v.get<uint64_t>());
        else if (v.is_number_float()) value.value = v.get<double>();
        else if (v.is_string()) value.value = v.get<std::string>();
        else {
            // Members read before this one are already stored; dropping them keeps a half-read
            // reply from being used.
            reply.values.clear();
            reply.error = "the value of \"" + key + "\" is " +
                          (v.is_number_unsigned() ? std::string("a whole number beyond 64 bits") : std::string("of type ") + v.type_name()) +
                          ", not a boolean, number or text";
            return reply;
        }
        reply.values[key] = std::move(value);
    }
    return reply;
}

std::string CheckAgainstDefaults(const std::map<std::string, ConfigValue>& values,
                                 const std::map<std::string, ConfigValue>& defaults) {
    for (auto& [key, value] : values) {
        auto d = defaults.find(key);
        // A key without a default has nothing to clash with and passes.
        if (d == defaults.end()) continue;
        const auto& want = d->second.value;
        // A default without a value accepts every kind. Whole numbers widen but fractions do not
        // narrow: a default of 0.5 accepts 2, while a default of 2 refuses 2.5.
        bool fits = want.index() == value.value.index() || std::holds_alternative<std::monostate>(want) ||
                    (std::holds_alternative<double>(want) && value.IsWholeNumber());
        if (!fits)
            return "the value of \"" + key + "\" is not of the kind of its default (" +
                   (d->second.IsWholeNumber() ? "a whole number" : "another kind") + ")";
    }
    return "";
}

}  // namespace sdk::backend
