#pragma once
// Shared by the scene and template targets: the game's real component registry, project settings
// and templates, and an empty scene to build into for each input. Include it from the one source
// file of a target: it defines the target's set-up.
#include "FuzzTarget.h"
#include "engine/loop/Engine.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace fuzz {

inline void UseGameAssets() {
    QuietHeadless();
    if (!engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json"))) Broken("project settings do not load");
    // Sounds are synthesised each time a scene names them: make each once, so the time goes to
    // the loader rather than to the synthesiser.
    for (auto& name : engine::AudioClipLibrary::Names()) {
        auto clip = engine::AudioClipLibrary::Find(name);
        engine::AudioClipLibrary::Register(name, [clip] { return clip; });
    }
}

// The engine as after start-up. The physics world is kept: the bodies of the scene go with their
// components, and making a new Bullet world each time would cost far more than the loading.
inline void ResetEngine() {
    auto& world = engine::PhysicsWorld::Get();
    engine::Engine::Get().RemoveSystem(&world);
    engine::Engine::Get().Reset();
    engine::Engine::Get().AddSystem(&world);
}

// A fresh, empty scene outside the build list.
inline engine::Scene& FreshScene() {
    ResetEngine();
    engine::Scene* scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    if (!scene) Broken("no empty scene");
    return *scene;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseGameAssets();
    return 0;
}
