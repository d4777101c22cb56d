#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// Result of a rewarded request.
enum class RewardAdStatus {
    NoInternet = 0,
    ShowVideoReward = 1,
    ShowInterstitialReward = 2,
    NoVideoNoInterstitialReward = 3,
};

namespace Corvane::Sdk::Services::Ads {

// The one place the game asks for advertisements. Kinds: 0 none, 1 interstitial, 2 rewarded video.
// This first version has no mediation behind it: it records each request in the trace and has no
// advertisement ready, so interstitials are not shown and no reward is ever reported.
class AdManager : public engine::Component {
public:
    // The live facade (the first one created), or null before it exists.
    static AdManager* Instance() { return _instance.Get(); }

    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onAdClicked;
    std::function<void(int)> onGetReward;

    void Awake() override;

    void RegisterInterstitialListener(std::function<void()> onOpened, std::function<void()> onClosedListener,
                                      std::function<void()> onClicked, std::function<void(int)> onReward);
    bool IsInterstitialLoaded(int id);
    bool ShowInterstitial(const std::string& _placement, int id);
    bool IsReady();
    RewardAdStatus ShowAdsReward(std::function<void(int)> OnRewarded, const std::string& _placement, bool isAutoLog);
    bool ShowBanner(int bannerId);
    bool HideBanner(int bannerId);

private:
    static inline engine::Ref<AdManager> _instance;
};

}  // namespace Corvane::Sdk::Services::Ads
