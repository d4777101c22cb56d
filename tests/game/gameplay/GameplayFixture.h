#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/HeadlessSystem.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

class GameController;

// Headless engine with the game's project settings and templates, and a build list whose level
// scenes are the gameplay test level and whose main scene is the gameplay test main scene.
// Frames are one physics step (0.02 s) long.
class GameplayTest : public EngineTest {
protected:
    static constexpr float STEP = 0.02f;

    void SetUp() override;
    void TearDown() override;

    // Builds the test level alone into a fresh scene (no level flow, camera or ground).
    void LoadLevelOnly();
    // Builds `text` (a scene file) into a fresh scene; fails the test if it is refused.
    void LoadSceneText(const std::string& text);
    // Main scene with the level flow, which then loads the test level; runs until it is ready.
    GameController& StartGameFlow();

    void Steps(int n) { Frames(n, STEP); }
    // A screen-filling on-screen control (an image that takes the pointer) over the 3D view.
    void LoadOverlay();

    engine::GameObject& Find(const std::string& path);  // "Car/Straps/Strap1/Clip"
    template <class T>
    T& Get(const std::string& path) {
        auto* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // Pointer actions through the engine's input path, at the screen point of a world position.
    glm::vec2 ScreenOf(const glm::vec3& world) const;
    void PointerDown(const glm::vec3& world);
    void PointerMove(const glm::vec3& world);
    void PointerUp(const glm::vec3& world);
    // Down on the clip, moves over `via` then onto `to`, release: a frame after each action.
    void Drag(const std::string& clipPath, const glm::vec3& to, const std::vector<glm::vec3>& via = {});

    // Sound requests seen on the trace ("play" and "play_delayed") with that name.
    int SoundCount(const std::string& name) const;
    std::vector<std::string> traceLines;

private:
    std::unique_ptr<engine::HeadlessSystem> headless;  // input sampling and UI hit tests
};
