// Cost of drawing one frame: a level-sized scene built in code (truck, cargo, straps, HUD) with
// shadows, and the game's own main scene with a level loaded (long road, roadside scenery).
// Runs on the X display when there is one, otherwise on SDL's offscreen (EGL) driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/platform/WindowSystem.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "LevelScene.h"

using namespace engine;

namespace {

// Kind, position, size and colour vary from call to call; radius and height are the same for every
// shape.
void AddMesh(MeshKind kind, glm::vec3 pos, glm::vec3 size, glm::vec4 color) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform().SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = kind;
    r->size = size;
    r->radius = 0.4f;
    r->height = 0.3f;
    r->material = Material::Create(color);
}

// The crate count is the only thing that changes the load between runs. Nothing here removes
// earlier objects, so the engine has to be reset first.
void BuildScene(int crates) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 7, -10});
    cam->transform().SetEulerAngles({32, 0, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh(MeshKind::PLANE, {0, 0, 0}, {60, 1, 60}, {0.6f, 0.8f, 0.4f, 1});
    AddMesh(MeshKind::ROUNDED_BOX, {0, 1, 0}, {2, 0.8f, 4}, {0.1f, 0.5f, 0.9f, 1});
    // Odd i goes to x = 1, even i to x = -1, and i < 2 picks the axle at z = -1.3: i = 0 lands at
    // (-1, 0.4, -1.3), i = 3 at (1, 0.4, 1.3).
    for (int i = 0; i < 4; ++i)
        AddMesh(MeshKind::WHEEL, {i % 2 ? 1.0f : -1.0f, 0.4f, i < 2 ? -1.3f : 1.3f}, {1, 1, 1}, {0.15f, 0.15f, 0.2f, 1});
    // Crates fill layers of 4 by 4, each layer 0.6 above the last. The integer divisions drop the
    // remainder on purpose: i = 37 is column 1, row 1, layer 2, so it sits at (-0.5, 2.9, -0.5).
    for (int i = 0; i < crates; ++i)
        AddMesh(MeshKind::ROUNDED_BOX, {float(i % 4) - 1.5f, 1.7f + float(i / 16) * 0.6f, float((i / 4) % 4) - 1.5f},
                {0.5f, 0.5f, 0.5f}, {1, 0.7f, 0.3f, 1});
    for (int s = 0; s < 6; ++s) {
        GameObject* strap = GameObject::Create("Strap");
        auto* line = strap->AddComponent<LineRenderer>();
        line->SetPositionCount(6);
        for (int k = 0; k < 6; ++k) line->SetPosition(k, {-1.1f + 0.44f * k, 2.2f, -1.5f + 0.6f * s});
    }
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* title = GameObject::Create("Title");
    title->transform().SetParent(&canvas->transform(), false);
    auto* rt = title->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.1f};
    rt->sizeDelta = {900, 140};
    title->AddComponent<Text>()->text = "Level 12";
    GameObject* button = GameObject::Create("startButton");
    button->transform().SetParent(&canvas->transform(), false);
    auto* brt = button->AddComponent<RectTransform>();
    brt->anchorMin = brt->anchorMax = {0.5f, 0.9f};
    brt->sizeDelta = {560, 170};
    auto* img = button->AddComponent<Image>();
    // Half the button's height of 170, which makes both ends full half circles.
    img->cornerRadius = 85;
    img->shadowColor = {0, 0, 0, 0.3f};
    button->AddComponent<Button>();
}

// A fresh engine drawing into a hidden window without vsync (offscreen where there is no display);
// false, with the benchmark skipped and told why, when no window opens.
bool OpenHiddenWindow(benchmark::State& state, WindowSystem& window) {
    // Has to come before the window opens, because SDL reads the variable when its video part
    // starts. The last argument replaces a driver that was already set.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Engine::Get().Reset();
    std::string error;
    if (!window.Open(error)) {
        // The window has not been added to the engine yet, so the caller can return without
        // removing it.
        state.SkipWithError(error.c_str());
        return false;
    }
    // The engine is given a pointer to the caller's local window, so the caller must call
    // RemoveSystem before that window goes out of scope.
    Engine::Get().AddSystem(&window);
    return true;
}

void BM_RenderFrame(benchmark::State& state) {
    WindowSystem window(WindowOptions{.vsync = false, .hidden = true});
    if (!OpenHiddenWindow(state, window)) return;
    BuildScene(int(state.range(0)));
    // One frame outside the timed loop keeps the one-off work of a first frame out of the figures.
    Engine::Get().Frame(1.0f / 60);
    for (auto _ : state) Engine::Get().Frame(1.0f / 60);
    // The window leaves the engine while it still exists, and the engine is reset before the
    // window closes.
    Engine::Get().RemoveSystem(&window);
    Engine::Get().Reset();
    window.Close();
}
BENCHMARK(BM_RenderFrame)->Arg(10)->Arg(64)->Unit(benchmark::kMillisecond);

// The main scene as the game boots it, with level `range(0)` loaded on top and waiting for straps.
void BM_RenderLevel(benchmark::State& state) {
    WindowSystem window(WindowOptions{.vsync = false, .hidden = true});
    if (!OpenHiddenWindow(state, window)) return;
    std::string error;
    // A failed load skips the benchmark but does not return, because the window is already
    // registered and the teardown below must still run.
    if (!bench::LoadLevelScene(int(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
    } else {
        for (auto _ : state) Engine::Get().Frame(1.0f / 60);
        // Read once after the loop, so the counters show what the pipeline holds after the last
        // frame and not an average.
        const RenderPipeline::FrameStats& drawn = window.pipeline().stats();
        state.counters["meshes"] = drawn.meshes;
        state.counters["culled"] = drawn.meshesCulled;
        state.counters["casters"] = drawn.shadowCasters;
        state.counters["castersCulled"] = drawn.shadowCastersCulled;
    }
    Engine::Get().RemoveSystem(&window);
    Engine::Get().Reset();
    // The options are reset on their own, besides the engine, so that the next level's run does
    // not start with this one's.
    GameOptions::Reset();
    window.Close();
}
BENCHMARK(BM_RenderLevel)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
