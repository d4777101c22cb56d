#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/backend/RemoteConfig.h"
#include "sdk/rx/EventLoop.h"

namespace sdk::backend {

// Remote configuration on the desktop: values come from a file or an http(s) link holding a JSON
// object of key -> value, fetched on the service's own thread. Activated values are kept in
// remote_config.json of the data folder, so what one launch activated is what the next one reads.
// Like a real service it throttles: more than kFetchLimit fetches within kThrottleWindow fail with
// reason throttled until the window has passed. The service's thread starts with the first call
// that needs it (setting defaults or fetching): reading what the last launch activated needs none.
class DesktopRemoteConfig : public IRemoteConfig {
public:
    static constexpr int kFetchLimit = 5;
    static constexpr std::chrono::seconds kThrottleWindow{60};
    // How long fetched values stay fresh for FetchAndActivateAsync.
    static constexpr std::chrono::hours kDefaultCacheExpiration{12};

    DesktopRemoteConfig(std::string source, std::string dataFolder);
    ~DesktopRemoteConfig() override;

    Task<Unit> SetDefaultsAsync(const std::map<std::string, ConfigValue>& defaults) override;
    Task<Unit> FetchAsync(std::chrono::seconds cacheExpiration) override;
    Task<bool> FetchAndActivateAsync() override;
    ConfigValue GetValue(const std::string& key) override;
    ConfigInfo Info() override;

    // Waits until the service's thread has nothing left to do (tests).
    void Drain();
    // Whether the service's thread has been started (tests).
    bool Started();

private:
    // On the service's thread: one fetch; false (and the info set) when it failed.
    bool Fetch(std::chrono::seconds cacheExpiration, std::string& failure);
    void LoadActive();
    void SaveActive();
    // Runs `action` on the service's thread, starting it first if need be.
    void Post(std::function<void()> action);

    std::string source, filePath;
    std::mutex mutex;
    std::map<std::string, ConfigValue> defaults, active;
    std::optional<std::map<std::string, ConfigValue>> fetched;
    std::chrono::steady_clock::time_point fetchedAt{};
    ConfigInfo info;
    std::deque<std::chrono::steady_clock::time_point> recentFetches;
    std::mutex loopMutex;  // guards the making of `loop`
    std::unique_ptr<rx::EventLoop> loop;
};

}  // namespace sdk::backend
