#pragma once
#include <map>
#include <string>

#include "game/ads/AdRecords.h"

namespace Corvane::Sdk::Services::Ads {

// Cross-promotion helpers (advertising the studio's other apps): whether an app is installed,
// opening it or its store page, and two preference records: the bundles that already paid a
// reward, and how often each creative was shown (a creative seen MAX_IMPRESSIONS times is
// blacklisted). The game flow does not use them.
class AdHelper {
public:
    static constexpr const char* pathLogShow = "ads/show/";
    static constexpr const char* pathLogClick = "ads/click/";
    static constexpr const char* pathLogClose = "ads/close/";
    static constexpr const char* LIST_BUNDLE_ID_OF_RECEIVED_REWARD_KEY = "Z9.Sdk.Services.Ads_list_bundle_id_of_received_reward";
    static constexpr const char* LIST_AD_IMPRESSIONS_KEY = "Z9.Sdk.Services.Ads_ad_impression";
    static constexpr int MAX_IMPRESSIONS = 3;

    static void SendLogShowAd(const std::string& getId, const std::string& groupId) {}
    static void SendLogClickAd(const std::string& getId, bool isReceivedReward) {}
    static void SendLogCloseAd(const std::string& groupId) {}

    // True when the device has a launchable app with this package name.
    static bool CheckInstall(const std::string& bundleID);
    // Starts the app, or opens its store page (`urlStore` when it is a web link, else the market
    // link of that package) when it cannot be started.
    static void OpenGame(const std::string& bundleID, const std::string& urlStore);

    static bool IsReceivedReward(const std::string& bundleId);
    static void AddNewBundleReceivedReward(const std::string& bundleId);
    static bool IsInBlacklist(const std::string& bundleId, const std::string& url);
    static void AddToListAdImpressions(const std::string& bundleId, const std::string& url);

    // The impressions record as stored (an unreadable one reads as empty, with a warning).
    static std::map<std::string, BlacklistData> ReadImpressions();
};

}  // namespace Corvane::Sdk::Services::Ads
