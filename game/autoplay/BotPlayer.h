#pragma once
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/scene/Ref.h"
#include "game/autoplay/PointerGestures.h"

enum class LevelState;
class GameController;
class SandboxAdView;

// The built-in player. In "strap" mode it drags every clip into the buckle its level's solution
// names, then presses start; in "naive" mode it plays as someone new to the game does: each strap,
// the one with the highest anchor first, across to the free buckle on the other side of the
// vehicle's middle nearest in height to its anchor, then start; in "idle" mode it grabs one clip
// and lets it go (which arms the level) and presses start. On the end screen it presses continue
// after a win and retry after a loss. Everything goes through the real pointer path.
class BotPlayer : public engine::EngineSystem {
public:
    enum class Mode { STRAP, NAIVE, IDLE };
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

    struct Step {
        std::string clip;    // "Strap1/Clip"
        std::string buckle;  // "Buckle2"
    };
    // The plan of a first-time player for the level on screen now (see "naive" above).
    static std::vector<Step> NaivePlan();

private:
    void PlanStrapping(int level);
    GameController* Controller();
    bool AdCoversTheGame();
    Mode mode;
    engine::Ref<GameController> controller;  // found once, looked for again only when it is gone
    engine::Ref<SandboxAdView> adView;       // likewise: a scan of every object each frame costs the run
    PointerGestures gestures;
    int lastState = -1;
    int lastLevel = -1;
};
