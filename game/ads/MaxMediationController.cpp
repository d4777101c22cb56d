/*
 * Turns the mediation SDK's notifications into a cycle of load, show and reload for the three
 * full-screen formats, with plain create and show calls for banners and medium rectangles. Init
 * copies the unit identifiers, subscribes and starts the SDK; the initialized notification then
 * prepares the formats whose flag is set. Failed loads come back by method name after a delay, and
 * an earned reward leaves through the facade's onGetReward. The handlers capture this, so the
 * closures that unsubscribe them are kept by group and run at destruction.
 */
#include "game/ads/MaxMediationController.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdsSettings.h"
#include "sdk/attribution/AttributionSdk.h"

using Corvane::Sdk::Services::Ads::AdManager;
using sdk::AdFormat;

HAUL_COMPONENT(MaxMediationController) {
    t.Field("adsManager", &MaxMediationController::adsManager);
    t.Field("TypeAdsUse", &MaxMediationController::TypeAdsUse);
    // Delayed reloads are invoked by name.
    t.Method("LoadInterstitial", &MaxMediationController::LoadInterstitial);
    // Each load name must match the string its failure handler gives to RetryLater. The compiler
    // does not compare the two, so a renamed method needs both changed together.
    t.Method("LoadRewardedAd", &MaxMediationController::LoadRewardedAd);
    t.Method("LoadRewardedInterstitialAd", &MaxMediationController::LoadRewardedInterstitialAd);
    t.Method("ToggleBannerVisibility", &MaxMediationController::ToggleBannerVisibility);
    t.Method("ToggleMRecVisibility", &MaxMediationController::ToggleMRecVisibility);
}

namespace {
// Returns a closure that undoes the subscription. It holds the notification by reference and the
// token by value, so the notification has to outlive the closure.
template <class... A, class F>
std::function<void()> Subscribe(sdk::Notification<A...>& notification, F handler) {
    int token = notification.Subscribe(std::move(handler));
    return [&notification, token] { notification.Unsubscribe(token); };
}

// Prefers the SDK's name for the code and falls back to the digits when the name is empty. The
// name is dereferenced at once, so NameOf has to return a string, not null.
std::string CodeText(int code) {
    const char* name = sdk::MediationErrorCode::NameOf(code);
    return *name ? name : std::to_string(code);
}

// Sends an event with a single key and value. The handlers below pass the advertisement's
// placement as the value, which tells where in the game it was shown.
void Attribute(const std::string& eventName, const std::string& key, const std::string& value) {
    sdk::AttributionSdk::Current()->SendEvent(eventName, {{key, value}});
}
}  // namespace

// Raises 2 to the number of failures, with the exponent capped: attempt 3 gives 8 s, while
// attempts 6 and 9 both give 64 s. Without the cap the ninth failure would wait 512 s.
float MaxMediationController::RetryDelay(int attempt) {
    return static_cast<float>(std::pow(2.0, std::min(MAX_RETRY_EXPONENT, attempt)));
}

// Fetches the SDK on first use and keeps the shared pointer, so later calls reach the same
// instance that the stored unsubscribe closures refer to. Current() must return an object by then,
// because the result is dereferenced directly.
sdk::MediationSdk& MaxMediationController::Sdk() {
    if (!mediation) mediation = sdk::MediationSdk::Current();
    return *mediation;
}

// A group seen for the first time starts as an empty list, so the loop has nothing to run. The old
// closures must run before they are replaced, because the tokens they hold are the means to
// unsubscribe those handlers.
void MaxMediationController::KeepSubscriptions(const std::string& group, std::vector<std::function<void()>> unsubscribe) {
    for (auto& drop : subscriptions[group]) drop();
    subscriptions[group] = std::move(unsubscribe);
}

void MaxMediationController::OnDestroy() {
    for (auto& [group, drops] : subscriptions)
        for (auto& drop : drops) drop();
    // Emptying the map lets OnDestroy run twice: the later call from the destructor finds no
    // closures left and does not unsubscribe the same tokens again.
    subscriptions.clear();
}

// Covers a controller that is destroyed without an earlier OnDestroy call. The members are still
// alive while this body runs, so the closures can reach the SDK that `mediation` holds.
MaxMediationController::~MaxMediationController() { OnDestroy(); }

// ---- Start-up -----------------------------------------------------------------------------------

