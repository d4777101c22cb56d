#include "game/core/LoadingManager.h"

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/AdManager.h"
#include "game/core/SceneNumbers.h"
#include "game/core/Yielders.h"

HAUL_COMPONENT(LoadingManager) { t.Method("LoadScene", &LoadingManager::LoadScene); }

void LoadingManager::SetSceneAction(SCENE_INDEX scene, std::function<void()> action) {
    SceneLoadedSpecialAction[scene] = std::move(action);
}

void LoadingManager::LoadScene() { StartRoutine(LoadingRoutine()); }

engine::Routine LoadingManager::LoadingRoutine() {
    co_await Yielders::Get(0.25f);

    auto& scenes = engine::SceneManager::Get();
    std::shared_ptr<engine::AsyncOperation> op = scenes.LoadSceneAsync(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single);
    op->allowSceneActivation = false;
    op->priority = engine::ThreadPriority::Low;

    while (!op->isDone()) {
        // A held load stops at 0.9 once its data is ready.
        if (op->progress() >= 0.9f) op->allowSceneActivation = true;
        co_await engine::WaitForNextFrame{};
    }
    if (!scenes.IsSceneLoaded(SceneNumbers::MAIN_SCENE)) {
        // Nothing is left to play: the splash went with the failed load.
        engine::Log::Error("The main scene (scene " + std::to_string(SceneNumbers::MAIN_SCENE) +
                           ") could not be loaded; see the messages above. Quitting");
        engine::Application::QuitWithError(1);
        co_return;
    }

    // Drop what the splash held: collection plus the unused-asset purge.
    engine::Application::CollectMemory();

    if (auto* ads = Corvane::Sdk::Services::Ads::AdManager::Instance()) ads->ShowBanner(1);

    co_await Yielders::Get(0.05f);
}
