#include "game/ads/AdManager.h"

#include "engine/app/Application.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/services/AnalyticManager.h"

using Corvane::Sdk::Services::Ads::AdManager;

HAUL_COMPONENT(AdManager) {}

namespace Corvane::Sdk::Services::Ads {

namespace {
const char* StatusName(RewardAdStatus s) {
    switch (s) {
        case RewardAdStatus::NoInternet: return "NoInternet";
        case RewardAdStatus::ShowVideoReward: return "ShowVideoReward";
        case RewardAdStatus::ShowInterstitialReward: return "ShowInterstitialReward";
        case RewardAdStatus::NoVideoNoInterstitialReward: return "NoVideoNoInterstitialReward";
    }
    return "";
}
}  // namespace

void AdManager::Awake() {
    if (!_instance) {
        _instance = engine::Ref<AdManager>(this);
        engine::SceneManager::Get().DontDestroyOnLoad(&gameObject());
    } else if (_instance.Get() != this) {
        engine::Object::Destroy(&gameObject());
    }
}

void AdManager::RegisterInterstitialListener(std::function<void()> onOpened, std::function<void()> onClosedListener,
                                             std::function<void()> onClicked, std::function<void(int)> onReward) {
    onOpening = std::move(onOpened);
    onClosed = std::move(onClosedListener);
    onAdClicked = std::move(onClicked);
    onGetReward = std::move(onReward);
}

bool AdManager::IsInterstitialLoaded(int id) {
    if (id == 0) {
        if (onClosed) onClosed();
        return true;
    }
    return false;  // nothing loads without a mediation layer
}

bool AdManager::ShowInterstitial(const std::string& _placement, int id) {
    bool result = IsInterstitialLoaded(id);
    engine::Trace::Emit("ad", {{"call", "ShowInterstitial"}, {"placement", _placement}, {"id", id}, {"result", result}});
    return result;
}

bool AdManager::IsReady() { return false; }

RewardAdStatus AdManager::ShowAdsReward(std::function<void(int)> OnRewarded, const std::string& _placement,
                                        bool isAutoLog) {
    RewardAdStatus status;
    if (engine::Application::internetReachability == engine::NetworkReachability::NotReachable) {
        if (isAutoLog) {
            AnalyticManager::M_LogRewardNoInternet(_placement, "");
            AnalyticManager::M_LogInterstitialNoInternet(_placement, "");
        }
        status = RewardAdStatus::NoInternet;
    } else {
        // No rewarded video and no substitute can be ready yet.
        IsReady();
        if (isAutoLog) {
            AnalyticManager::LogEvent("Monetize_no_reward");
            AnalyticManager::M_LogRewardNoInternet(_placement, "");
            AnalyticManager::M_LogInterstitialNoInternet(_placement, "");
        }
        status = RewardAdStatus::NoVideoNoInterstitialReward;
    }
    engine::Trace::Emit("ad", {{"call", "ShowAdsReward"}, {"placement", _placement}, {"id", 2}, {"result", StatusName(status)}});
    return status;
}

bool AdManager::ShowBanner(int bannerId) {
    engine::Trace::Emit("ad", {{"call", "ShowBanner"}, {"placement", ""}, {"id", bannerId}, {"result", false}});
    return false;
}

bool AdManager::HideBanner(int bannerId) {
    engine::Trace::Emit("ad", {{"call", "HideBanner"}, {"placement", ""}, {"id", bannerId}, {"result", true}});
    return true;
}

}  // namespace Corvane::Sdk::Services::Ads
