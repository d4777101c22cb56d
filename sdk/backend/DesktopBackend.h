#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/backend/BackendApp.h"
#include "sdk/backend/PushMessaging.h"
#include "sdk/rx/EventLoop.h"

namespace sdk::backend {

// The dependency check answers on a background thread with the status it was given (available
// unless a test or the command line says otherwise).
class DesktopBackendApp : public IBackendApp {
public:
    explicit DesktopBackendApp(DependencyStatus status) : status(status) {}
    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    const AppInstance* DefaultInstance() override { return &instance; }

private:
    DependencyStatus status;
    AppInstance instance{"[DEFAULT]"};
};

// Push messaging without a push server: one registration token, made on first use and kept in the
// data folder (push_token), delivered on the service's thread to every token handler once
// registration is on. No messages arrive on the desktop.
class DesktopPushMessaging : public IPushMessaging {
public:
    explicit DesktopPushMessaging(std::string dataFolder);
    ~DesktopPushMessaging() override;

    void SetTokenRegistrationOnInitEnabled(bool enabled) override;
    rx::HandlerList<const TokenReceivedEventArgs&>::Id AddTokenReceived(
        std::function<void(const TokenReceivedEventArgs&)> handler) override;
    void RemoveTokenReceived(rx::HandlerList<const TokenReceivedEventArgs&>::Id id) override;
    rx::HandlerList<const MessageReceivedEventArgs&>::Id AddMessageReceived(
        std::function<void(const MessageReceivedEventArgs&)> handler) override;
    void RemoveMessageReceived(rx::HandlerList<const MessageReceivedEventArgs&>::Id id) override;

    // The token of this installation (made and saved on first call).
    std::string Token();
    void Drain() { loop->Drain(); }

private:
    std::string tokenPath;
    std::mutex mutex;
    std::string token;
    std::atomic<bool> registration{false};
    std::shared_ptr<rx::HandlerList<const TokenReceivedEventArgs&>> tokenHandlers;
    std::shared_ptr<rx::HandlerList<const MessageReceivedEventArgs&>> messageHandlers;
    std::unique_ptr<rx::EventLoop> loop;
};

}  // namespace sdk::backend
