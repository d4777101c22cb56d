#include "game/core/GameData.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr double INT_LOW = std::numeric_limits<int>::min();
constexpr double INT_HIGH = std::numeric_limits<int>::max();

// A whole number member that fits an int; anything else is a problem and `out` keeps its value.
void ReadInt(const OrderedJson& record, const char* key, int& out, std::vector<std::string>& problems) {
    auto it = record.find(key);
    if (it == record.end()) return;
    const OrderedJson& v = *it;
    if (v.is_number_integer()) {
        bool fits = v.is_number_unsigned() ? v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_HIGH)
                                           : v.get<long long>() >= INT_LOW && v.get<long long>() <= INT_HIGH;
        if (fits) {
            out = v.get<int>();
            return;
        }
        problems.push_back(std::string("member '") + key + "' is out of range");
        return;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::floor(d) == d && d >= INT_LOW && d <= INT_HIGH) {
            out = static_cast<int>(d);
            return;
        }
    }
    problems.push_back(std::string("member '") + key + "' is not a whole number");
}

// The level is what the player would miss most, so any number reads: its whole part, and a text
// holding nothing but a number ("7") counts as that number. Beyond the range of an int it is the
// nearest end of the range (noted as a problem); only what is no number at all keeps `out`.
void ReadLevel(const OrderedJson& record, int& out, std::vector<std::string>& problems) {
    auto it = record.find("Level");
    if (it == record.end()) return;
    const OrderedJson& v = *it;
    double d = 0;
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        long long n = v.get<long long>();
        d = static_cast<double>(n);
        if (n >= INT_LOW && n <= INT_HIGH) {
            out = static_cast<int>(n);
            return;
        }
    } else if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const char* begin = s.c_str();
        char* end = nullptr;
        errno = 0;
        d = std::strtod(begin, &end);
        while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        // strtod also takes "inf", "nan" and hexadecimal: a level is written in decimal digits.
        bool decimal = s.find_first_not_of(" \t\n\r+-.0123456789eE") == std::string::npos;
        if (end == begin || *end != '\0' || !decimal || !std::isfinite(d)) {
            problems.push_back("member 'Level' is not a number");
            return;
        }
    } else {
        problems.push_back("member 'Level' is not a number");
        return;
    }
    d = std::trunc(d);
    if (d < INT_LOW || d > INT_HIGH) {
        problems.push_back("member 'Level' is out of range");
        d = d < INT_LOW ? INT_LOW : INT_HIGH;
    }
    out = static_cast<int>(d);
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

std::optional<GameData> GameData::FromJson(const std::string& text, std::string& error,
                                           std::vector<std::string>& problems) {
    problems.clear();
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
    ReadInt(j, "Money", data.Money, problems);
    ReadLevel(j, data.Level, problems);
    if (auto it = j.find("Name"); it != j.end()) {
        if (it->is_null()) data.Name.reset();
        else if (it->is_string()) data.Name = it->get<std::string>();
        else problems.push_back("member 'Name' is not a string");
    }
    ReadInt(j, "LevelDifficult", data.LevelDifficult, problems);
    ReadInt(j, "CurrentTheme", data.CurrentTheme, problems);
    ReadInt(j, "SceneUnlockIndex", data.SceneUnlockIndex, problems);
    ReadInt(j, "Sound", data.Sound, problems);
    ReadInt(j, "Vibrate", data.Vibrate, problems);
    ReadInt(j, "HighPerformance", data.HighPerformance, problems);
    return data;
}

std::optional<GameData> GameData::FromJson(const std::string& text, std::string& error) {
    std::vector<std::string> problems;
    return FromJson(text, error, problems);
}
