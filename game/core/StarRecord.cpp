/*
 * Keeps the best stars of all levels as one JSON text in the preference store. Read and Record
 * both go through Parse, which accepts or refuses the text as a whole; Record then merges the new
 * result into the map and hands the complete text back to the store.
 */
#include "game/core/StarRecord.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/LevelPar.h"

namespace {

// Fills `out` entry by entry, so a refusal halfway leaves the earlier entries in it; both callers
// clear the map then.
bool Parse(const std::string& text, std::map<int, int>& out) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    for (auto& [key, value] : j.items()) {
        size_t used = 0;
        int level = 0;
        try {
            // Throws when the key does not start with a number or the number does not fit an int.
            level = std::stoi(key, &used);
        } catch (...) {
            return false;
        }
        // A key such as "12x" parses as 12 with `used` at 2, short of its size of 3, and is
        // refused.
        if (used != key.size() || level < 1 || !value.is_number_integer()) return false;
        const auto stars = value.get<long long>();
        if (stars < 1 || stars > LevelPar::MAX_STARS) return false;
        out[level] = static_cast<int>(stars);
    }
    return true;
}

}  // namespace

std::map<int, int> StarRecord::Read() {
    auto& store = engine::PreferenceStore::Get();
    std::map<int, int> best;
    if (!store.HasKey(KEY)) return best;
    const std::string text = store.GetText(KEY).value_or("");
    if (!Parse(text, best)) {
        engine::Log::Warning(std::string("Preference '") + KEY + "' is not a list of stars per level (" + text +
                             "); it is read as empty");
        best.clear();
    }
    return best;
}

int StarRecord::Best(int level) {
    auto best = Read();
    auto it = best.find(level);
    return it == best.end() ? 0 : it->second;
}

bool StarRecord::Record(int level, int stars) {
    auto& store = engine::PreferenceStore::Get();
    std::map<int, int> best;
    if (store.HasKey(KEY) && !Parse(store.GetText(KEY).value_or(""), best)) {
        // Kept aside, not written over.
        const std::string bad = std::string(KEY) + ".bad";
        // An existing copy is left alone, so the first bad value is the one that stays.
        if (!store.HasKey(bad)) store.SetString(bad, store.GetText(KEY).value_or(""));
        engine::Log::Warning(std::string("Preference '") + KEY + "' was not a list of stars per level; kept as '" +
                             bad + "'");
        best.clear();
    }
    // A level with no entry comes up as 0 here, so a first win with 1 star is kept. An equal count
    // returns false and leaves the stored text as it was.
    if (best[level] >= stars) return false;
    best[level] = stars;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [l, s] : best) j[std::to_string(l)] = s;
    // Written with the store's next save (the record's when the player goes on, or at quit): a win
    // itself writes nothing.
    store.SetString(KEY, j.dump());
    return true;
}
