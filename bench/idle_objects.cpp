// Cost of one engine frame (headless, one fixed step) with a small working scene (a few components
// with per-frame callbacks) plus 100, 1,000 or 10,000 objects that do nothing each frame: a transform
// and a component without per-frame callbacks, some of them children, some inactive. The frame must
// cost the same however many idle objects there are.
#include <benchmark/benchmark.h>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/app/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace {

int64_t _fixedCalls = 0;

struct Worker : engine::Component {
    float value = 0;
    void FixedUpdate() override {
        value += 1;
        ++_fixedCalls;
    }
    void Update() override { value *= 0.5f; }
    void LateUpdate() override { benchmark::DoNotOptimize(value); }
};

struct Marker : engine::Component {
    int id = 0;
    void Awake() override { id = 1; }
};

void IdleObjects(benchmark::State& state) {
    engine::Engine::Get().Reset();
    engine::Application::isHeadless = true;
    engine::Scene* scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    for (int i = 0; i < 20; ++i) engine::GameObject::Create("Worker", scene)->AddComponent<Worker>();
    engine::GameObject* parent = nullptr;
    for (int64_t i = 0; i < state.range(0); ++i) {
        engine::GameObject* go = engine::GameObject::Create("Idle", scene);
        go->AddComponent<Marker>();
        if (i % 4 == 0) parent = go;
        else go->transform().SetParent(&parent->transform());
        if (i % 10 == 9) go->SetActive(false);
    }
    engine::Time::fixedDeltaTime = 0.02f;
    for (int i = 0; i < 3; ++i) engine::Engine::Get().Frame(0.02f);  // starts, first calls
    _fixedCalls = 0;
    for (auto _ : state) engine::Engine::Get().Frame(0.02f);
    // Every frame ran its fixed step on every worker.
    state.counters["fixed_calls_per_frame"] = static_cast<double>(_fixedCalls) / static_cast<double>(state.iterations());
    engine::Engine::Get().Reset();
}

}  // namespace

BENCHMARK(IdleObjects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