void MaxMediationController::Init() {
    // The identifiers are copied before the SDK starts, because the initialized handler goes
    // straight on to loads and banner creation that use them.
    const AdsSettings& settings = AdsSettings::Get();
    InterstitialAdUnitId = settings.interstitialAdUnitId;
    RewardedAdUnitId = settings.rewardedAdUnitId;
    RewardedInterstitialAdUnitId = settings.rewardedInterstitialAdUnitId;
    BannerAdUnitId = settings.bannerAdUnitId;
    MRecAdUnitId = settings.mrecAdUnitId;

    sdk::MediationSdk& s = Sdk();
    // Subscribed ahead of InitializeSdk, so the notification is caught even if start-up completes
    // within that call.
    KeepSubscriptions("sdk", {Subscribe(s.OnSdkInitializedEvent, [this](const sdk::SdkConfiguration& c) { OnSdkInitializedEvent(c); })});
    // The attribution SDK (started by the game services at launch) names the user by its device id.
    s.SetUserId(sdk::AttributionSdk::Current()->GetDeviceId());
    s.SetSdkKey(settings.sdkKey);
    s.InitializeSdk();
}

// The flags are tested one by one, so a single scene value can name several formats, such as Inter
// together with Banner. A format that is not named gets no subscriptions and no first load from
// here.
void MaxMediationController::OnSdkInitializedEvent(const sdk::SdkConfiguration&) {
    engine::Log::Info("MAX SDK Initialized");
    if (HasFlag(TypeAdsUse, TypeAdsMax::Inter)) InitializeInterstitialAds();
    if (HasFlag(TypeAdsUse, TypeAdsMax::Reward)) InitializeRewardedAds();
    if (HasFlag(TypeAdsUse, TypeAdsMax::Inter_Reward)) InitializeRewardedInterstitialAds();
    if (HasFlag(TypeAdsUse, TypeAdsMax::Banner)) InitializeBannerAds();
    if (HasFlag(TypeAdsUse, TypeAdsMax::MRec)) InitializeMRecAds();
}

// `attempt` refers to the format's own counter, so the count carries over from one failure to the
// next until a handler resets it. It is raised before the delay is worked out: the first failure
// takes it from 0 to 1 and waits 2 s, the fourth waits 16 s.
void MaxMediationController::RetryLater(int& attempt, const char* loadMethod, AdFormat format) {
    attempt += 1;
    float delay = RetryDelay(attempt);
    engine::Trace::Emit("ad_sdk", {{"format", sdk::ToString(format)}, {"what", "retry"}, {"delay", delay}, {"attempt", attempt}});
    // The load started by this call reports through the same loaded and failed notifications, so a
    // further failure leads back here with a higher count.
    Invoke(loadMethod, delay);
}

// Common end of both rewarded formats. The listener receives a fixed 1, whatever amount the SDK's
// AdReward carries. A missing facade is logged as an error, while a facade with no listener set is
// passed over silently.
void MaxMediationController::PayReward() {
    AdManager* facade = adsManager.Get();
    if (!facade) {
        engine::Log::Error("MaxMediationController: a reward arrived but no AdManager is set (adsManager); nothing is paid");
        return;
    }
    if (facade->onGetReward) facade->onGetReward(1);
}

// ---- Interstitial -------------------------------------------------------------------------------

void MaxMediationController::InitializeInterstitialAds() {
    auto& n = Sdk().Interstitial;
    // The handlers are in place before the first load is requested, so its outcome cannot be
    // missed. The group name is the key by which a repeated call finds the earlier set, so it must
    // differ from the other formats' names.
    KeepSubscriptions("interstitial",
                      {Subscribe(n.OnAdLoadedEvent, [this](auto& u, auto& i) { OnInterstitialLoadedEvent(u, i); }),
                       Subscribe(n.OnAdLoadFailedEvent, [this](auto& u, auto& e) { OnInterstitialFailedEvent(u, e); }),
                       Subscribe(n.OnAdDisplayFailedEvent, [this](auto& u, auto& e, auto& i) { OnInterstitialFailedToDisplayEvent(u, e, i); }),
                       Subscribe(n.OnAdHiddenEvent, [this](auto& u, auto& i) { OnInterstitialDismissedEvent(u, i); }),
                       Subscribe(n.OnAdClickedEvent, [this](auto& u, auto& i) { OnInterstitialClickedEvent(u, i); }),
                       Subscribe(n.OnAdDisplayedEvent, [this](auto& u, auto& i) { OnInterstitialDisplayedEvent(u, i); })});
    LoadInterstitial();
}

