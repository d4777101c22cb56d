#pragma once
#include <optional>
#include <string>
#include <vector>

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
    // Reads a stored text member by member. Unknown members are ignored, missing ones keep their
    // new-record values, and so does a member that does not read, named in `problems` ("member
    // 'Money' is out of range"). The level reads from any number: its whole part, also from a text
    // such as "7". Only a text that is not a JSON object gives nothing, with the reason in `error`.
    static std::optional<GameData> FromJson(const std::string& text, std::string& error,
                                            std::vector<std::string>& problems);
    // The same, the problems left unsaid.
    static std::optional<GameData> FromJson(const std::string& text, std::string& error);

    friend bool operator==(const GameData&, const GameData&) = default;
};
