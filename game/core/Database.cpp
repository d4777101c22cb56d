#include "game/core/Database.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameManager.h"

void Database::SaveData() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;  // shutting down: there is no record to write
    auto& store = engine::PreferenceStore::Get();
    store.SetString(KEY, gm->Data.ToJson());
    store.Save();
    engine::Trace::Emit("save", {{"key", KEY}});
}

std::optional<GameData> Database::LoadData() {
    auto& store = engine::PreferenceStore::Get();
    if (!store.HasKey(KEY)) return std::nullopt;
    std::string text = store.GetString(KEY, "");
    std::string error;
    std::optional<GameData> data = GameData::FromJson(text, error);
    if (!data) {
        // Keep the unreadable text: the new record's save replaces "GameData" right away.
        store.SetString(UNREADABLE_KEY, text);
        engine::Log::Warning("[Database] The stored \"GameData\" record cannot be read (" + error +
                             "); starting with a new record. The old text is kept under \"" + UNREADABLE_KEY + "\".");
    }
    return data;
}