// Takes no arguments, which lets the delayed retry call it by name. Preparation, dismissal and a
// failed display call it directly.
void MaxMediationController::LoadInterstitial() { Sdk().LoadInterstitial(InterstitialAdUnitId); }

// Without a ready advertisement the request is dropped and the caller is not told.
// IsLoadInterstitial answers that question beforehand.
void MaxMediationController::ShowInterstitial(const std::string& placement) {
    if (Sdk().IsInterstitialReady(InterstitialAdUnitId)) Sdk().ShowInterstitial(InterstitialAdUnitId, placement);
}

// Reports whether an advertisement is ready to show, not whether a load is in progress, and starts
// no load itself.
bool MaxMediationController::IsLoadInterstitial() { return Sdk().IsInterstitialReady(InterstitialAdUnitId); }

// A successful load ends the run of failures, so the next failed load waits 2 s again instead of
// carrying on from the longer delay.
void MaxMediationController::OnInterstitialLoadedEvent(const std::string&, const sdk::AdInfo&) { interstitialRetryAttempt = 0; }

void MaxMediationController::OnInterstitialFailedEvent(const std::string&, const sdk::ErrorInfo&) {
    RetryLater(interstitialRetryAttempt, "LoadInterstitial", AdFormat::INTERSTITIAL);
}

// Asks for a replacement at once, with no back-off: the counter follows failed loads, and this
// advertisement had loaded.
void MaxMediationController::OnInterstitialFailedToDisplayEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    LoadInterstitial();
}

// Reloading on dismissal gives the next advertisement the whole stretch until the next show to
// arrive.
void MaxMediationController::OnInterstitialDismissedEvent(const std::string&, const sdk::AdInfo&) { LoadInterstitial(); }

void MaxMediationController::OnInterstitialClickedEvent(const std::string&, const sdk::AdInfo& adInfo) {
    // A click brings the failure count back to 0, just as a completed load does.
    interstitialRetryAttempt = 0;
    Attribute("event_interstitial_ad_clicked", "interstitial_ad_clicked", adInfo.placement);
}

void MaxMediationController::OnInterstitialDisplayedEvent(const std::string&, const sdk::AdInfo& adInfo) {
    engine::Log::Info("InterstitialDisplayedEvent");
    // Event name and key are the same string here, while the click event's key leaves out the
    // "event_" prefix.
    Attribute("event_interstitial_ad_impression", "event_interstitial_ad_impression", adInfo.placement);
}

// ---- Rewarded video -----------------------------------------------------------------------------

void MaxMediationController::InitializeRewardedAds() {
    auto& n = Sdk().Rewarded;
    // Compared with the interstitial there is one more subscription, for the reward. It arrives as
    // a notification of its own, so payment depends neither on the display nor on the dismissal.
    KeepSubscriptions("rewarded",
                      {Subscribe(n.OnAdLoadedEvent, [this](auto& u, auto& i) { OnRewardedAdLoadedEvent(u, i); }),
                       Subscribe(n.OnAdLoadFailedEvent, [this](auto& u, auto& e) { OnRewardedAdFailedEvent(u, e); }),
                       Subscribe(n.OnAdDisplayFailedEvent, [this](auto& u, auto& e, auto& i) { OnRewardedAdFailedToDisplayEvent(u, e, i); }),
                       Subscribe(n.OnAdDisplayedEvent, [this](auto& u, auto& i) { OnRewardedAdDisplayedEvent(u, i); }),
                       Subscribe(n.OnAdClickedEvent, [this](auto& u, auto& i) { OnRewardedAdClickedEvent(u, i); }),
                       Subscribe(n.OnAdHiddenEvent, [this](auto& u, auto& i) { OnRewardedAdDismissedEvent(u, i); }),
                       Subscribe(n.OnAdReceivedRewardEvent, [this](auto& u, auto& r, auto& i) { OnRewardedAdReceivedRewardEvent(u, r, i); })});
    LoadRewardedAd();
}

void MaxMediationController::LoadRewardedAd() { Sdk().LoadRewardedAd(RewardedAdUnitId); }

