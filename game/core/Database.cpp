#include "game/core/Database.h"

#include <vector>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameManager.h"

namespace {

// Keeps `text` under a name of its own: "GameData.unreadable", else the first free of
// "GameData.unreadable.2", ".3"... A key that already holds this very text is used again, so a
// record that stays unreadable (saving off) is not kept twice.
std::string KeepUnreadable(engine::PreferenceStore& store, const std::string& text) {
    constexpr int MAX_KEPT = 1000;
    for (int n = 1; n <= MAX_KEPT; ++n) {
        std::string key = std::string(Database::UNREADABLE_KEY) + (n > 1 ? "." + std::to_string(n) : "");
        std::optional<std::string> held = store.GetText(key);
        if (held && *held != text) continue;
        if (!held) store.SetString(key, text);
        return key;
    }
    return "";
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

}  // namespace

void Database::SaveData() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;  // shutting down: there is no record to write
    auto& store = engine::PreferenceStore::Get();
    store.SetString(KEY, gm->Data.ToJson());
    // Written off the main thread; the trace line comes when the write has finished.
    store.SaveInBackground([](bool saved) { engine::Trace::Emit("save", {{"key", KEY}, {"ok", saved}}); });
}

std::optional<GameData> Database::LoadData(bool* repaired) {
    if (repaired) *repaired = false;
    auto& store = engine::PreferenceStore::Get();
    // The text whatever the file held under the key (a number, an object...), so nothing is lost.
    std::optional<std::string> stored = store.GetText(KEY);
    if (!stored) return std::nullopt;
    const std::string text = *stored;
    std::string error;
    std::vector<std::string> problems;
    std::optional<GameData> data = GameData::FromJson(text, error, problems);
    if (data && problems.empty()) return data;

    // The next save replaces "GameData": the old text stays under a key of its own and in a copy of
    // the file as it was.
    std::string key = KeepUnreadable(store, text);
    std::string reason;
    std::string copy = store.KeepCopyAside(reason);
    std::string kept = (key.empty() ? std::string("it could not be kept under a key of its own")
                                    : "the old text is kept under \"" + key + "\"") +
                       (copy.empty() ? " (no copy of the file: " + reason + ")" : " and in '" + copy + "'");
    if (!data) {
        engine::Log::Warning("[Database] The stored \"GameData\" record cannot be read (" + error +
                             "); starting with a new record; " + kept + ".");
        return std::nullopt;
    }
    if (repaired) *repaired = true;
    engine::Log::Warning("[Database] The stored \"GameData\" record is partly unreadable (" + Joined(problems) +
                         "); those members take their new-record values, the rest is kept; " + kept + ".");
    return data;
}
