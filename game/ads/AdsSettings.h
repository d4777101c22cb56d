#pragma once
#include <optional>
#include <string>

// The advertising and attribution settings of the build (assets/settings/ads.json): the mediation
// SDK key, the unit identifiers and the attribution developer key (the game services start the
// attribution SDK with it). They are settings, not code, and no message ever quotes one of them.
struct AdsSettings {
    static constexpr const char* FILE = "settings/ads.json";

    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string rewardedInterstitialAdUnitId;
    std::string bannerAdUnitId;
    std::string mrecAdUnitId;
    std::string attributionDevKey;

    // Every member is a string; missing ones stay empty. Nothing on failure, with the reason.
    static std::optional<AdsSettings> Parse(const std::string& text, std::string& error);
    // The build's settings, read once; an unreadable file is reported and gives empty settings.
    static const AdsSettings& Get();
    // Replaces the settings in use (tests); nullopt reads the file again on the next Get.
    static void Use(std::optional<AdsSettings> settings);
};
