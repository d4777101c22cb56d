#pragma once
// The game's main scene as it boots, with a level loaded on top and waiting for straps: shared by
// the drawing benchmarks.
#include <filesystem>
#include <string>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"

namespace bench {

// Loads the main scene with `level` and runs frames until the level is there; false with the
// reason when it cannot.
inline bool LoadLevelScene(int level, std::string& error) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "haulstrap-bench-render").string();
    std::filesystem::create_directories(dataDir);
    engine::Application::SetPersistentDataPath(dataDir);
    engine::PreferenceStore::Get().Open(dataDir);
    GameOptions::Reset();
    GameOptions::levelOverride = level;
    if (!engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json")) || !engine::SceneLoader::Install() ||
        !engine::SceneManager::Get().LoadNow(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single)) {
        error = "the main scene could not be loaded";
        return false;
    }
    // The controller loads the level itself; give it time to arrive and the camera to settle.
    for (int i = 0; i < 120; ++i) engine::Engine::Get().Frame(1.0f / 60);
    if (!engine::SceneManager::Get().IsSceneLoaded(GameController::SceneOfLevel(level))) {
        error = "the level did not load";
        return false;
    }
    return true;
}

}  // namespace bench
