#pragma once
#include <optional>

#include "game/core/GameData.h"

// Keeps the game manager's record as one JSON text under "GameData" in the preference store.
class Database {
public:
    static constexpr const char* KEY = "GameData";
    // Where an unreadable record is kept when a new one replaces it.
    static constexpr const char* UNREADABLE_KEY = "GameData.unreadable";

    // Writes the game manager's Data under "GameData" and asks the store to save it to disk; the
    // "save" trace event (with "ok") comes on the main thread once the file has been written.
    static void SaveData();
    // The stored record, or nothing when there is none. A stored text that cannot be read as the
    // record counts as none, with a warning naming the problem (the next save replaces it).
    static std::optional<GameData> LoadData();
};
