/*
 * Turns the game's advertisement requests into calls on the mediation controller. A request first
 * checks readiness; when the format is missing, a load is started and the request reports failure,
 * so a later one can succeed. Listeners sit in shared slots and are installed before the display,
 * because the latest installation replaces the earlier one. Rewarded requests fall back from video
 * to a substitute format chosen by the controller's TypeAdsUse flags. Results are traced on the
 * way out.
 */
#include "game/ads/AdManager.h"

#include <exception>
#include <functional>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/AdEnums.h"
#include "game/ads/MaxMediationController.h"
#include "game/services/AnalyticManager.h"
#include "game/util/NotSupportedException.h"

using Corvane::Sdk::Services::Ads::AdManager;

// Binds the controller reference to scene data under this name; renaming the text would detach it
// from scenes that set it.
HAUL_COMPONENT(AdManager) { t.Field("MaxMediation", &AdManager::MaxMediation); }

namespace Corvane::Sdk::Services::Ads {

namespace {
// The interface passes kinds as plain ints, and a scoped enum does not convert by itself, hence
// the casts to 0, 1 and 2.
constexpr int NO_AD = static_cast<int>(AdEnums::ShowType::NO_AD);
constexpr int INTERSTITIAL = static_cast<int>(AdEnums::ShowType::INTERSTITIAL);
constexpr int VIDEO_REWARD = static_cast<int>(AdEnums::ShowType::VIDEO_REWARD);

void TraceCall(const char* call, const std::string& placement, int id, engine::TraceValue result) {
    engine::Trace::Emit("ad", {{"call", call}, {"placement", placement}, {"id", id}, {"result", std::move(result)}});
}

// Runs a banner request; whatever fails below it becomes false (and a warning).
bool BannerCall(const char* what, const std::function<bool()>& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("AdManager: the banner could not be ") + what + ": " + e.what());
    } catch (...) {
        // Reached by thrown values not derived from std::exception, which carry no message to
        // append.
        engine::Log::Warning(std::string("AdManager: the banner could not be ") + what);
    }
    return false;
}

// ShowAdsReward sends this pair from both of its failing exits: network not reachable, and no
// format ready.
void LogNoInternetPair(const std::string& placement) {
    AnalyticManager::M_LogRewardNoInternet(placement, "");
    AnalyticManager::M_LogInterstitialNoInternet(placement, "");
}
}  // namespace

// The first facade registers itself before Init. A later copy skips Init, so the controller is not
// initialised a second time through it.
void AdManager::Awake() {
    if (!_instance) {
        _instance = engine::Ref<AdManager>(this);
        engine::SceneManager::Get().DontDestroyOnLoad(&gameObject());
        Init();
    } else if (_instance.Get() != this) {
        // A copy arriving with a later scene.
        engine::Object::Destroy(&gameObject());
    }
}

MaxMediationController* AdManager::Controller() {
    MaxMediationController* controller = MaxMediation.Get();
    // The flag belongs to the object, so repeated requests on one facade log the missing
    // controller once.
    if (!controller && !missingControllerReported) {
        missingControllerReported = true;
        engine::Log::Error("AdManager on '" + gameObject().name + "' has no MaxMediation controller set; no advertisement is shown");
    }
    return controller;
}

void AdManager::Init() {
    if (MaxMediationController* controller = Controller()) controller->Init();
}

// All four slots change together, and a null argument clears its slot. This keeps a callback of an
// earlier request from running for a later one.
void AdManager::RegisterInterstitialListener(std::function<void()> onOpened, std::function<void()> onClosedListener,
                                             std::function<void()> onClicked, std::function<void(int)> onReward) {
    onOpening = std::move(onOpened);
    onClosed = std::move(onClosedListener);
    onAdClicked = std::move(onClicked);
    onGetReward = std::move(onReward);
}

bool AdManager::IsInterstitialLoaded(int id) {
    if (id == NO_AD) {
        // Kind 0 displays nothing, yet counts as loaded and runs onClosed at once, so a caller
        // waiting for the close can go on. Merely asking with this kind therefore triggers the
        // callback.
        if (onClosed) onClosed();
        return true;
    }
    // Banner (3) and rewarded interstitial (4) are refused here before the controller is touched;
    // the latter is displayed through ShowAdsReward.
    if (id != INTERSTITIAL && id != VIDEO_REWARD) return false;
    MaxMediationController* controller = Controller();
    if (!controller) return false;
    if (id == VIDEO_REWARD) {
        if (controller->IsLoadRewardedAd()) return true;
        controller->LoadRewardedAd();
        return false;
    }
    if (controller->IsLoadInterstitial()) return true;
    controller->LoadInterstitial();
    return false;
}

