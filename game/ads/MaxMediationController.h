#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ads/TypeAdsMax.h"
#include "sdk/mediation/MediationSdk.h"

namespace Corvane::Sdk::Services::Ads {
class AdManager;
}

// Drives the ad-mediation SDK: starts it, prepares the formats named by TypeAdsUse, keeps one
// advertisement of each full-screen format loaded (reload after every display, exponential
// back-off after a failed load: 2, 4, 8, 16, 32, then 64 s), shows what the facade asks for,
// passes an earned reward to the facade's reward listener and tells the attribution SDK about
// interstitial impressions and advertisement clicks. Unit identifiers and the SDK key come from
// AdsSettings when Init runs.
class MaxMediationController : public engine::Component {
public:
    engine::Ref<Corvane::Sdk::Services::Ads::AdManager> adsManager;  // scene data
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    TypeAdsMax TypeAdsUse = static_cast<TypeAdsMax>(0);  // scene data

    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string RewardedInterstitialAdUnitId;
    std::string BannerAdUnitId;
    std::string MRecAdUnitId;

    // Longest wait between two load attempts, and the exponent that reaches it.
    static constexpr int MAX_RETRY_EXPONENT = 6;
    // Seconds before the next load after `attempt` consecutive failures (attempt >= 1).
    static float RetryDelay(int attempt);

    void Init();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void ShowInterstitial(const std::string& placement);
    bool IsLoadInterstitial();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    bool IsLoadRewardedAd();
    void ShowRewardedAd(const std::string& placeId);
    void InitializeRewardedInterstitialAds();
    void LoadRewardedInterstitialAd();
    bool IsRewardedInterstitialAdReady();
    void ShowRewardedInterstitialAd(const std::string& placeId);
    void InitializeBannerAds();
    bool ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    void InitializeMRecAds();
    void ToggleMRecVisibility();

    // Notification handlers (only the SDK calls them).
    void OnSdkInitializedEvent(const sdk::SdkConfiguration& configuration);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& errorInfo);
    void OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, const sdk::ErrorInfo& errorInfo, const sdk::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::ErrorInfo& errorInfo, const sdk::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::AdReward& reward, const sdk::AdInfo& adInfo);
    void OnRewardedInterstitialAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedInterstitialAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedInterstitialAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedInterstitialAdClickedEvent(const std::string& adUnitId);
    void OnRewardedInterstitialAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& adUnitId, const sdk::AdReward& reward);

    void OnDestroy() override;
    ~MaxMediationController() override;

private:
    sdk::MediationSdk& Sdk();
    // Drops the subscriptions of `group` (so preparing a format twice does not double them), then
    // keeps `tokens` under it.
    void KeepSubscriptions(const std::string& group, std::vector<std::function<void()>> unsubscribe);
    void RetryLater(int& attempt, const char* loadMethod, sdk::AdFormat format);
    void PayReward();

    // The banner was asked for (ShowBanner) and not hidden since; the banner created later shows.
    bool bannerWanted = false;
    std::shared_ptr<sdk::MediationSdk> mediation;
    std::map<std::string, std::vector<std::function<void()>>> subscriptions;
};
