/*
 * Runs the real game inside a test and measures what it draws. StartAtLevel sets up through
 * UseShippedGame and loads scene 0, after which RunUntil steps frames while polling the
 * controller. The headless pointer doubles as the set-up flag until TearDown clears it.
 */
#include "ShippedGameFixture.h"

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"

std::optional<engine::UIRect> DrawnOnScreen(const engine::GameObject& object, const engine::Camera& camera) {
    std::optional<engine::UIRect> out;
    for (engine::MeshRenderer* r : object.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->enabled()) continue;
        glm::vec3 lo, hi;
        r->WorldBounds(lo, hi);
        engine::UIRect drawn;
        // One box that cannot be projected voids the whole result, so no partial rectangle is
        // returned.
        if (!camera.WorldBoxToScreenRect(lo, hi, drawn.min, drawn.max)) return std::nullopt;
        if (!out) out = drawn;
        out->min = glm::min(out->min, drawn.min);
        out->max = glm::max(out->max, drawn.max);
    }
    return out;
}

void ShippedGameTest::TearDown() {
    EngineTest::TearDown();
    // The engine was given a raw pointer, so it must let go before the reset destroys the system.
    if (headless) engine::Engine::Get().RemoveSystem(headless.get());
    headless.reset();
    GameOptions::Reset();
}

void ShippedGameTest::UseShippedGame() {
    if (headless) return;
    UseRealAssets();
    engine::Application::SetPersistentDataPath(tempDir.string());
    engine::PreferenceStore::Get().Open(tempDir.string());
    headless = std::make_unique<engine::HeadlessSystem>();
    engine::Engine::Get().AddSystem(headless.get());
}

bool ShippedGameTest::StartAtLevel(int level) {
    UseShippedGame();
    // Set before the load so that scene 0 starts with it in place.
    GameOptions::levelOverride = level;
    return engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single) != nullptr;
}

GameController* ShippedGameTest::Controller() { return engine::FindObjectOfType<GameController>(); }

bool ShippedGameTest::RunUntil(LevelState state, double seconds) {
    // 30 seconds allows 1800 frames; a state already reached returns true without running one.
    for (int i = 0; i < seconds * 60; ++i) {
        if (auto* gc = Controller(); gc && gc->State() == state) return true;
        Frames(1);
    }
    return false;
}