bool AdManager::ShowInterstitial(const std::string& _placement, int id) {
    bool shown = IsInterstitialLoaded(id);
    if (shown) {
        // MaxMediation can be used without a null test: for these two kinds, a true answer above
        // already required a controller.
        if (id == VIDEO_REWARD) MaxMediation->ShowRewardedAd(_placement);
        if (id == INTERSTITIAL) MaxMediation->ShowInterstitial(_placement);
    }
    TraceCall("ShowInterstitial", _placement, id, shown);
    return shown;
}

bool AdManager::ShowInterstitial(const std::string& _placement, int id, std::function<void()> onOpened,
                                 std::function<void()> onClosedListener, std::function<void()> onClicked,
                                 std::function<void(int)> onReward) {
    // Installed before the readiness check, so kind 0 runs the onClosed passed in this call. The
    // old listeners are gone even when nothing is shown.
    RegisterInterstitialListener(std::move(onOpened), std::move(onClosedListener), std::move(onClicked), std::move(onReward));
    return ShowInterstitial(_placement, id);
}

bool AdManager::IsReady() {
    MaxMediationController* controller = Controller();
    if (!controller) return false;
    if (controller->IsLoadRewardedAd()) return true;
    // The substitute loaded here is the same format ShowAdsReward tries next, since both test the
    // Inter_Reward flag.
    if (HasFlag(controller->TypeAdsUse, TypeAdsMax::Inter_Reward))
        controller->LoadRewardedInterstitialAd();
    else
        controller->LoadInterstitial();
    return false;
}

void AdManager::InstallRewardListeners(std::function<void(int)> OnRewarded) {
    // The wrapper accepts an empty OnRewarded, which would throw if called directly.
    RegisterInterstitialListener(nullptr, nullptr, nullptr, [OnRewarded = std::move(OnRewarded)](int amount) {
        if (OnRewarded) OnRewarded(amount);
    });
}

RewardAdStatus AdManager::ShowAdsReward(std::function<void(int)> OnRewarded, const std::string& _placement, bool isAutoLog) {
    // Every exit passes through here, so each call leaves one entry with kind 2, whichever format
    // was shown. Paths through ShowInterstitial add that method's own entry first.
    auto answer = [&](RewardAdStatus status) {
        TraceCall("ShowAdsReward", _placement, VIDEO_REWARD, ToString(status));
        return status;
    };
    if (engine::Application::internetReachability == engine::NetworkReachability::NotReachable) {
        if (isAutoLog) LogNoInternetPair(_placement);
        return answer(RewardAdStatus::NoInternet);
    }
    if (IsReady()) {
        InstallRewardListeners(std::move(OnRewarded));
        ShowInterstitial(_placement, VIDEO_REWARD);
        return answer(RewardAdStatus::ShowVideoReward);
    }
    if (isAutoLog) AnalyticManager::LogEvent("Monetize_no_reward");
    // Read directly instead of through Controller, because IsReady has already reported a missing
    // one.
    if (MaxMediationController* controller = MaxMediation.Get()) {
        if (HasFlag(controller->TypeAdsUse, TypeAdsMax::Inter_Reward)) {
            if (controller->IsRewardedInterstitialAdReady()) {
                InstallRewardListeners(std::move(OnRewarded));
                controller->ShowRewardedInterstitialAd(_placement);
                return answer(RewardAdStatus::ShowInterstitialReward);
            }
        } else if (controller->IsLoadInterstitial()) {
            // An interstitial reports no reward: the callback does not run for this display.
            InstallRewardListeners(std::move(OnRewarded));
            ShowInterstitial(_placement, INTERSTITIAL);
            return answer(RewardAdStatus::ShowInterstitialReward);
        }
    }
    if (isAutoLog) LogNoInternetPair(_placement);
    return answer(RewardAdStatus::NoVideoNoInterstitialReward);
}

bool AdManager::ShowBanner(int bannerId) {
    bool shown = BannerCall("shown", [this] {
        MaxMediationController* controller = Controller();
        return controller && controller->ShowBanner();
    });
    TraceCall("ShowBanner", "", bannerId, shown);
    return shown;
}

bool AdManager::HideBanner(int bannerId) {
    bool hidden = BannerCall("hidden", [this] {
        MaxMediationController* controller = Controller();
        // HideBanner's answer is not consulted: true means a controller existed and nothing was
        // thrown.
        if (controller) controller->HideBanner();
        return controller != nullptr;
    });
    TraceCall("HideBanner", "", bannerId, hidden);
    return hidden;
}

// These throw straight to the caller, without BannerCall's catch and without a trace entry.
int AdManager::GetBannerHeight() { throw NotSupportedException("AdManager::GetBannerHeight is not implemented"); }
int AdManager::GetBannerWidth() { throw NotSupportedException("AdManager::GetBannerWidth is not implemented"); }
void AdManager::LoadInterstitial(int, bool) { throw NotSupportedException("AdManager::LoadInterstitial is not implemented"); }
bool AdManager::OnBack() { throw NotSupportedException("AdManager::OnBack is not implemented"); }

}  // namespace Corvane::Sdk::Services::Ads
