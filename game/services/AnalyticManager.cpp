/*
 * Turns analytics calls into "analytics" trace entries, each with an event name and a JSON array
 * of parameters. The short LogEvent overloads and the named helpers all end in the overload that
 * takes a parameter list, which builds the array and emits it. User properties are emitted
 * directly, in the same shape. Both emitting methods first ask for the GameServices instance and
 * do nothing without one.
 */
#include "game/services/AnalyticManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "game/services/GameServices.h"

HAUL_COMPONENT(AnalyticManager) {}

namespace {
// Shared by the twelve M_ helpers below, so their events all carry the same two parameters, Reason
// first and then detail.
void LogReason(const std::string& event, const std::string& reason, const std::string& detail) {
    AnalyticManager::LogEvent(event, {{AnalyticParam::reason, reason}, {AnalyticParam::detail, detail}});
}
}  // namespace

// An event without parameters is still recorded, with an empty array.
void AnalyticManager::LogEvent(const std::string& eventName) { LogEvent(eventName, std::vector<AnalyticParameter>{}); }

void AnalyticManager::LogEvent(const std::string& eventName, const std::vector<AnalyticParameter>& parameters) {
    // The sink: the backend-services component must exist (the accessor makes it on first use);
    // while the application quits there is none and nothing is recorded.
    if (!GameServices::Instance()) return;
    // Each parameter becomes an object of its own, which keeps the caller's order and lets a name
    // occur twice. A Reason of "bonus" and an Amount of 5 give [{"Reason":"bonus"},{"Amount":5}].
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticParameter& p : parameters) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        // Text is tried first and all else is read as int64_t; a third type in the variant would
        // make std::get throw here until it has its own branch.
        if (auto* s = std::get_if<std::string>(&p.value))
            entry[p.name] = *s;
        else
            entry[p.name] = std::get<int64_t>(p.value);
        params.push_back(std::move(entry));
    }
    // dump() throws on text that is not valid UTF-8, so parameter names and text values must be
    // UTF-8.
    engine::Trace::Emit("analytics", {{"name", eventName}, {"params", engine::RawJson{params.dump()}}});
}

void AnalyticManager::LogEvent(const std::string& eventName, const std::string& paramName,
                               const std::string& paramValue) {
    LogEvent(eventName, std::vector<AnalyticParameter>{{paramName, paramValue}});
}

// Recorded as an event with the fixed name "user_property", the property's name and value going
// into params.
void AnalyticManager::SetFirebaseUserProperties(const std::string& name, const std::string& property) {
    if (!GameServices::Instance()) return;
    engine::Trace::Emit("analytics", {{"name", "user_property"}, {"params", engine::RawJson{nlohmann::ordered_json::array({{{name, property}}}).dump()}}});
}

// Each helper fixes one event name and passes its texts on unchanged. The event can differ from
// the method's name: this one records MONETIZE_REWARD_CLICK, not CLICK_VIDEO.
void AnalyticManager::M_LogClickVideo(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_CLICK, r, d); }
void AnalyticManager::M_LogNoReward(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_NO_REWARD, r, d); }
void AnalyticManager::M_LogNoInterstitial(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_NO_INTERSTITIAL, r, d); }
void AnalyticManager::M_LogRewardFailed(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_FAILED, r, d); }
void AnalyticManager::M_LogRewardSkipped(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_SKIPPED, r, d); }
void AnalyticManager::M_LogInterstitialFailed(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_INTERSTITIAL_FAILED, r, d); }
void AnalyticManager::M_LogRewardShow(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_SHOW, r, d); }
void AnalyticManager::M_LogRewardSuccess(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_SUCCESS, r, d); }
void AnalyticManager::M_LogInterstitialSuccess(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_INTERSTITIAL_SUCCESS, r, d); }
void AnalyticManager::M_LogRewardNoInternet(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_REWARD_NO_INTERNET, r, d); }
void AnalyticManager::M_LogInterstitialNoInternet(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_INTERSTITIAL_NO_INTERNET, r, d); }
void AnalyticManager::M_LogNoRewardNoInterstitial(const std::string& r, const std::string& d) { LogReason(AnalyticEvent::MONETIZE_NO_REWARD_NO_INTERSTITIAL, r, d); }

// The amount travels as int64_t, so it appears in the trace as a JSON number and not as quoted
// text.
void AnalyticManager::LogWatchAds(const std::string& reason, int64_t amount) {
    LogEvent(AnalyticEvent::WATCH_ADS, {{AnalyticParam::reason, reason}, {AnalyticParam::amount, amount}});
}