bool MaxMediationController::IsLoadRewardedAd() { return Sdk().IsRewardedAdReady(RewardedAdUnitId); }

// Drops the request silently when no video is ready and starts no load. The dismissal, failed
// display and retry handlers are what keep the next one coming.
void MaxMediationController::ShowRewardedAd(const std::string& placeId) {
    if (Sdk().IsRewardedAdReady(RewardedAdUnitId)) Sdk().ShowRewardedAd(RewardedAdUnitId, placeId);
}

void MaxMediationController::OnRewardedAdLoadedEvent(const std::string&, const sdk::AdInfo&) {
    engine::Log::Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

// The error code goes into the log only. The delay depends on the number of failures, not on their
// cause.
void MaxMediationController::OnRewardedAdFailedEvent(const std::string&, const sdk::ErrorInfo& errorInfo) {
    RetryLater(rewardedRetryAttempt, "LoadRewardedAd", AdFormat::REWARDED);
    engine::Log::Info("Rewarded ad failed to load with error code: " + CodeText(errorInfo.code));
}

void MaxMediationController::OnRewardedAdFailedToDisplayEvent(const std::string&, const sdk::ErrorInfo& errorInfo, const sdk::AdInfo&) {
    engine::Log::Info("Rewarded ad failed to display with error code: " + CodeText(errorInfo.code));
    // The retry counter stays as it is, since this was a failed display and not a failed load.
    LoadRewardedAd();
}

void MaxMediationController::OnRewardedAdDisplayedEvent(const std::string&, const sdk::AdInfo&) { engine::Log::Info("Rewarded ad displayed"); }

// Clicks on a rewarded video go to the attribution SDK; its displays are just logged.
void MaxMediationController::OnRewardedAdClickedEvent(const std::string&, const sdk::AdInfo& adInfo) {
    Attribute("event_video_reward_clicked", "clicked_video", adInfo.placement);
}

// Takes no account of whether a reward was earned. Paying is left to the reward handler, and a new
// video is wanted either way.
void MaxMediationController::OnRewardedAdDismissedEvent(const std::string&, const sdk::AdInfo&) {
    engine::Log::Info("Rewarded ad dismissed");
    LoadRewardedAd();
}

void MaxMediationController::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::AdReward&, const sdk::AdInfo&) { PayReward(); }

// ---- Rewarded interstitial ----------------------------------------------------------------------

void MaxMediationController::InitializeRewardedInterstitialAds() {
    // Subscribed here so that a working unit gets the rewarded video's back-off, reload and reward.
    auto& n = Sdk().RewardedInterstitial;
    // These handlers take fewer arguments, so the lambdas pass on just the identifier and, where
    // needed, the error code or the reward. The AdInfo is dropped, and with it the placement.
    KeepSubscriptions(
        "rewarded_interstitial",
        {Subscribe(n.OnAdLoadedEvent, [this](auto& u, auto&) { OnRewardedInterstitialAdLoadedEvent(u); }),
         Subscribe(n.OnAdLoadFailedEvent, [this](auto& u, auto& e) { OnRewardedInterstitialAdFailedEvent(u, e.code); }),
         Subscribe(n.OnAdDisplayFailedEvent, [this](auto& u, auto& e, auto&) { OnRewardedInterstitialAdFailedToDisplayEvent(u, e.code); }),
         Subscribe(n.OnAdDisplayedEvent, [this](auto& u, auto&) { OnRewardedInterstitialAdDisplayedEvent(u); }),
         Subscribe(n.OnAdClickedEvent, [this](auto& u, auto&) { OnRewardedInterstitialAdClickedEvent(u); }),
         Subscribe(n.OnAdHiddenEvent, [this](auto& u, auto&) { OnRewardedInterstitialAdDismissedEvent(u); }),
         Subscribe(n.OnAdReceivedRewardEvent, [this](auto& u, auto& r, auto&) { OnRewardedInterstitialAdReceivedRewardEvent(u, r); })});
    LoadRewardedInterstitialAd();
}

// Checks readiness first, which the other two formats' loads do not: a call made while an
// advertisement is waiting leaves it in place and requests nothing.
void MaxMediationController::LoadRewardedInterstitialAd() {
    if (!Sdk().IsRewardedInterstitialAdReady(RewardedInterstitialAdUnitId)) Sdk().LoadRewardedInterstitialAd(RewardedInterstitialAdUnitId);
}

