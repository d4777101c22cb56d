/*
 * Drives the main loop: Run supplies the frame time, and Frame makes one pass through posted work,
 * pending scene changes, fixed steps, input, updates, rendering and destruction, in that order.
 * Systems are called in ascending Order() at set points of the pass. Functions given to Post, from
 * whatever thread, wait for the next drain at the start of a frame. Shutdown ends a run, while
 * Reset drops run state but keeps the registered systems.
 */
#include "engine/loop/Engine.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/SceneLifecycle.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"

namespace engine {

namespace {
std::mutex _postMutex;
std::vector<std::function<void()>> _posted;
}  // namespace

Engine& Engine::Get() {
    static Engine instance;
    return instance;
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems.begin(), systems.end(), system) != systems.end()) return;
    systems.push_back(system);
    // A stable sort keeps systems with equal Order() in the sequence they were added.
    std::stable_sort(systems.begin(), systems.end(), [](auto* a, auto* b) { return a->Order() < b->Order(); });
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems, system); }

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(_postMutex);
    _posted.push_back(std::move(fn));
}

void Engine::DrainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(_postMutex);
        work.swap(_posted);
    }
    // Runs outside the lock, so a function may itself call Post; what it adds waits for the next
    // frame.
    for (auto& fn : work) fn();
}

void Engine::Frame(float frameSeconds) {
    // Copied so that callbacks can add or remove systems without upsetting the loops below. A
    // system removed during the frame is still called until the frame ends, so it must stay alive
    // that long.
    auto systemsNow = systems;
    ++Time::frameCount;
    DrainPosted();
    SceneManager::Get().ProcessPending();
    for (auto* s : systemsNow) s->OnFrameStart();

    float capped = std::clamp(frameSeconds, 0.0f, Time::maximumDeltaTime);
    Time::unscaledDeltaTime = capped;
    Time::deltaTime = capped * Time::timeScale;
    Time::timeAsDouble += Time::deltaTime;
    Time::time = static_cast<float>(Time::timeAsDouble);

    accumulator += Time::deltaTime;
    const double step = Time::fixedDeltaTime;
    // With a step of 0.02 and a scaled frame of 0.05, two steps run and about 0.01 stays for the
    // next frame. The tolerance keeps rounding from delaying a step that is due, and a zero step
    // skips the loop instead of hanging it.
    while (step > 0 && accumulator >= step - 1e-9) {
        accumulator -= step;
        float frameDelta = Time::deltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        SceneLifecycle::RunStarts();
        for (auto& c : ComponentIndex::Get().Live(ComponentIndex::FIXED_UPDATE))
            if (c && c->IsEnabledCallbackDone()) c->FixedUpdate();
        for (auto* s : systemsNow) s->OnPhysicsStep(Time::fixedDeltaTime);
        RoutineScheduler::Get().Resume(WaitKind::FixedUpdate);
        Time::inFixedTimeStep = false;
        // Code inside the step read deltaTime as the step length; Update needs the frame's value
        // again.
        Time::deltaTime = frameDelta;
    }

    for (auto* s : systemsNow) s->OnInput();
    SceneLifecycle::RunStarts();
    for (auto& c : ComponentIndex::Get().Live(ComponentIndex::UPDATE))
        if (c && c->IsEnabledCallbackDone()) c->Update();
    RoutineScheduler::Get().Resume(WaitKind::NextFrame);
    RoutineScheduler::Get().Resume(WaitKind::Seconds);
    for (auto& c : ComponentIndex::Get().Live(ComponentIndex::LATE_UPDATE))
        if (c && c->IsEnabledCallbackDone()) c->LateUpdate();
    for (auto* s : systemsNow) s->OnRender();
    RoutineScheduler::Get().Resume(WaitKind::EndOfFrame);
    SceneLifecycle::FlushDestroyed();
    for (auto* s : systemsNow) s->OnFrameEnd();
    // What the saves asked for so far came to; a headless run waits for them, so it repeats exactly.
    PreferenceStore::Get().DeliverFinished(Application::isHeadless);
}

void Engine::Run(const RunLimits& limits) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto last = start;
    uint64_t frames = 0;
    while (!Application::IsQuitRequested()) {
        float dt = limits.frameSeconds;
        auto now = Clock::now();
        if (dt <= 0) dt = std::chrono::duration<float>(now - last).count();
        last = now;
        Frame(dt);
        Time::realtimeSinceStartup = std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
        if (limits.Reached(frames)) break;
        if (limits.frameSeconds <= 0 && Application::targetFrameRate > 0) {
            // Counted from the frame's start, so its work is part of the interval: at 50 frames
            // per second, a frame that took 5 ms sleeps about 15.
            auto target = last + std::chrono::duration<double>(1.0 / Application::targetFrameRate);
            std::this_thread::sleep_until(target);
        }
    }
}

bool Engine::RunLimits::Reached(uint64_t framesRun) const {
    if (frames && framesRun >= frames) return true;
    // Compares scaled game time, not wall time: at a timeScale of 0.5, a limit of 10 takes 20
    // seconds of frame time.
    if (seconds > 0 && Time::timeAsDouble >= seconds - 1e-9) return true;
    return stop && stop();
}

void Engine::Shutdown() {
    SceneLifecycle::NotifyApplicationQuit();
    SceneLifecycle::FlushDestroyed();
    SceneManager::Get().Reset();
    RoutineScheduler::Get().Clear();
    for (auto* s : std::vector<EngineSystem*>(systems)) s->OnShutdown();
    // Nothing asked for is lost when the process ends: the saves of OnApplicationQuit included.
    PreferenceStore::Get().Flush();
}

void Engine::Reset() {
    SceneLifecycle::ClearDestroyQueue();
    SceneManager::Get().Reset();
    ComponentIndex::Get().Clear();
    RoutineScheduler::Get().Clear();
    {
        std::lock_guard lock(_postMutex);
        _posted.clear();
    }
    for (auto* s : std::vector<EngineSystem*>(systems)) s->OnEngineReset();
    Time::Reset();
    // Leftover time would otherwise bring the next run's first fixed step forward.
    accumulator = 0;
    Application::ResetForTests();
}

}  // namespace engine
