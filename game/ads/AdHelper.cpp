/*
 * Asks Android through Java calls whether another app can be launched, starts it or falls back to
 * its store page, and keeps two preference records. Platform calls go through the running
 * activity, and failures end in a catch. The reward record is a comma-separated text that grows by
 * appending. The impression record is a JSON object keyed by bundle, which is read whole, changed
 * in memory and written back whole.
 */
#include "game/ads/AdHelper.h"

#include <exception>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/store/PreferenceStore.h"
#include "sdk/android/AndroidJavaClass.h"
#include "sdk/android/EnginePlayer.h"

namespace Corvane::Sdk::Services::Ads {

namespace {
// Filled on the first CurrentActivity call, so a throw while the class is looked up lands in the
// caller's catch. The optional then stays empty and the next call tries again.
std::optional<sdk::AndroidJavaClass> _playerClass;

// The running activity, through the engine player's static field.
sdk::AndroidJavaObject CurrentActivity() {
    if (!_playerClass) _playerClass.emplace(sdk::EnginePlayer::CLASS_NAME);
    return _playerClass->GetStatic<sdk::AndroidJavaObject>(sdk::EnginePlayer::CURRENT_ACTIVITY);
}

// Android gives a null intent for a package that is not installed or has nothing to launch.
// CheckInstall reads its answer from that null.
sdk::AndroidJavaObject LaunchIntent(const std::string& bundleID) {
    sdk::AndroidJavaObject manager = CurrentActivity().Call<sdk::AndroidJavaObject>("getPackageManager");
    return manager.Call<sdk::AndroidJavaObject>("getLaunchIntentForPackage", {bundleID});
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // For "a,b" the first pass takes 1 character from 0, and the second starts at 2 with no
        // comma left. The count is then npos - 2, which substr cuts to the rest, "b".
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}
}  // namespace

bool AdHelper::CheckInstall(const std::string& bundleID) {
    if (bundleID.empty()) return false;
    try {
        return !LaunchIntent(bundleID).IsNull();
    } catch (const std::exception&) {
        return false;
    }
}

void AdHelper::OpenGame(const std::string& bundleID, const std::string& urlStore) {
    if (bundleID.empty()) return;
    try {
        sdk::AndroidJavaObject intent = LaunchIntent(bundleID);
        // An exception from the lookup or from this start is the one route to the store page
        // below.
        CurrentActivity().Call("startActivity", {intent.Raw()});
    } catch (const std::exception&) {
        engine::Application::OpenURL(urlStore.find("http") != std::string::npos ? urlStore : "market://details?id=" + urlStore);
    }
}

bool AdHelper::IsReceivedReward(const std::string& bundleId) {
    std::string list = engine::PreferenceStore::Get().GetString(LIST_BUNDLE_ID_OF_RECEIVED_REWARD_KEY);
    // Without this exit, splitting the empty text would give one empty part, which would match an
    // empty bundleId.
    if (list.empty()) return false;
    // Whole parts are compared, so a stored "com.ab" does not count for "com.a", as a substring
    // search would.
    for (const std::string& id : SplitAtCommas(list))
        if (id == bundleId) return true;
    return false;
}

void AdHelper::AddNewBundleReceivedReward(const std::string& bundleId) {
    auto& prefs = engine::PreferenceStore::Get();
    std::string list = prefs.GetString(LIST_BUNDLE_ID_OF_RECEIVED_REWARD_KEY);
    prefs.SetString(LIST_BUNDLE_ID_OF_RECEIVED_REWARD_KEY, list.empty() ? bundleId : list + "," + bundleId);
}

std::map<std::string, BlacklistData> AdHelper::ReadImpressions() {
    std::map<std::string, BlacklistData> out;
    std::string text = engine::PreferenceStore::Get().GetString(LIST_AD_IMPRESSIONS_KEY);
    if (text.empty()) return out;
    // With exceptions turned off, malformed text gives a discarded value, which fails the object
    // test below like an array or a number does.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Warning(std::string("Preference '") + LIST_AD_IMPRESSIONS_KEY + "' is not a JSON object; it is read as empty");
        return out;
    }
    for (const auto& [bundle, entry] : j.items()) {
        // An entry of the wrong shape is skipped alone and the others are kept.
        // AddToListAdImpressions writes back what was read here, so skipped entries vanish from
        // the preference at its next call.
        if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string() || !entry.contains("impressions") ||
            !entry["impressions"].is_number_integer())
            continue;
        out[bundle] = BlacklistData(entry["url"].get<std::string>(), entry["impressions"].get<int>());
    }
    return out;
}

bool AdHelper::IsInBlacklist(const std::string& bundleId, const std::string& url) {
    auto impressions = ReadImpressions();
    auto it = impressions.find(bundleId);
    // The link must match as well: a count gathered for one creative does not block another of the
    // same bundle. Three impressions of the same link reach the limit of 3.
    return it != impressions.end() && it->second.url == url && it->second.impressions >= MAX_IMPRESSIONS;
}

void AdHelper::AddToListAdImpressions(const std::string& bundleId, const std::string& url) {
    auto impressions = ReadImpressions();
    auto it = impressions.find(bundleId);
    // One link is kept per bundle. After a count of 2 for one link, showing another replaces the
    // entry and starts again at 1.
    if (it != impressions.end() && it->second.url == url)
        it->second.impressions += 1;
    else
        impressions[bundleId] = BlacklistData(url, 1);
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [bundle, entry] : impressions) j[bundle] = {{"url", entry.url}, {"impressions", entry.impressions}};
    engine::PreferenceStore::Get().SetString(LIST_AD_IMPRESSIONS_KEY, j.dump());
}

}  // namespace Corvane::Sdk::Services::Ads
