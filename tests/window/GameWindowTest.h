#pragma once
// The whole game in a real window on the test program's private Xvfb server (see WindowTest): real
// assets, a fresh data folder, seed 7. Helpers run frames until something holds and take screenshots.
#include <functional>
#include <memory>
#include <string>

#include "WindowTest.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

class GameWindowTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs frames until `done` holds; false after `limit` seconds of game time.
    bool RunUntil(const std::function<bool()>& done, double limit);
    // Writes the window to NAME.png (and into $HAULSTRAP_SCREENSHOTS when that is set) and reads it back.
    std::shared_ptr<engine::Texture> Shot(const std::string& name);
    // The active object of that name in any loaded scene (nullptr if none).
    static engine::GameObject* Named(const std::string& name);
    // Share of the pixels of a rectangle (every second row and column) for which `test` holds.
    static float Share(const engine::Texture& shot, const engine::UIRect& r, const std::function<bool(glm::vec4)>& test);

    engine::WindowSystem window;
};
