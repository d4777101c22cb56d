// Cost of synthesising the game's sounds (done once, when the splash scene's sound table is read):
// each effect, and the 48-second music loop, the longest by far.
#include <benchmark/benchmark.h>

#include "game/presentation/SoundBank.h"

namespace {

void BM_Render(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBank::Render(name));
}

BENCHMARK_CAPTURE(BM_Render, Music, "Music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, CarStart, "CarStart")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, CarGo, "CarGo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, Click, "Click")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
