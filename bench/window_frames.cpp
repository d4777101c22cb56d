// Frame times of the game's window (540 x 960, shown, presented) with a level loaded, waiting for
// straps or driving (start pressed: the truck, the camera and the shadows move), per graphics
// quality tier: median and 99th percentile of single frames, drawing and presenting included, and
// the CPU time of all the process's threads per frame (the software rasteriser's threads included),
// which a busy machine does not inflate the way it does wall time.
// Runs on the X display when there is one (the ./bench script starts Xvfb), otherwise on SDL's
// offscreen (EGL) driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/render/RenderQuality.h"
#include "engine/platform/WindowSystem.h"
#include "LevelScene.h"
#include "game/core/GameController.h"

using namespace engine;

namespace {

void WindowFrames(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto tier = static_cast<QualityTier>(state.range(0));
    const int level = int(state.range(1));
    const bool driving = state.range(2) != 0;
    Engine::Get().Reset();
    WindowSystem window(WindowOptions{.vsync = false, .quality = tier});
    std::string error;
    if (!window.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::Get().AddSystem(&window);
    std::vector<double> ms;
    if (!bench::LoadLevelScene(level, error)) {
        state.SkipWithError(error.c_str());
    } else if (GameController* game = engine::FindObjectOfType<GameController>(); driving && !game) {
        state.SkipWithError("no game controller to start the drive");
    } else {
        if (driving) game->StartGame();
        using Clock = std::chrono::steady_clock;
        auto cpuSeconds = [] {
            timespec ts{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
            return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
        };
        double cpuStart = cpuSeconds();
        int reused = 0;
        for (auto _ : state) {
            auto t0 = Clock::now();
            Engine::Get().Frame(1.0f / 60);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            reused += window.pipeline().stats().shadowMapReused;
        }
        double cpuMs = (cpuSeconds() - cpuStart) * 1e3 / double(ms.size());
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["cpu_ms"] = cpuMs;
        state.counters["triangles"] = window.pipeline().stats().triangles;
        state.counters["shadow_triangles"] = window.pipeline().stats().shadowTriangles;
        state.counters["shadow_map_reused"] = double(reused) / double(ms.size());
        state.SetLabel(std::string(RenderQuality::Name(tier)) + " level " + std::to_string(level) + (driving ? " driving" : ""));
    }
    Engine::Get().RemoveSystem(&window);
    Engine::Get().Reset();
    GameOptions::Reset();
    window.Close();
}

}  // namespace

BENCHMARK(WindowFrames)
    ->ArgsProduct({{int(QualityTier::LOW), int(QualityTier::MEDIUM), int(QualityTier::HIGH)}, {1, 10}, {0, 1}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
