/*
 * Provides the desktop versions of the dependency check and push messaging, and keeps the one set
 * of backend services in use. Current builds that set on demand with MakeDesktop, Install swaps in
 * another, and a mutex in the shared state guards both. Push messaging runs its token handlers on
 * its own event loop, so they are called later and not inside the call that registers them.
 */
#include "sdk/backend/DesktopBackend.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "sdk/backend/BackendSdk.h"
#include "sdk/backend/DesktopRemoteConfig.h"

namespace sdk::backend {

Task<DependencyStatus> DesktopBackendApp::CheckAndFixDependenciesAsync() {
    TaskCompletionSource<DependencyStatus> done;
    // Copied so that the background thread uses nothing of this object, which may be gone before
    // it runs.
    DependencyStatus answer = status;
    RunInBackground([done, answer]() mutable { done.SetResult(answer); });
    return done.GetTask();
}

DesktopPushMessaging::DesktopPushMessaging(std::string dataFolder)
    : tokenPath((std::filesystem::path(dataFolder) / "push_token").string()),
      tokenHandlers(std::make_shared<rx::HandlerList<const TokenReceivedEventArgs&>>()),
      messageHandlers(std::make_shared<rx::HandlerList<const MessageReceivedEventArgs&>>()),
      loop(std::make_unique<rx::EventLoop>()) {}

// The loop goes first because its queued actions use the mutex, token and handler lists of this
// object.
DesktopPushMessaging::~DesktopPushMessaging() { loop.reset(); }

// The lock is held from the first look to the save, so the loop and a direct caller cannot make
// two tokens. A stored line counts if it is 40 hexadecimal digits of either case; anything else,
// or a failed read, leads to a new token without a warning.
std::string DesktopPushMessaging::Token() {
    std::lock_guard lock(mutex);
    if (!token.empty()) return token;
    std::string stored, error;
    if (engine::SafeFile::Read(tokenPath, engine::SafeFile::SMALL_CAP, stored, error, engine::SafeFile::Links::NO_FOLLOW)) {
        stored = stored.substr(0, stored.find('\n'));
        if (stored.size() == 40 && std::all_of(stored.begin(), stored.end(), [](unsigned char c) { return std::isxdigit(c); })) {
            token = stored;
            return token;
        }
    }
    std::random_device device;
    std::mt19937_64 random(device());
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 40; ++i) token += hex[random() % 16];
    if (engine::Application::savingOff) return token;  // a new one next launch as well
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(tokenPath).parent_path(), ec);
    if (!engine::SafeFile::Write(tokenPath, token + "\n", error))
        engine::Log::Warning("Push messaging: the registration token could not be saved (" + error +
                             "); a new one is made next launch");
    return token;
}

void DesktopPushMessaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
    // exchange returns the old state in one step, so of several calls switching registration on at
    // once, one posts. Switching off and on again delivers the token again.
    bool was = registration.exchange(enabled);
    if (enabled && !was) {
        loop->Post([this] {
            TokenReceivedEventArgs args{Token()};
            tokenHandlers->Invoke(args);
        });
    }
}

rx::HandlerList<const TokenReceivedEventArgs&>::Id DesktopPushMessaging::AddTokenReceived(
    std::function<void(const TokenReceivedEventArgs&)> handler) {
    // Added before the flag is read: the other way round, registration switched on in between
    // could pass this handler by.
    auto id = tokenHandlers->Add(handler);
    // A handler that comes after registration still learns the token, as the service delivers it to late subscribers.
    if (registration.load())
        loop->Post([this, handler] {
            TokenReceivedEventArgs args{Token()};
            handler(args);
        });
    return id;
}

void DesktopPushMessaging::RemoveTokenReceived(rx::HandlerList<const TokenReceivedEventArgs&>::Id id) { tokenHandlers->Remove(id); }

rx::HandlerList<const MessageReceivedEventArgs&>::Id DesktopPushMessaging::AddMessageReceived(
    std::function<void(const MessageReceivedEventArgs&)> handler) {
    return messageHandlers->Add(std::move(handler));
}

void DesktopPushMessaging::RemoveMessageReceived(rx::HandlerList<const MessageReceivedEventArgs&>::Id id) { messageHandlers->Remove(id); }

namespace {
// Made on first use, so it goes before the log and the trace at exit (its threads still write to them).
struct Installed {
    std::mutex mutex;
    std::shared_ptr<BackendSdk> current;
    DesktopBackendOptions options;
    bool desktop = false;   // `current` is the desktop set made here
    std::string madeFor;    // the data folder it was made for
};
Installed& State() {
    static Installed state;
    return state;
}
}  // namespace

// Takes no lock on the shared state, which matters because Current calls it while holding that
// mutex.
std::shared_ptr<BackendSdk> BackendSdk::MakeDesktop(const DesktopBackendOptions& options) {
    std::string folder = options.dataFolder.empty() ? engine::Application::persistentDataPath() : options.dataFolder;
    auto sdk = std::make_shared<BackendSdk>();
    sdk->app = std::make_shared<DesktopBackendApp>(options.dependencyStatus);
    sdk->messaging = std::make_shared<DesktopPushMessaging>(folder);
    sdk->remoteConfig = std::make_shared<DesktopRemoteConfig>(options.remoteConfigSource, folder);
    return sdk;
}

std::shared_ptr<BackendSdk> BackendSdk::Current() {
    Installed& state = State();
    std::shared_ptr<BackendSdk> old;  // let go after the lock: its threads finish first
    // Must stay declared after old: locals are destroyed in reverse order.
    std::lock_guard lock(state.mutex);
    // The desktop set keeps its files in the data folder: a new folder (a test's own) gets a new set.
    std::string folder = state.options.dataFolder.empty() ? engine::Application::persistentDataPath() : state.options.dataFolder;
    // An installed set has desktop false and stays whatever the folder. A desktop set made for
    // folder a is replaced once the folder is b, while callers still holding the earlier one keep
    // it alive.
    if (!state.current || (state.desktop && state.madeFor != folder)) {
        old = std::move(state.current);
        state.current = MakeDesktop(state.options);
        state.desktop = true;
        state.madeFor = folder;
    }
    return state.current;
}

void BackendSdk::Install(std::shared_ptr<BackendSdk> sdk) {
    Installed& state = State();
    std::shared_ptr<BackendSdk> old;
    {
        std::lock_guard lock(state.mutex);
        old = std::move(state.current);
        state.current = std::move(sdk);
        // After Install(nullptr) current is empty, so the next Current makes a desktop set from
        // the options of that time.
        state.desktop = false;
    }
}

void BackendSdk::SetDesktopOptions(DesktopBackendOptions options) {
    Installed& state = State();
    std::lock_guard lock(state.mutex);
    // Stored for the next set made: a desktop set already in use keeps its source and status until
    // the data folder changes or Install clears it.
    state.options = std::move(options);
}

}  // namespace sdk::backend
