#pragma once
#include <optional>
#include <string>

#include "game/core/PlayerData.h"

class GameController;

// Binary save of PlayerData in "/grubble_data.bin" under the data folder. The file is a small
// format of our own: the magic "HSPD", a format version and the level, little-endian.
class SaveSystem {
public:
    static constexpr const char* FILE_NAME = "/grubble_data.bin";
    static std::string FilePath();

    // Creates or overwrites the file; false (logged) when it cannot be written.
    static bool SavePlayer(const GameController& controller);
    static bool SavePlayer(const PlayerData& data);
    // Nothing when there is no file ("No save file!") or it holds something else.
    static std::optional<PlayerData> LoadPlayer();
};
