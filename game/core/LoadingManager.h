#pragma once
#include <functional>
#include <map>

#include "engine/routine/Routine.h"
#include "game/core/SCENE_INDEX.h"
#include "game/core/Singleton.h"

// Brings up the main scene from the splash: background load with held activation, switch, memory
// tidy and the banner. Survives the switch of scenes.
class LoadingManager : public Singleton<LoadingManager> {
public:

    std::map<SCENE_INDEX, std::function<void()>> SceneLoadedSpecialAction;

    // Stores (or replaces) the action kept for `scene`.
    void SetSceneAction(SCENE_INDEX scene, std::function<void()> action);
    // Starts the loading routine.
    void LoadScene();

private:
    engine::Routine LoadingRoutine();
};