bool MaxMediationController::IsRewardedInterstitialAdReady() { return Sdk().IsRewardedInterstitialAdReady(RewardedInterstitialAdUnitId); }

void MaxMediationController::ShowRewardedInterstitialAd(const std::string& placeId) {
    if (IsRewardedInterstitialAdReady()) Sdk().ShowRewardedInterstitialAd(RewardedInterstitialAdUnitId, placeId);
}

void MaxMediationController::OnRewardedInterstitialAdLoadedEvent(const std::string&) {
    engine::Log::Info("Rewarded interstitial ad loaded");
    rewardedInterstitialRetryAttempt = 0;
}

// Logs the bare number, whereas the rewarded video logs the code's name if it has one.
void MaxMediationController::OnRewardedInterstitialAdFailedEvent(const std::string&, int errorCode) {
    RetryLater(rewardedInterstitialRetryAttempt, "LoadRewardedInterstitialAd", AdFormat::REWARDED_INTERSTITIAL);
    engine::Log::Info("Rewarded interstitial ad failed to load with error code: " + std::to_string(errorCode));
}

void MaxMediationController::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&, int errorCode) {
    engine::Log::Info("Rewarded interstitial ad failed to display with error code: " + std::to_string(errorCode));
    LoadRewardedInterstitialAd();
}

void MaxMediationController::OnRewardedInterstitialAdDisplayedEvent(const std::string&) {
    engine::Log::Info("Rewarded interstitial ad displayed");
}

// Writes a log line only; unlike clicks on the other two full-screen formats, this one is not sent
// to the attribution SDK.
void MaxMediationController::OnRewardedInterstitialAdClickedEvent(const std::string&) {
    engine::Log::Info("Rewarded interstitial ad clicked");
}

void MaxMediationController::OnRewardedInterstitialAdDismissedEvent(const std::string&) {
    engine::Log::Info("Rewarded interstitial ad dismissed");
    LoadRewardedInterstitialAd();
}

// Shares PayReward with the rewarded video, so the facade's listener cannot tell which of the two
// formats paid.
void MaxMediationController::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const sdk::AdReward&) {
    engine::Log::Info("Rewarded interstitial ad received reward");
    PayReward();
}

// ---- Banner and medium rectangle ----------------------------------------------------------------

void MaxMediationController::InitializeBannerAds() {
    // Creation comes first, because the colour and the show call both refer to the banner by its
    // unit identifier. The background is opaque black.
    Sdk().CreateBanner(BannerAdUnitId, sdk::AdViewPosition::BOTTOM_CENTER);
    Sdk().SetBannerBackgroundColor(BannerAdUnitId, sdk::AdColor{0, 0, 0, 1});
    // A show asked for while the SDK was still starting found no banner to show; it is kept.
    if (bannerWanted) Sdk().ShowBanner(BannerAdUnitId);
}

// The wish is recorded before the SDK is called, so a banner that does not exist yet is shown once
// InitializeBannerAds creates it. The result is true in both cases: it means the request was
// taken, not that a banner is visible.
bool MaxMediationController::ShowBanner() {
    bannerWanted = true;
    Sdk().ShowBanner(BannerAdUnitId);
    return true;
}

// Withdraws the wish too. Otherwise a show followed by a hide during start-up would still bring
// the banner up on creation.
void MaxMediationController::HideBanner() {
    bannerWanted = false;
    Sdk().HideBanner(BannerAdUnitId);
}

void MaxMediationController::ToggleBannerVisibility() {
    if (isBannerShowing)
        Sdk().HideBanner(BannerAdUnitId);
    else
        Sdk().ShowBanner(BannerAdUnitId);
    isBannerShowing = !isBannerShowing;
}

// Creates the view without showing it; that is left to ToggleMRecVisibility.
void MaxMediationController::InitializeMRecAds() { Sdk().CreateMRec(MRecAdUnitId, sdk::AdViewPosition::BOTTOM_CENTER); }

// The flag starts false, so the first call shows the rectangle and the second hides it.
void MaxMediationController::ToggleMRecVisibility() {
    if (isMRecShowing)
        Sdk().HideMRec(MRecAdUnitId);
    else
        Sdk().ShowMRec(MRecAdUnitId);
    isMRecShowing = !isMRecShowing;
}
