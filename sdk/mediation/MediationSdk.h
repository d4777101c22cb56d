#pragma once
#include <memory>
#include <string>

#include "sdk/mediation/Notification.h"

namespace sdk {

// The advertisement formats of the mediation service.
enum class AdFormat { INTERSTITIAL, REWARDED, REWARDED_INTERSTITIAL, BANNER, MREC };
// "interstitial", "rewarded", "rewarded_interstitial", "banner", "mrec".
const char* ToString(AdFormat format);

// What the SDK tells about one advertisement.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string format;
    std::string networkName;
    std::string placement;  // the placement name the show request gave ("" before a show)
};

// Why a load or a display failed.
struct ErrorInfo {
    int code = 0;
    std::string message;
};

// Error codes the SDK reports.
struct MediationErrorCode {
    static constexpr int UNSPECIFIED = -1;
    static constexpr int NO_FILL = 204;
    static constexpr int AD_LOAD_FAILED = -5001;
    static constexpr int INVALID_AD_UNIT = -5603;
    static constexpr int FULLSCREEN_AD_ALREADY_SHOWING = -23;
    static constexpr int FULLSCREEN_AD_NOT_READY = -24;
    static constexpr int NO_NETWORK = -1009;
    // The symbolic name of a code ("NoFill", ...), or "" when the SDK defines none for it.
    static const char* NameOf(int code);
};

// The reward a rewarded format reports when the viewer has earned it.
struct AdReward {
    std::string label;
    int amount = 0;
};

// What the SDK reports once it is initialised.
struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

enum class AdViewPosition { TOP_CENTER, BOTTOM_CENTER, CENTERED };

struct AdColor {
    float r = 0, g = 0, b = 0, a = 1;
};

// The notifications of one full-screen format. Every one carries the unit identifier first.
// The reward notification is raised by the rewarded formats only.
struct FullScreenAdNotifications {
    Notification<const std::string&, const AdInfo&> OnAdLoadedEvent;
    Notification<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    Notification<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    Notification<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    Notification<const std::string&, const AdInfo&> OnAdClickedEvent;
    Notification<const std::string&, const AdInfo&> OnAdHiddenEvent;
    Notification<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

// The ad-mediation SDK as the game calls it: start-up, then per format load / ready / show with
// their notifications, and the banner and medium-rectangle views. Every notification is delivered
// on the engine's main thread. Keys and unit identifiers come from the caller's settings; an
// implementation never logs the SDK key.
class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    // --- Start-up ---------------------------------------------------------------------------------
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Starts the SDK (with no list of units); OnSdkInitializedEvent follows.
    virtual void InitializeSdk() = 0;
    Notification<const SdkConfiguration&> OnSdkInitializedEvent;

    // --- Full-screen formats ----------------------------------------------------------------------
    void LoadInterstitial(const std::string& unit) { Load(AdFormat::INTERSTITIAL, unit); }
    bool IsInterstitialReady(const std::string& unit) { return IsReady(AdFormat::INTERSTITIAL, unit); }
    void ShowInterstitial(const std::string& unit, const std::string& placement) { Show(AdFormat::INTERSTITIAL, unit, placement); }
    void LoadRewardedAd(const std::string& unit) { Load(AdFormat::REWARDED, unit); }
    bool IsRewardedAdReady(const std::string& unit) { return IsReady(AdFormat::REWARDED, unit); }
    void ShowRewardedAd(const std::string& unit, const std::string& placement) { Show(AdFormat::REWARDED, unit, placement); }
    void LoadRewardedInterstitialAd(const std::string& unit) { Load(AdFormat::REWARDED_INTERSTITIAL, unit); }
    bool IsRewardedInterstitialAdReady(const std::string& unit) { return IsReady(AdFormat::REWARDED_INTERSTITIAL, unit); }
    void ShowRewardedInterstitialAd(const std::string& unit, const std::string& placement) {
        Show(AdFormat::REWARDED_INTERSTITIAL, unit, placement);
    }
    FullScreenAdNotifications Interstitial;
    FullScreenAdNotifications Rewarded;
    FullScreenAdNotifications RewardedInterstitial;
    // The notifications of a full-screen format (the interstitial's for a view format).
    FullScreenAdNotifications& NotificationsOf(AdFormat format);

    // --- Banner and medium rectangle --------------------------------------------------------------
    void CreateBanner(const std::string& unit, AdViewPosition position) { CreateView(AdFormat::BANNER, unit, position); }
    void SetBannerBackgroundColor(const std::string& unit, AdColor color) { SetViewBackground(AdFormat::BANNER, unit, color); }
    void ShowBanner(const std::string& unit) { SetViewVisible(AdFormat::BANNER, unit, true); }
    void HideBanner(const std::string& unit) { SetViewVisible(AdFormat::BANNER, unit, false); }
    void CreateMRec(const std::string& unit, AdViewPosition position) { CreateView(AdFormat::MREC, unit, position); }
    void ShowMRec(const std::string& unit) { SetViewVisible(AdFormat::MREC, unit, true); }
    void HideMRec(const std::string& unit) { SetViewVisible(AdFormat::MREC, unit, false); }

    // --- The SDK in use ---------------------------------------------------------------------------
    // The installed SDK: the desktop sandbox network unless another was installed.
    static std::shared_ptr<MediationSdk> Current();
    // Installs an SDK for the rest of the run (nullptr: back to a fresh sandbox network).
    static void Install(std::shared_ptr<MediationSdk> sdk);

protected:
    virtual void Load(AdFormat format, const std::string& unit) = 0;
    virtual bool IsReady(AdFormat format, const std::string& unit) = 0;
    virtual void Show(AdFormat format, const std::string& unit, const std::string& placement) = 0;
    virtual void CreateView(AdFormat format, const std::string& unit, AdViewPosition position) = 0;
    virtual void SetViewBackground(AdFormat format, const std::string& unit, AdColor color) = 0;
    virtual void SetViewVisible(AdFormat format, const std::string& unit, bool visible) = 0;
};

}  // namespace sdk
