#include "game/services/AnalyticManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"

HAUL_COMPONENT(AnalyticManager) {}

void AnalyticManager::LogEvent(const std::string& eventName) { LogEvent(eventName, std::vector<AnalyticParameter>{}); }

void AnalyticManager::LogEvent(const std::string& eventName, const std::vector<AnalyticParameter>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticParameter& p : parameters) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        if (auto* s = std::get_if<std::string>(&p.value))
            entry[p.name] = *s;
        else
            entry[p.name] = std::get<int64_t>(p.value);
        params.push_back(std::move(entry));
    }
    engine::Trace::Emit("analytics", {{"name", eventName}, {"params", engine::RawJson{params.dump()}}});
}

void AnalyticManager::LogEvent(const std::string& eventName, const std::string& paramName,
                               const std::string& paramValue) {
    LogEvent(eventName, std::vector<AnalyticParameter>{{paramName, paramValue}});
}

void AnalyticManager::M_LogRewardNoInternet(const std::string& reason, const std::string& detail) {
    LogEvent("monetize_reward_no_internet", {{"Reason", reason}, {"detail", detail}});
}

void AnalyticManager::M_LogInterstitialNoInternet(const std::string& reason, const std::string& detail) {
    LogEvent("monetize_interstitial_no_internet", {{"Reason", reason}, {"detail", detail}});
}
