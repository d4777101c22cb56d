/*
 * Implements test doubles whose dependency checks and fetches queue a completion source and return
 * its task, which the test later ends in the order of the requests. Continuations attached by then
 * run inside the ending call. Setting defaults and fetch-and-activate finish at once instead.
 */
#include "sdk/backend/FakeBackend.h"

#include <stdexcept>

namespace sdk::backend {

Task<DependencyStatus> FakeBackendApp::CheckAndFixDependenciesAsync() {
    ++checks;
    pending.emplace_back();
    return pending.back().GetTask();
}

void FakeBackendApp::CompleteCheck(DependencyStatus status) {
    if (pending.empty()) throw std::logic_error("no dependency check is pending");
    // The copy shares its state with the task handed out. It leaves the queue before being
    // completed, since a continuation may request another check and change the vector.
    auto source = pending.front();
    pending.erase(pending.begin());
    source.SetResult(status);
}

Task<Unit> FakeRemoteConfig::SetDefaultsAsync(const std::map<std::string, ConfigValue>& values) {
    ++setDefaultsCalls;
    defaults = values;
    return FromResult(Unit{});
}

Task<Unit> FakeRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    fetches.push_back(cacheExpiration);
    pending.emplace_back();
    return pending.back().GetTask();
}

// Reports a change without touching the active map; the test fills that map itself.
Task<bool> FakeRemoteConfig::FetchAndActivateAsync() {
    ++fetchAndActivateCalls;
    return FromResult(true);
}

ConfigValue FakeRemoteConfig::GetValue(const std::string& key) {
    if (auto a = active.find(key); a != active.end()) return a->second;
    if (auto d = defaults.find(key); d != defaults.end()) return d->second;
    return ConfigValue{};
}

namespace {
// Removes the oldest request before the caller ends it, so continuations can queue new fetches.
// Ending a fetch that was never requested throws.
TaskCompletionSource<Unit> TakeFirst(std::vector<TaskCompletionSource<Unit>>& pending) {
    if (pending.empty()) throw std::logic_error("no fetch is pending");
    auto source = pending.front();
    pending.erase(pending.begin());
    return source;
}
}  // namespace

void FakeRemoteConfig::CompleteFetch() { TakeFirst(pending).SetResult(Unit{}); }
void FakeRemoteConfig::FaultFetch(const std::string& error) {
    TakeFirst(pending).SetException(std::make_exception_ptr(std::runtime_error(error)));
}
void FakeRemoteConfig::CancelFetch() { TakeFirst(pending).SetCanceled(); }

// Each call builds a new set around the same three fakes, so the test can keep driving them
// through this object.
std::shared_ptr<BackendSdk> FakeBackend::Sdk() const {
    auto sdk = std::make_shared<BackendSdk>();
    sdk->app = app;
    sdk->messaging = messaging;
    sdk->remoteConfig = remoteConfig;
    return sdk;
}

}  // namespace sdk::backend
