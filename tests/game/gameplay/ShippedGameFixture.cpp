#include "ShippedGameFixture.h"

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"

void ShippedGameTest::TearDown() {
    EngineTest::TearDown();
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
    GameOptions::levelOverride = level;
    return engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single) != nullptr;
}

GameController* ShippedGameTest::Controller() { return engine::FindObjectOfType<GameController>(); }

bool ShippedGameTest::RunUntil(LevelState state, double seconds) {
    for (int i = 0; i < seconds * 60; ++i) {
        if (auto* gc = Controller(); gc && gc->State() == state) return true;
        Frames(1);
    }
    return false;
}
