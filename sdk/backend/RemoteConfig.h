#pragma once
#include <chrono>
#include <map>
#include <string>

#include "sdk/backend/ConfigValue.h"
#include "sdk/backend/Task.h"

namespace sdk::backend {

enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

using SystemTime = std::chrono::system_clock::time_point;

// What the service says about its last fetch.
struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::Success;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
    SystemTime ThrottledEndTime{};
    SystemTime FetchTime{};
};

// The remote-configuration service. Values fetched are only read once they have been activated;
// until then (and for keys never fetched) a key reads as its default.
class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    virtual Task<Unit> SetDefaultsAsync(const std::map<std::string, ConfigValue>& defaults) = 0;
    // Fetches values unless the cached ones are younger than `cacheExpiration` (zero: always fetch).
    virtual Task<Unit> FetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // Fetches (through the cache) and activates; true when activated values changed.
    virtual Task<bool> FetchAndActivateAsync() = 0;
    virtual ConfigValue GetValue(const std::string& key) = 0;
    virtual ConfigInfo Info() = 0;
};

// A point in time in the text form the logs use: "2026-12-23 22:05:17 UTC".
std::string FormatDateTime(SystemTime time);

}  // namespace sdk::backend
