/*
 * Supplies what implementations of the mediation interface share: text for formats and error
 * codes, the choice of notification set for a format, and access to the installed SDK. Current and
 * Install both go through the same Slot type, which names the sandbox network here so that the
 * interface header need not include it.
 */
#include "sdk/mediation/MediationSdk.h"

#include "sdk/InstalledService.h"
#include "sdk/mediation/SandboxAdNetwork.h"

namespace sdk {

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::INTERSTITIAL: return "interstitial";
        case AdFormat::REWARDED: return "rewarded";
        case AdFormat::REWARDED_INTERSTITIAL: return "rewarded_interstitial";
        case AdFormat::BANNER: return "banner";
        case AdFormat::MREC: return "mrec";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "";
}

const char* MediationErrorCode::NameOf(int code) {
    switch (code) {
        case UNSPECIFIED: return "Unspecified";
        case NO_FILL: return "NoFill";
        case AD_LOAD_FAILED: return "AdLoadFailed";
        case INVALID_AD_UNIT: return "InvalidAdUnitId";
        case FULLSCREEN_AD_ALREADY_SHOWING: return "FullscreenAdAlreadyShowing";
        case FULLSCREEN_AD_NOT_READY: return "FullscreenAdNotReady";
        case NO_NETWORK: return "NoNetwork";
        // Empty text rather than null, so a caller may test the first character directly.
        default: return "";
    }
}

FullScreenAdNotifications& MediationSdk::NotificationsOf(AdFormat format) {
    switch (format) {
        case AdFormat::REWARDED: return Rewarded;
        case AdFormat::REWARDED_INTERSTITIAL: return RewardedInterstitial;
        // BANNER and MREC land here too, so raising for a view format reaches the interstitial
        // subscribers.
        default: return Interstitial;
    }
}

namespace {
using Slot = InstalledService<MediationSdk, SandboxAdNetwork>;
}  // namespace
std::shared_ptr<MediationSdk> MediationSdk::Current() { return Slot::Current(); }
void MediationSdk::Install(std::shared_ptr<MediationSdk> sdk) { Slot::Install(std::move(sdk)); }

}  // namespace sdk
