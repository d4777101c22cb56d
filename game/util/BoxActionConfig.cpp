/*
 * Builds box action assets from JSON strictly: an unknown field, a wrong type or one bad list
 * element refuses the whole asset. FromText hands each known field to ReadList, which calls
 * ReadAction or ReadFloat per element and puts the field and index in front of their error. Load
 * goes through the shared asset cache, which calls FromText, and ReadValue turns an asset name in
 * scene data into a loaded config.
 */
#include "game/util/BoxActionConfig.h"

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/JsonExcerpt.h"
#include "game/util/ConfigAssetCache.h"

namespace {

// A text must be one member name: " warning " gives WARNING, but "1" or a comma-separated pair is
// refused, unlike in TryParseEnum.
bool ReadAction(const nlohmann::json& j, BOX_ACTION& out, std::string& error) {
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        for (const auto& member : EnumMembers<BOX_ACTION>())
            if (enum_text_detail::Equal(member.name, enum_text_detail::Trim(text), true)) {
                out = member.value;
                return true;
            }
        error = "'" + engine::TextExcerpt(text) + "' is not a BOX_ACTION (OPEN_CAP, WARNING or TURN_OFF)";
        return false;
    }
    // True only for numbers written without fraction or exponent, so 1 gives WARNING while 1.0
    // falls through to the last error.
    if (j.is_number_integer()) {
        for (const auto& member : EnumMembers<BOX_ACTION>())
            if (j.get<long long>() == static_cast<long long>(member.value)) {
                out = member.value;
                return true;
            }
        error = engine::JsonExcerpt(j) + " is not a BOX_ACTION (0, 1 or 2)";
        return false;
    }
    error = "expected a BOX_ACTION name or number, got " + engine::JsonExcerpt(j);
    return false;
}

// Whole numbers are accepted too: 1 gives 1.0f.
bool ReadFloat(const nlohmann::json& j, float& out, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number, got " + engine::JsonExcerpt(j);
        return false;
    }
    out = j.get<float>();
    return true;
}

template <class V, class ReadOne>
bool ReadList(const nlohmann::json& j, const std::string& field, std::vector<V>& out, std::string& error, ReadOne readOne) {
    if (!j.is_array()) {
        error = field + ": expected a list";
        return false;
    }
    // Filled apart from `out`, so a bad element leaves the field untouched. A text in third place
    // of ListDelay gives "ListDelay[2]: expected a number, got ...".
    std::vector<V> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string why;
        if (!readOne(j[i], values[i], why)) {
            error = field + "[" + std::to_string(i) + "]: " + why;
            return false;
        }
    }
    out = std::move(values);
    return true;
}

}  // namespace

std::shared_ptr<BoxActionConfig> BoxActionConfig::FromText(const std::string& text, std::string* error) {
    std::string why;
    // Callers may pass no `error`; they get nullptr either way, never a half-filled config.
    auto fail = [&](std::string message) -> std::shared_ptr<BoxActionConfig> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    // With exceptions off, malformed text comes back as a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("expected a JSON object");

    auto config = std::make_shared<BoxActionConfig>();
    // The lengths of the lists are not compared, so code reading them by a common index must check
    // each one.
    for (const auto& [key, value] : j.items()) {
        bool ok;
        if (key == "ListAction")
            ok = ReadList(value, key, config->ListAction, why, ReadAction);
        else if (key == "ListDuration")
            ok = ReadList(value, key, config->ListDuration, why, ReadFloat);
        else if (key == "ListDuration2")
            ok = ReadList(value, key, config->ListDuration2, why, ReadFloat);
        else if (key == "ListDelay")
            ok = ReadList(value, key, config->ListDelay, why, ReadFloat);
        else if (key == "ListDelay2")
            ok = ReadList(value, key, config->ListDelay2, why, ReadFloat);
        else
            return fail("unknown field '" + engine::TextExcerpt(key) + "'");
        if (!ok) return fail(why);
    }
    return config;
}

std::shared_ptr<const BoxActionConfig> BoxActionConfig::Load(const std::string& name) {
    // A failed load is not stored, so the next request for the name reads the file again.
    return ConfigAssetCache<BoxActionConfig>::Load(name, "BoxActionConfig");
}

// Configs already handed out live on through their shared pointers; the next Load reads the file
// afresh.
void BoxActionConfig::PurgeCache() { ConfigAssetCache<BoxActionConfig>::Purge(); }

bool ReadValue(const nlohmann::json& j, std::shared_ptr<const BoxActionConfig>& out, engine::BindContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the name of a BoxActionConfig asset";
        return false;
    }
    // `out` is replaced only after a successful load, so a refused name leaves it as it was.
    auto config = BoxActionConfig::Load(j.get<std::string>());
    if (!config) {
        ctx.error = "BoxActionConfig '" + engine::TextExcerpt(j.get<std::string>()) + "' could not be loaded";
        return false;
    }
    out = std::move(config);
    return true;
}
