#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/ads/IAdsManager.h"
#include "game/ads/RewardAdStatus.h"

class MaxMediationController;

namespace Corvane::Sdk::Services::Ads {

// The one place the game asks for advertisements. Callers name a placement (where in the game the
// request comes from) and a kind (AdEnums::ShowType: 0 none, 1 interstitial, 2 rewarded video);
// the facade checks readiness, starts loads of what is missing, installs the listeners a rewarded
// request needs, logs the monetisation events, and hands the display to the mediation controller.
// The first facade created lives for the whole process; a later one destroys its own object.
// Every request is written to the trace as "ad" (call, placement, id, result).
class AdManager : public engine::Component, public Interfaces::IAdsManager {
public:
    // The live facade (the first one created), or null before it exists.
    static AdManager* Instance() { return _instance.Get(); }

    engine::Ref<MaxMediationController> MaxMediation;  // scene data

    // Listener slots. Every operation that installs listeners replaces onOpening, onClosed,
    // onAdClicked and onGetReward together, so the most recent request owns them.
    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onAdClicked;
    std::function<void(int)> onGetReward;

    void Awake() override;

    void Init();
    void RegisterInterstitialListener(std::function<void()> onOpened, std::function<void()> onClosedListener,
                                      std::function<void()> onClicked, std::function<void(int)> onReward) override;
    bool IsInterstitialLoaded(int id) override;
    bool ShowInterstitial(const std::string& _placement, int id) override;
    bool ShowInterstitial(const std::string& _placement, int id, std::function<void()> onOpened,
                          std::function<void()> onClosedListener, std::function<void()> onClicked,
                          std::function<void(int)> onReward) override;
    // True when a rewarded video is ready; otherwise starts a load of the substitute format.
    bool IsReady();
    RewardAdStatus ShowAdsReward(std::function<void(int)> OnRewarded, const std::string& _placement, bool isAutoLog) override;
    bool HideInterstitial(int id) override { return false; }
    void RegisterBannerListener(std::function<void()>, std::function<void()>, std::function<void()>) override {}
    // The controller's answer; false when showing the banner failed in any way.
    bool ShowBanner(int bannerId) override;
    bool HideBanner(int bannerId) override;

    // Not offered by this facade: they throw NotSupportedException.
    int GetBannerHeight() override;
    int GetBannerWidth() override;
    void LoadInterstitial(int adsId, bool isRefresh) override;
    bool OnBack() override;

private:
    // The controller, or null (with one logged error) when the scene did not set it.
    MaxMediationController* Controller();
    void InstallRewardListeners(std::function<void(int)> OnRewarded);

    static inline engine::Ref<AdManager> _instance;
    bool missingControllerReported = false;
};

}  // namespace Corvane::Sdk::Services::Ads
