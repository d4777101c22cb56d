#pragma once
#include <atomic>
#include <string>

#include "engine/scene/Transform.h"
#include "game/core/GameData.h"
#include "game/core/Singleton.h"

// Owns the player's record for the whole run, hands over to the boot once it is loaded and keeps
// the clock that paces interstitial advertisements.
class GameManager : public Singleton<GameManager> {
public:
    GameData Data;
    bool GameInited = false;
    // Seconds since the last interstitial request or rewarded skip (main thread).
    float FreeTime = 0;
    // Interval that FreeTime must exceed; written by remote configuration from other threads.
    std::atomic<int> TimeToShowAds{25};

    void Start() override;
    void Update() override;

    // Requests an interstitial with `reason` as its placement and restarts the pacing clock.
    void ShowInterAds(const std::string& reason);
    // Deactivates and destroys every child of `trans`, last to first.
    static void DestroyChildren(engine::Transform* trans);
    // Frame rate and resolution from the record's HighPerformance.
    void UpdateGraphicSetting();
};
