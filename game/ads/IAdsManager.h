/*
 * Separates game code from whatever advertisement service stands behind it: callers hold an
 * IAdsManager and see only abstract calls. Events of a display come back through callbacks,
 * registered beforehand or handed over with a single show call, while the bool and status results
 * answer the request itself.
 */
#pragma once
#include <functional>
#include <string>

#include "game/ads/RewardAdStatus.h"

namespace Corvane::Sdk::Services::Interfaces {

// Kinds of service of the SDK layer.
enum class ServiceType {
    // The numbers are written out, so a kind added in the middle does not shift the others.
    SDK_MANAGER = 0,
    ADVERTISEMENT = 1,
    BUBBLE_ADVERTISEMENT = 2,
    MORE_GAME = 3,
    AUTHENTICATION = 4,
    LEADERBOARD = 5,
    PAYMENT = 6,
    REMOTE_DATA = 7,
    PLAYER_DATA = 8,
    TRACKING = 9,
    LOCATION = 10,
};

// Marks a service of the SDK layer.
class IZ9Service {
public:
    virtual ~IZ9Service() = default;
};

// What the game may ask of an advertisement service. Kinds (`adsId`) are AdEnums::ShowType values.
class IAdsManager : public IZ9Service {
public:
    virtual void RegisterInterstitialListener(std::function<void()> onOpened, std::function<void()> onClosed,
                                              std::function<void()> onClicked, std::function<void(int)> onGetReward) = 0;
    virtual void LoadInterstitial(int adsId, bool isRefresh) = 0;
    virtual bool ShowInterstitial(const std::string& _placement, int adsId) = 0;
    // Both overloads are pure, so an implementation must override the two of them.
    virtual bool ShowInterstitial(const std::string& _placement, int adsId, std::function<void()> onOpened,
                                  std::function<void()> onClosed, std::function<void()> onClicked,
                                  std::function<void(int)> onGetReward) = 0;
    virtual bool HideInterstitial(int adsId) = 0;
    virtual bool IsInterstitialLoaded(int adsId) = 0;
    virtual bool OnBack() = 0;
    // The status says what the request started. It is no proof of a reward, which is reported
    // through OnRewarded.
    virtual RewardAdStatus ShowAdsReward(std::function<void(int)> OnRewarded, const std::string& _placement, bool isAutoLog) = 0;
    virtual void RegisterBannerListener(std::function<void()> onOpened, std::function<void()> onClosed,
                                        std::function<void()> onLeavingApplication) = 0;
    virtual bool ShowBanner(int bannerId) = 0;
    virtual bool HideBanner(int bannerId) = 0;
    virtual int GetBannerWidth() = 0;
    virtual int GetBannerHeight() = 0;
};

}  // namespace Corvane::Sdk::Services::Interfaces
