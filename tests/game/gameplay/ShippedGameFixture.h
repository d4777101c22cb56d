#pragma once
#include <memory>

#include "engine/platform/HeadlessSystem.h"
#include "support/EngineTest.h"

class GameController;
enum class LevelState;

// The shipped game, headless, on a fresh data folder in the test's own folder: the whole flow from
// scene 0, frames of 1/60 s.
class ShippedGameTest : public EngineTest {
protected:
    void TearDown() override;

    // The shipped assets, a fresh data folder and headless input (once per test; later calls do
    // nothing).
    void UseShippedGame();
    // Starts the game from scene 0 on `level`; false when scene 0 does not load.
    bool StartAtLevel(int level);
    GameController* Controller();
    // Runs frames until the current level is in `state`; false when it is not within `seconds`.
    bool RunUntil(LevelState state, double seconds);

private:
    std::unique_ptr<engine::HeadlessSystem> headless;
};
