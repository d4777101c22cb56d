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
    // Written off the main thread; the trace line comes when the write has finished.
    store.SaveInBackground([](bool saved) { engine::Trace::Emit("save", {{"key", KEY}, {"ok", saved}}); });
}

std::optional<GameData> Database::LoadData() {
    auto& store = engine::PreferenceStore::Get();
    // The text whatever the file held under the key (a number, an object...), so nothing is lost.
    std::optional<std::string> stored = store.GetText(KEY);
    if (!stored) return std::nullopt;
    const std::string& text = *stored;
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
