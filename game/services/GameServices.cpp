/*
 * Start leads into a chain of asynchronous steps: the dependency check, then SetupFirebase, then a
 * fetch of the remote values, then FetchComplete, and on success ShowData, which posts the number
 * to the main thread. The state these steps share sits in Core, and the component's methods mostly
 * forward to it. Continuations reach Core through weak pointers, so a late one finds nothing once
 * Core is gone. OnDestroy clears the alive flag and removes the messaging handlers. Awake must run
 * before Start, since it decides whether this copy is a duplicate that starts nothing.
 */
#include "game/services/GameServices.h"

#include <atomic>
#include <mutex>

#include "engine/loop/Engine.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/ads/AdsSettings.h"
#include "game/core/GameManager.h"
#include "game/services/ServicesSettings.h"
#include "sdk/attribution/AttributionSdk.h"

HAUL_COMPONENT(GameServices) {}

using sdk::backend::Task;
using sdk::backend::Unit;

// What the continuations may touch: atomics, a token behind a lock, and the SDK set. The component
// owns it; a continuation that finishes after the component has gone finds nothing and does nothing
// (a pending task of the SDK holds its continuation, so holding this strongly would be a cycle).
struct GameServices::Core : std::enable_shared_from_this<Core> {
    // Cleared by OnDestroy. A continuation may still hold Core at that moment, so a successful
    // weak lock does not prove that the component is in use; ShowData's posted step checks this
    // flag too.
    std::atomic<bool> alive{true};
    std::atomic<bool> firebaseInited{false};
    std::atomic<const sdk::backend::AppInstance*> app{nullptr};
    mutable std::mutex mutex;
    std::string token;
    std::shared_ptr<sdk::backend::BackendSdk> sdk;
    // Zero means not registered, and OnDestroy skips the removal for such an id.
    sdk::rx::HandlerList<const sdk::backend::TokenReceivedEventArgs&>::Id tokenHandler = 0;
    sdk::rx::HandlerList<const sdk::backend::MessageReceivedEventArgs&>::Id messageHandler = 0;

    // Looks the SDK set up on first use and keeps it for later calls. It takes the mutex, which is
    // not recursive, so never call it with the lock already held.
    std::shared_ptr<sdk::backend::BackendSdk> Sdk() {
        std::lock_guard lock(mutex);
        if (!sdk) sdk = sdk::backend::BackendSdk::Current();
        return sdk;
    }

    void InitFirebase() {
        std::weak_ptr<Core> weak = shared_from_this();
        Sdk()->app->CheckAndFixDependenciesAsync().ContinueWith([weak](const Task<sdk::backend::DependencyStatus>& task) {
            auto self = weak.lock();
            if (!self) return;
            // Result is read only from a task that ran to completion. A cancelled or faulted check
            // counts as UnavailableOther and ends in the error log, with no setup and no fetch.
            auto status = task.Status() == sdk::backend::TaskStatus::RanToCompletion ? task.Result()
                                                                                    : sdk::backend::DependencyStatus::UnavailableOther;
            if (status == sdk::backend::DependencyStatus::Available) {
                // Stored before SetupFirebase raises firebaseInited, so on this path a reader who
                // sees the flag set finds the application pointer already written.
                self->app.store(self->Sdk()->app->DefaultInstance());
                self->SetupFirebase();
            } else {
                engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                   sdk::backend::DependencyStatusName(status));
            }
        });
    }

    // Run this once per Core: a second call would add another pair of handlers and overwrite the
    // ids that OnDestroy uses to remove the first pair.
    void SetupFirebase() {
        firebaseInited = true;
        engine::Log::Info("<color=green>Firebase Inited Successfully!</color>");
        auto services = Sdk();
        std::weak_ptr<Core> weak = shared_from_this();
        auto tokenId = services->messaging->AddTokenReceived([weak](const sdk::backend::TokenReceivedEventArgs& e) {
            if (auto self = weak.lock()) self->OnTokenReceived(e);
        });
        auto messageId = services->messaging->AddMessageReceived([](const sdk::backend::MessageReceivedEventArgs&) {});
        {
            // The lock covers just the two ids and is taken after registration. OnTokenReceived
            // needs the same mutex, so a token delivered during AddTokenReceived would block if
            // the lock were held there.
            std::lock_guard lock(mutex);
            tokenHandler = tokenId;
            messageHandler = messageId;
        }
        sdk::backend::ConfigValue fallback;
        // Stored as a 64-bit integer because ShowData reads the key with LongValue.
        fallback.value = int64_t{DEFAULT_TIME_TO_SHOW_ADS};
        services->remoteConfig->SetDefaultsAsync({{TIME_TO_SHOW_ADS, fallback}});
        engine::Log::Info("Remote config ready!");
        FetchDataAsync();
    }

    Task<Unit> FetchDataAsync() {
        engine::Log::Info("Fetching data...");
        std::weak_ptr<Core> weak = shared_from_this();
        // A zero cache age asks for a new fetch instead of accepting values fetched earlier. The
        // returned task belongs to the continuation, so it finishes after FetchComplete has run.
        return Sdk()->remoteConfig->FetchAsync(std::chrono::seconds(0)).ContinueWith([weak](const Task<Unit>& task) {
            if (auto self = weak.lock()) self->FetchComplete(task);
        });
    }

    // Works in two stages. The task's own outcome picks the first log line and decides whether
    // ShowData runs; then the last fetch status held by the service, read separately, decides
    // whether the values are activated. A cancelled or faulted task therefore still reaches the
    // switch.
    void FetchComplete(const Task<Unit>& task) {
        if (task.IsCanceled()) {
            engine::Log::Info("Fetch canceled.");
        } else if (task.IsFaulted()) {
            engine::Log::Info("Fetch encountered an error.");
        } else {
            engine::Log::Info("Fetch completed successfully!");
            ShowData();
        }
        auto config = Sdk()->remoteConfig;
        sdk::backend::ConfigInfo info = config->Info();
        switch (info.LastFetchStatus) {
            case sdk::backend::FetchStatus::Pending: engine::Log::Info("Latest Fetch call still pending."); return;
            case sdk::backend::FetchStatus::Failure:
                if (info.LastFetchFailureReason == sdk::backend::FetchFailureReason::Throttled)
                    engine::Log::Info("Fetch throttled until " + sdk::backend::FormatDateTime(info.ThrottledEndTime));
                else if (info.LastFetchFailureReason == sdk::backend::FetchFailureReason::Error)
                    engine::Log::Info("Fetch failed for unknown reason");
                return;
            case sdk::backend::FetchStatus::Success:
                config->FetchAndActivateAsync();
                engine::Log::Info("Remote data loaded and ready (last fetch time " + sdk::backend::FormatDateTime(info.FetchTime) + ").");
                return;
        }
    }

    // Reads the active value here (the service is thread-safe) and hands it to the main thread,
    // where the game manager lives.
    void ShowData() {
        // Keeps the low 32 bits: 25 stays 25, and 4294967321, which is 2^32 + 25, also becomes 25.
        int value = LowBits(Sdk()->remoteConfig->GetValue(TIME_TO_SHOW_ADS).LongValue());
        std::weak_ptr<Core> weak = shared_from_this();
        // The checks run inside the posted step, not before posting, because the component or the
        // game manager may go away while the step waits in the queue. In that case the value is
        // dropped.
        engine::Engine::Get().Post([weak, value] {
            auto self = weak.lock();
            if (!self || !self->alive) return;
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            gm->TimeToShowAds = value;
            engine::Trace::Emit("remote_config", {{"key", TIME_TO_SHOW_ADS}, {"value", value}});
        });
    }

    void OnTokenReceived(const sdk::backend::TokenReceivedEventArgs& e) {
        // FirebaseMesssageToken copies the string from other threads, so the write takes the same
        // lock. A newer token replaces the older one.
        std::lock_guard lock(mutex);
        token = e.Token;
    }
};

