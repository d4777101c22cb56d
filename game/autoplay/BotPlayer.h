#pragma once
#include <string>

#include "engine/loop/Engine.h"
#include "engine/scene/Ref.h"
#include "game/autoplay/PointerGestures.h"

enum class LevelState;
class GameController;

// The built-in player. In "strap" mode it drags every clip into the buckle its level's solution
// names, then presses start; in "idle" mode it grabs one clip and lets it go (which arms the level)
// and presses start. On the end screen it presses continue after a win and retry after a loss.
// Everything goes through the real pointer path.
class BotPlayer : public engine::EngineSystem {
public:
    enum class Mode { STRAP, IDLE };
    explicit BotPlayer(Mode mode);
    ~BotPlayer() override;
    int Order() const override { return 40; }
    void OnFrameStart() override;
    void OnEngineReset() override;

    static constexpr const char* START_BUTTON = "startButton";
    static constexpr const char* CONTINUE_BUTTON = "continueButton";
    static constexpr const char* RETRY_BUTTON = "retryButton";
    // How long each drag from a clip to its buckle takes (a player in a hurry is faster).
    static constexpr float DRAG_SECONDS = 0.9f;
    float dragSeconds = DRAG_SECONDS;

private:
    void PlanStrapping(int level);
    GameController* Controller();
    Mode mode;
    engine::Ref<GameController> controller;  // found once, looked for again only when it is gone
    PointerGestures gestures;
    int lastState = -1;
    int lastLevel = -1;
};
