#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/core/Singleton.h"

// One analytics parameter: a name and a text or 64-bit whole-number value.
struct AnalyticParameter {
    std::string name;
    std::variant<std::string, int64_t> value;
};

// The game's analytics facade. Events are recorded in the trace; nothing leaves the device.
class AnalyticManager : public Singleton<AnalyticManager> {
public:
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::vector<AnalyticParameter>& parameters);
    static void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue);

    static void M_LogRewardNoInternet(const std::string& reason, const std::string& detail);
    static void M_LogInterstitialNoInternet(const std::string& reason, const std::string& detail);
};
