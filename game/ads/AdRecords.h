#pragma once
#include <string>

namespace Corvane::Sdk::Services::Ads {

// One entry of the cross-promotion creative blacklist (AdHelper): the creative's link and how
// often it was shown.
struct BlacklistData {
    std::string url;
    int impressions = 0;
    BlacklistData() = default;
    BlacklistData(std::string url, int impressions) : url(std::move(url)), impressions(impressions) {}
    bool operator==(const BlacklistData&) const = default;
};

// The unit identifiers of one ad network account (kept for saved configuration data; the game
// reads its units from its settings file).
struct AdMobUnit {
    std::string appId;
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
    std::string rewardedAdUnit;
};

}  // namespace Corvane::Sdk::Services::Ads
