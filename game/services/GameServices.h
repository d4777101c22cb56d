#pragma once
#include <memory>
#include <string>

#include "game/core/Singleton.h"
#include "game/services/FBManager.h"
#include "sdk/backend/BackendSdk.h"

// Starts the outside services at launch: push messaging and the backend's dependency check (then
// remote configuration of "TimeToShowAds"), the social manager and the install-attribution SDK.
// The backend's continuations run off the main thread and touch only this component's thread-safe
// state; the fetched value reaches the game manager through the main-thread queue.
class GameServices : public Singleton<GameServices> {
public:
    static inline const std::string TIME_TO_SHOW_ADS = "TimeToShowAds";
    static constexpr int DEFAULT_TIME_TO_SHOW_ADS = 25;

    GameServices();

    // The backend's application, once the dependency check has succeeded (else null).
    const sdk::backend::AppInstance* FirebaseApp() const;
    bool FirebaseInited() const;
    std::string FirebaseMesssageToken() const;
    // The social manager, made once by the launch step.
    std::shared_ptr<FBManager> fbManager;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitFirebase();
    void SetupFirebase();
    sdk::backend::Task<sdk::backend::Unit> FetchDataAsync();
    void FetchFireBase();
    void FetchComplete(const sdk::backend::Task<sdk::backend::Unit>& task);
    void ShowData();
    void OnTokenReceived(const sdk::backend::TokenReceivedEventArgs& token);
    void OnMessageReceived(const sdk::backend::MessageReceivedEventArgs& message);

    // The low 32 bits of a remote value, as the game manager keeps it.
    static int LowBits(int64_t value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

    struct Core;

private:
    std::shared_ptr<Core> core;
    bool duplicate = false;
};
