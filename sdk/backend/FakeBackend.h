#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sdk/backend/BackendSdk.h"

namespace sdk::backend {

// Scriptable stand-ins for tests: every asynchronous call stays pending until the test ends it, on
// the test's thread, so the continuations run there in a known order.
class FakeBackendApp : public IBackendApp {
public:
    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    const AppInstance* DefaultInstance() override { return &instance; }
    // Ends the pending check with `status`.
    void CompleteCheck(DependencyStatus status);
    int checks = 0;

private:
    std::vector<TaskCompletionSource<DependencyStatus>> pending;
    AppInstance instance{"[FAKE]"};
};

class FakePushMessaging : public IPushMessaging {
public:
    void SetTokenRegistrationOnInitEnabled(bool enabled) override { registrationEnabled = enabled; }
    rx::HandlerList<const TokenReceivedEventArgs&>::Id AddTokenReceived(
        std::function<void(const TokenReceivedEventArgs&)> handler) override {
        return tokens.Add(std::move(handler));
    }
    void RemoveTokenReceived(rx::HandlerList<const TokenReceivedEventArgs&>::Id id) override { tokens.Remove(id); }
    rx::HandlerList<const MessageReceivedEventArgs&>::Id AddMessageReceived(
        std::function<void(const MessageReceivedEventArgs&)> handler) override {
        return messages.Add(std::move(handler));
    }
    void RemoveMessageReceived(rx::HandlerList<const MessageReceivedEventArgs&>::Id id) override { messages.Remove(id); }

    void DeliverToken(const std::string& token) { tokens.Invoke(TokenReceivedEventArgs{token}); }
    void DeliverMessage(const MessageReceivedEventArgs& message) { messages.Invoke(message); }
    bool registrationEnabled = false;
    rx::HandlerList<const TokenReceivedEventArgs&> tokens;
    rx::HandlerList<const MessageReceivedEventArgs&> messages;
};

class FakeRemoteConfig : public IRemoteConfig {
public:
    Task<Unit> SetDefaultsAsync(const std::map<std::string, ConfigValue>& defaults) override;
    Task<Unit> FetchAsync(std::chrono::seconds cacheExpiration) override;
    Task<bool> FetchAndActivateAsync() override;
    ConfigValue GetValue(const std::string& key) override;
    ConfigInfo Info() override { return info; }

    // Ends the oldest pending fetch.
    void CompleteFetch();
    void FaultFetch(const std::string& error = "fetch failed");
    void CancelFetch();

    std::map<std::string, ConfigValue> defaults;
    std::map<std::string, ConfigValue> active;  // what GetValue reads before the defaults
    ConfigInfo info;                             // what Info reports
    std::vector<std::chrono::seconds> fetches;   // cache expiry of every fetch asked for
    int fetchAndActivateCalls = 0;
    int setDefaultsCalls = 0;

private:
    std::vector<TaskCompletionSource<Unit>> pending;
};

// The three fakes as one installed set.
struct FakeBackend {
    std::shared_ptr<FakeBackendApp> app = std::make_shared<FakeBackendApp>();
    std::shared_ptr<FakePushMessaging> messaging = std::make_shared<FakePushMessaging>();
    std::shared_ptr<FakeRemoteConfig> remoteConfig = std::make_shared<FakeRemoteConfig>();
    std::shared_ptr<BackendSdk> Sdk() const;
};

}  // namespace sdk::backend
