#pragma once
// Shared by the scene and template targets: the game's real component registry, project settings
// and templates, and an empty scene to build into for each input.
#include "FuzzTarget.h"
#include "engine/app/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace fuzz {

inline void UseGameAssets() {
    QuietHeadless();
    if (!engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json"))) Broken("project settings do not load");
}

// A fresh, empty scene outside the build list.
inline engine::Scene& FreshScene() {
    engine::Engine::Get().Reset();
    engine::Scene* scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    if (!scene) Broken("no empty scene");
    return *scene;
}

}  // namespace fuzz