GameServices::GameServices() : core(std::make_shared<Core>()) {}

const sdk::backend::AppInstance* GameServices::FirebaseApp() const { return core->app.load(); }
bool GameServices::FirebaseInited() const { return core->firebaseInited.load(); }
// Returns a copy made under the lock, so the caller's string is unaffected by a later token. It is
// empty until the first token arrives.
std::string GameServices::FirebaseMesssageToken() const {
    std::lock_guard lock(core->mutex);
    return core->token;
}

void GameServices::Awake() {
    // A copy that comes with a scene loaded after start-up leaves at once; the first one runs the services.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GameInited) {
        // Start tests this flag, so even if it still runs on the object being destroyed, it
        // neither claims the instance nor starts the services a second time.
        duplicate = true;
        engine::Object::Destroy(&gameObject());
    }
}

void GameServices::Start() {
    if (duplicate) return;
    // Becomes the instance now, so the component survives the splash scene's replacement.
    Instance();
    // This first call caches the SDK set on the launch path, before any continuation asks for it.
    auto services = core->Sdk();
    services->messaging->SetTokenRegistrationOnInitEnabled(true);
    InitFirebase();
    // A manager already placed in this public field is kept, and FirstInit is not called on it
    // from here.
    if (!fbManager) {
        fbManager = std::make_shared<FBManager>(sdk::social::ISocialSdk::Current(), ServicesSettings::Get().social);
        fbManager->FirstInit();
    }
    // The one start of the attribution SDK; the mediation controller only reads its device id and sends events.
    std::shared_ptr<sdk::AttributionSdk> attribution = sdk::AttributionSdk::Current();
    attribution->SetIsDebug(false);
    attribution->InitSDK(AdsSettings::Get().attributionDevKey, "", nullptr);
    attribution->StartSDK();
}

void GameServices::OnDestroy() {
    // Cleared first, so a value already queued for the main thread is discarded when its turn
    // comes.
    core->alive = false;
    std::lock_guard lock(core->mutex);
    // Tests the cached pointer directly: Sdk() would lock the mutex again and would also create
    // the set for a duplicate that never started. Such a duplicate has a null pointer and zero
    // ids, so nothing is removed.
    if (core->sdk && core->tokenHandler) core->sdk->messaging->RemoveTokenReceived(core->tokenHandler);
    if (core->sdk && core->messageHandler) core->sdk->messaging->RemoveMessageReceived(core->messageHandler);
}

void GameServices::InitFirebase() { core->InitFirebase(); }
void GameServices::SetupFirebase() { core->SetupFirebase(); }
Task<Unit> GameServices::FetchDataAsync() { return core->FetchDataAsync(); }
// Starts the same fetch for callers that do not need the task; the outcome still goes through
// FetchComplete.
void GameServices::FetchFireBase() { core->FetchDataAsync(); }
void GameServices::FetchComplete(const Task<Unit>& task) { core->FetchComplete(task); }
void GameServices::ShowData() { core->ShowData(); }
void GameServices::OnTokenReceived(const sdk::backend::TokenReceivedEventArgs& token) { core->OnTokenReceived(token); }
void GameServices::OnMessageReceived(const sdk::backend::MessageReceivedEventArgs&) {}
