/*
 * Reads the advertising settings from a JSON asset on first use and keeps them for later calls.
 * Get loads and caches, Parse checks the text, and Use swaps or clears the cached value.
 */
#include "game/ads/AdsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/Assets.h"

namespace {
std::optional<AdsSettings> _settings;
}

std::optional<AdsSettings> AdsSettings::Parse(const std::string& text, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AdsSettings s;
    // Pairs each JSON name with the member it fills. Names outside this table are ignored.
    const std::pair<const char*, std::string AdsSettings::*> members[] = {
        {"sdkKey", &AdsSettings::sdkKey},
        {"interstitialAdUnitId", &AdsSettings::interstitialAdUnitId},
        {"rewardedAdUnitId", &AdsSettings::rewardedAdUnitId},
        {"rewardedInterstitialAdUnitId", &AdsSettings::rewardedInterstitialAdUnitId},
        {"bannerAdUnitId", &AdsSettings::bannerAdUnitId},
        {"mrecAdUnitId", &AdsSettings::mrecAdUnitId},
        {"attributionDevKey", &AdsSettings::attributionDevKey},
    };
    for (const auto& [name, member] : members) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        // One wrong type refuses the whole text. The message names the member but not its value,
        // so a key cannot reach the log.
        if (!it->is_string()) {
            error = std::string("\"") + name + "\" is not a text";
            return std::nullopt;
        }
        s.*member = it->get<std::string>();
    }
    return s;
}

const AdsSettings& AdsSettings::Get() {
    if (!_settings) {
        // Stays the reason when no text is read; a failing Parse overwrites it.
        std::string error = "the file cannot be read";
        std::optional<AdsSettings> read;
        if (auto text = engine::Assets::ReadText(FILE)) read = Parse(*text, error);
        if (!read) {
            engine::Log::Error(std::string("Ad settings '") + FILE + "': " + error + "; no advertisement will load");
            // Empty settings are cached too, so a bad file is read and reported once.
            read = AdsSettings{};
        }
        _settings = std::move(read);
    }
    return *_settings;
}

// Clearing destroys the value behind references from Get, so they must not be kept across this
// call.
void AdsSettings::Use(std::optional<AdsSettings> settings) { _settings = std::move(settings); }
