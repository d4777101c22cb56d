// Cost of saving and of opening the preference file as the number of keys grows (both should grow
// in step with it), in a memory-backed folder so that the disk does not hide the store's own work;
// and how long a save holds up the main thread: waiting for it (BM_Save) against asking for it in
// the background and picking up its outcome once a frame (BM_MainThreadPauseOfABackgroundSave).
//
// Measured (ci preset, 15 cores at load 30-47, /dev/shm), 1,000,000 keys: waiting for the save holds
// the main thread 238-259 ms (before the writer existed the whole save ran there: 214-229 ms); in
// the background the longest main-thread pause is 0.027-0.085 ms (asking: the changes handed over;
// each frame's poll), the write itself 176-215 ms on the writer's thread. A copy of the entries at
// the moment of the save would have cost the main thread 158 ms (BM_CopyEntries). Opening costs the
// same as before within the noise (550-670 ms), the writer's own copy of the entries included.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// Opens `store` in `folder`, fills it with `keys` entries and saves them (the first save also hands
// the writer every new entry, so it is not timed).
void OpenFilledAndSaved(engine::PreferenceStore& store, const std::string& folder, int64_t keys) {
    engine::Log::SetConsoleEnabled(false);
    store.Open(folder);
    Fill(store, keys);
    store.Save();
}

void BM_Save(benchmark::State& state) {
    std::string folder = Folder();
    engine::PreferenceStore store;
    OpenFilledAndSaved(store, folder, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(store.Save());
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Save)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Open(benchmark::State& state) {
    std::string folder = Folder();
    {
        engine::PreferenceStore store;
        OpenFilledAndSaved(store, folder, state.range(0));
    }
    engine::PreferenceStore store;
    for (auto _ : state) store.Open(folder);
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Open)->RangeMultiplier(10)->Range(100, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// The longest the main thread is held by one save of a store of N keys asked for in the
// background, as the game does it: a changed record, the save asked for, then the outcome polled
// once a frame (every 4 ms here) until it is delivered. "longest_pause_ms" is the figure; the
// iteration time is the whole save, writer's share included.
void BM_MainThreadPauseOfABackgroundSave(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::string folder = Folder();
    engine::PreferenceStore store;
    OpenFilledAndSaved(store, folder, state.range(0));
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        bool done = false;
        auto hold = [&](auto&& step) {
            auto start = Clock::now();
            step();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        hold([&] {
            store.SetString("GameData", "{\"Level\":" + std::to_string(++round) + "}");
            store.SaveInBackground([&](bool) { done = true; });
        });
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            hold([&] { store.DeliverFinished(); });
        }
    }
    state.counters["longest_pause_ms"] = longest;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MainThreadPauseOfABackgroundSave)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a plain copy of the entries would cost the main thread at the moment of a save (the
// background save hands over only the changes instead).
void BM_CopyEntries(benchmark::State& state) {
    engine::PreferenceEntries entries;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (i % 2) entries["key." + std::to_string(i)] = static_cast<int>(i);
        else entries["key." + std::to_string(i)] = "value " + std::to_string(i);
    }
    for (auto _ : state) {
        engine::PreferenceEntries copy = entries;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyEntries)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
