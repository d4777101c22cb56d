// Cost of saving and of opening the preference file as the number of keys grows (both should grow
// in step with it), in a memory-backed folder so that the disk does not hide the store's own work.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/app/Log.h"
#include "engine/store/PreferenceStore.h"

namespace {

std::string Folder() {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return (base / ("haulstrap-bench-prefs-" + std::to_string(::getpid()))).string();
}

void Fill(engine::PreferenceStore& store, int64_t keys) {
    for (int64_t i = 0; i < keys; ++i) {
        if (i % 2) store.SetInt("key." + std::to_string(i), static_cast<int>(i));
        else store.SetString("key." + std::to_string(i), "value " + std::to_string(i));
    }
}

void BM_Save(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    std::string folder = Folder();
    engine::PreferenceStore store;
    store.Open(folder);
    Fill(store, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(store.Save());
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Save)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Open(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    std::string folder = Folder();
    {
        engine::PreferenceStore store;
        store.Open(folder);
        Fill(store, state.range(0));
        store.Save();
    }
    engine::PreferenceStore store;
    for (auto _ : state) store.Open(folder);
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Open)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
