/*
 * Defines the names and value types used for analytics and the static calls that record them. A
 * caller takes an event name from AnalyticEvent, pairs names from AnalyticParam with values in
 * AnalyticParameter, and hands them to LogEvent, or uses an M_ helper that fixes the event name.
 * The constants' texts are what ends up in the trace, so editing one changes the recorded data and
 * not just the code.
 */
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/core/Singleton.h"

// One analytics parameter: a name and a text or 64-bit whole-number value.
struct AnalyticParameter {
    // Becomes the JSON key of the parameter, exactly as spelled here.
    std::string name;
    // The type held decides the JSON form: text is written quoted, a whole number as a number. A
    // default-made value holds empty text.
    std::variant<std::string, int64_t> value;
};

// Event names.
struct AnalyticEvent {
    // Inline statics give one shared string for the whole program. They are built during start-up,
    // so the initialiser of a global in another source file must not rely on them being ready.
    static inline const std::string WATCH_ADS = "watch_ads";
    static inline const std::string FAILED_VIDEO = "failed_video";
    static inline const std::string NO_VIDEO = "no_video";
    static inline const std::string NO_INTERNET_VIDEO = "no_internet_video";
    static inline const std::string INTERSTITIAL_VIDEO = "interstitial_video";
    static inline const std::string CLICK_VIDEO = "click_video";
    static inline const std::string COMPLETED_VIDEO = "completed_video";
    // The monetize_ names separate rewarded videos from interstitials, and each outcome has its
    // own event, so the outcome can be read from the name without looking at the parameters.
    static inline const std::string MONETIZE_REWARD_CLICK = "monetize_reward_click";
    static inline const std::string MONETIZE_NO_REWARD = "monetize_no_reward";
    static inline const std::string MONETIZE_NO_INTERSTITIAL = "monetize_no_interstitial";
    static inline const std::string MONETIZE_REWARD_FAILED = "monetize_reward_failed";
    static inline const std::string MONETIZE_REWARD_SKIPPED = "monetize_reward_skipped";
    static inline const std::string MONETIZE_INTERSTITIAL_FAILED = "monetize_interstitial_failed";
    static inline const std::string MONETIZE_REWARD_SHOW = "monetize_reward_show";
    static inline const std::string MONETIZE_REWARD_SUCCESS = "monetize_reward_success";
    static inline const std::string MONETIZE_INTERSTITIAL_SUCCESS = "monetize_interstitial_success";
    static inline const std::string MONETIZE_REWARD_NO_INTERNET = "monetize_reward_no_internet";
    static inline const std::string MONETIZE_INTERSTITIAL_NO_INTERNET = "monetize_interstitial_no_internet";
    static inline const std::string MONETIZE_NO_REWARD_NO_INTERSTITIAL = "monetize_no_reward_no_interstitial";
    static inline const std::string MONETIZE_REWARD_CAPPED = "monetize_reward_capped";
    static inline const std::string MONETIZE_INTERSTITIAL_CAPPED = "monetize_interstitial_capped";
};

// Parameter names.
struct AnalyticParam {
    // The capitals are part of the key: "Reason" and "Amount" start with one, "level" and "detail"
    // do not. Using the constants avoids a second key that differs only in case.
    static inline const std::string reason = "Reason";
    static inline const std::string amount = "Amount";
    static inline const std::string level = "level";
    static inline const std::string detail = "detail";
};

// User-property names (no operation sets them).
struct UserProperties {
    static inline const std::string VERSION_INSTALL = "version_install";
    static inline const std::string GEM = "gem";
    static inline const std::string TIME_PLAY = "time_play";
    static inline const std::string DAY_PLAY = "day_play";
    static inline const std::string UserID = "user_profile_id";
};

// Economy actions of an in-game shop (unused).
struct AnalyticEnum {
    enum class Action { BuyShopDailyBonus = 2, BuyBlackMarket = 3, TradeFromDiamond = 4 };
};

// The game's analytics facade. The sink reaches the backend-services component and records each
// event in the trace ("analytics"); nothing leaves the device. Main thread only.
class AnalyticManager : public Singleton<AnalyticManager> {
public:
    // The operations are static and use no AnalyticManager instance, so callers need not find the
    // component first. What they do need is GameServices; without it the call returns quietly.
    static void LogEvent(const std::string& eventName);
    // The general form, and the one to use for several parameters or for a number. Order is kept
    // and a repeated name is not merged.
    static void LogEvent(const std::string& eventName, const std::vector<AnalyticParameter>& parameters);
    // Shorthand for exactly one text parameter; a number passed this way would have to be turned
    // into text first.
    static void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue);
    // Goes to the same trace as the events, under the event name "user_property".
    static void SetFirebaseUserProperties(const std::string& name, const std::string& property);

    // In this group reason and detail are free text, recorded under "Reason" and "detail" without
    // any check, so an empty text is recorded too.
    static void M_LogClickVideo(const std::string& reason, const std::string& detail);
    static void M_LogNoReward(const std::string& reason, const std::string& detail);
    static void M_LogNoInterstitial(const std::string& reason, const std::string& detail);
    static void M_LogRewardFailed(const std::string& reason, const std::string& detail);
    static void M_LogRewardSkipped(const std::string& reason, const std::string& detail);
    static void M_LogInterstitialFailed(const std::string& reason, const std::string& detail);
    static void M_LogRewardShow(const std::string& reason, const std::string& detail);
    static void M_LogRewardSuccess(const std::string& reason, const std::string& detail);
    static void M_LogInterstitialSuccess(const std::string& reason, const std::string& detail);
    static void M_LogRewardNoInternet(const std::string& reason, const std::string& detail);
    static void M_LogInterstitialNoInternet(const std::string& reason, const std::string& detail);
    static void M_LogNoRewardNoInterstitial(const std::string& reason, const std::string& detail);
    // Records "watch_ads" with the reason as text and the amount as a number; the amount is not
    // range-checked, so zero and negative values are recorded as given.
    static void LogWatchAds(const std::string& reason, int64_t amount);
};
