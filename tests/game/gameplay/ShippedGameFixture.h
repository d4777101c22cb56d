#pragma once
#include <memory>
#include <optional>

#include "engine/platform/HeadlessSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineTest.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class GameController;
enum class LevelState;

// The screen rectangle of everything drawn on an object and its children, as `camera` sees it
// (nothing when none of it is drawn, or any of it is behind the camera).
std::optional<engine::UIRect> DrawnOnScreen(const engine::GameObject& object, const engine::Camera& camera);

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
