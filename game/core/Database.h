#pragma once
#include <optional>

#include "game/core/GameData.h"

// Keeps the game manager's record as one JSON text under "GameData" in the preference store.
class Database {
public:
    static constexpr const char* KEY = "GameData";
    // Where an unreadable record is kept when a new one replaces it (the first of them).
    static constexpr const char* UNREADABLE_KEY = "GameData.unreadable";

    // Writes the game manager's Data under "GameData" and asks the store to save it to disk; the
    // "save" trace event (with "ok") comes on the main thread once the file has been written.
    static void SaveData();
    // The stored record, or nothing when there is none. Members that do not read take their
    // new-record values (`repaired` then true); a text that is no record at all counts as none.
    // Either way a warning names the problem, and the stored text is kept under a key of its own
    // (UNREADABLE_KEY, then UNREADABLE_KEY.2, .3...; never over another) and in a copy of the file.
    static std::optional<GameData> LoadData(bool* repaired = nullptr);
};
