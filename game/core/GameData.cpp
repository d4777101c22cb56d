/*
 * Converts the player's record to compact JSON text and back. Writing fills an object that keeps
 * insertion order, so the order of the assignments is the order in the text. Reading parses
 * without exceptions and fills a fresh record through ReadInt, stopping at the first bad member,
 * so the caller gets a whole record or nothing with a reason.
 */
#include "game/core/GameData.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A missing key is a success that leaves `out` untouched, which is how absent members keep their
// defaults. Whole numbers written as fractions are accepted: 3.0 reads as 3, while 2.5 is refused.
bool ReadInt(const OrderedJson& record, const char* key, int& out, std::string& error) {
    auto it = record.find(key);
    if (it == record.end()) return true;
    const OrderedJson& v = *it;
    if (v.is_number_integer()) {
        // Large unsigned values are capped before the cast. Otherwise 18446744073709551615 would
        // turn into -1 and pass the range check below.
        long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                   v.get<unsigned long long>(), std::numeric_limits<long long>::max()))
                                             : v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            error = std::string("member '") + key + "' is out of range";
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is tested before the cast because converting a double that does not fit in an
        // int is undefined.
        if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return true;
        }
    }
    error = std::string("member '") + key + "' is not a whole number";
    return false;
}

}  // namespace

std::string GameData::ToJson() const {
    OrderedJson j = OrderedJson::object();
    j["Money"] = Money;
    j["Level"] = Level;
    j["Name"] = Name ? OrderedJson(*Name) : OrderedJson(nullptr);
    j["LevelDifficult"] = LevelDifficult;
    j["CurrentTheme"] = CurrentTheme;
    j["SceneUnlockIndex"] = SceneUnlockIndex;
    j["Sound"] = Sound;
    j["Vibrate"] = Vibrate;
    j["HighPerformance"] = HighPerformance;
    return j.dump();
}

std::optional<GameData> GameData::FromJson(const std::string& text, std::string& error) {
    OrderedJson j = OrderedJson::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    GameData data;
    if (!ReadInt(j, "Money", data.Money, error) || !ReadInt(j, "Level", data.Level, error) ||
        !ReadInt(j, "LevelDifficult", data.LevelDifficult, error) ||
        !ReadInt(j, "CurrentTheme", data.CurrentTheme, error) ||
        !ReadInt(j, "SceneUnlockIndex", data.SceneUnlockIndex, error) || !ReadInt(j, "Sound", data.Sound, error) ||
        !ReadInt(j, "Vibrate", data.Vibrate, error) || !ReadInt(j, "HighPerformance", data.HighPerformance, error))
        return std::nullopt;
    if (auto it = j.find("Name"); it != j.end()) {
        if (it->is_null()) {
            // An explicit null means no name, whereas a missing member keeps "Player".
            data.Name.reset();
        } else if (it->is_string()) {
            data.Name = it->get<std::string>();
        } else {
            error = "member 'Name' is not a string";
            return std::nullopt;
        }
    }
    return data;
}
