#pragma once
#include <optional>
#include <string>

// The player's persisted record. The stored form is one JSON object, members in declaration order,
// without whitespace: {"Money":0,"Level":1,"Name":"Player",...}.
struct GameData {
    int Money = 0;
    int Level = 1;
    std::optional<std::string> Name = std::string("Player");  // no value: written as null
    int LevelDifficult = 1;
    int CurrentTheme = 1;
    int SceneUnlockIndex = 0;
    int Sound = 1;
    int Vibrate = 1;
    int HighPerformance = 1;

    std::string ToJson() const;
    // Reads a stored text. Unknown members are ignored and missing ones keep their new-record
    // values. A text that is not a JSON object of the record's shape gives nothing, with the reason
    // in `error`.
    static std::optional<GameData> FromJson(const std::string& text, std::string& error);

    friend bool operator==(const GameData&, const GameData&) = default;
};
