/*
 * Drives the frame loop and takes destroyed objects apart. Run repeats Frame until a quit is
 * requested or a limit is reached. Frame handles posted work and scene changes first, then the
 * fixed steps, the updates, the routines and rendering, and empties the destroy queue near its
 * end. Systems are called at set points in between, sorted by Order. Only the list of posted work
 * is locked, so other threads must hand work over through Post and leave the rest to the loop's
 * thread.
 */
#include "engine/app/Engine.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
std::mutex _postMutex;
std::vector<std::function<void()>> _posted;

// Components that should receive per-frame callbacks now, in scene order.
std::vector<Ref<Component>> LiveComponents() {
    // A snapshot of Refs, because callbacks may add or destroy components while the caller walks
    // the list. Callers test each entry again before using it.
    std::vector<Ref<Component>> out;
    ForEachObject([&](GameObject& go) {
        if (go.IsDestroying() || !go.activeInHierarchy()) return;
        for (auto& c : go.Components())
            if (c->IsAlive() && !c->IsDestroying() && c->IsEnabledCallbackDone()) out.emplace_back(c.get());
    });
    return out;
}
}  // namespace

Engine& Engine::Get() {
    static Engine instance;
    return instance;
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems.begin(), systems.end(), system) != systems.end()) return;
    systems.push_back(system);
    // A stable sort keeps systems with equal Order in the sequence they were added.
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
        // Swapping under the lock lets the work run without it. A function that calls Post again
        // does not deadlock, and its new work waits for the next drain.
        work.swap(_posted);
    }
    for (auto& fn : work) fn();
}

// Repeats until a pass starts nothing. The limit of eight passes keeps components that add another
// one in each Start from holding up the frame for good; what is left starts at the next call.
void Engine::RunStarts() {
    // Start may add components; those start in the same pass.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto& c : LiveComponents())
            if (c && !c->HasStarted() && c->IsEnabledCallbackDone()) {
                any = true;
                c->RunStart();
            }
        if (!any) break;
    }
}

void Engine::Frame(float frameSeconds) {
    // Iterating a copy lets a system add or remove systems during the frame. A removed one is
    // still called until the frame ends, so it must live that long.
    auto systemsNow = systems;
    ++Time::frameCount;
    DrainPosted();
    SceneManager::Get().ProcessPending();
    for (auto* s : systemsNow) s->OnFrameStart();

    // Caps the time after a long stall, which also bounds how many fixed steps the loop below has
    // to catch up on. Negative times become 0.
    float capped = std::clamp(frameSeconds, 0.0f, Time::maximumDeltaTime);
    Time::unscaledDeltaTime = capped;
    Time::deltaTime = capped * Time::timeScale;
    // The sum is kept as a double and the float derived from it, so that rounding errors do not
    // build up over a long run.
    Time::timeAsDouble += Time::deltaTime;
    Time::time = static_cast<float>(Time::timeAsDouble);

    // Unused time carries over to later frames: with a step of 0.02, a frame of 0.05 runs two
    // steps and leaves 0.01. The 1e-9 slack counts a step that rounding left just short, and a
    // step of 0 skips the loop instead of running forever.
    accumulator += Time::deltaTime;
    const double step = Time::fixedDeltaTime;
    while (step > 0 && accumulator >= step - 1e-9) {
        accumulator -= step;
        float frameDelta = Time::deltaTime;
        // Code called within the step reads the fixed step as deltaTime; the frame's own value is
        // put back before Update.
        Time::deltaTime = Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        RunStarts();
        for (auto& c : LiveComponents())
            if (c && c->IsEnabledCallbackDone()) c->FixedUpdate();
        for (auto* s : systemsNow) s->OnPhysicsStep(Time::fixedDeltaTime);
        RoutineScheduler::Get().Resume(WaitKind::FixedUpdate);
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
    }

    for (auto* s : systemsNow) s->OnInput();
    // Needed again here: a short frame may have run no fixed step, and input or a fixed step may
    // have added components.
    RunStarts();
    for (auto& c : LiveComponents())
        if (c && c->IsEnabledCallbackDone()) c->Update();
    RoutineScheduler::Get().Resume(WaitKind::NextFrame);
    RoutineScheduler::Get().Resume(WaitKind::Seconds);
    for (auto& c : LiveComponents())
        if (c && c->IsEnabledCallbackDone()) c->LateUpdate();
    for (auto* s : systemsNow) s->OnRender();
    RoutineScheduler::Get().Resume(WaitKind::EndOfFrame);
    // Done after rendering and the end-of-frame routines, so a destroy queued during Update does
    // not take the object apart under the rest of the frame.
    FlushDestroyed();
    for (auto* s : systemsNow) s->OnFrameEnd();
}

void Engine::Run(const RunLimits& limits) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto last = start;
    uint64_t frames = 0;
    while (!Application::IsQuitRequested()) {
        float dt = limits.frameSeconds;
        auto now = Clock::now();
        // A positive frameSeconds gives each frame the same time whatever the clock says;
        // otherwise the time since the previous frame's start is measured.
        if (dt <= 0) dt = std::chrono::duration<float>(now - last).count();
        last = now;
        Frame(dt);
        Time::realtimeSinceStartup = std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
        if (limits.Reached(frames)) break;
        if (limits.frameSeconds <= 0 && Application::targetFrameRate > 0) {
            // Counted from the start of the frame, so its work is part of the interval: at 60
            // frames per second, 5 ms of work leaves about 11.7 ms of sleep. A target already past
            // returns at once.
            auto target = last + std::chrono::duration<double>(1.0 / Application::targetFrameRate);
            std::this_thread::sleep_until(target);
        }
    }
}

// A limit of 0 is off. Seconds are scaled game time, so they stand still while the time scale is
// 0.
bool Engine::RunLimits::Reached(uint64_t framesRun) const {
    if (frames && framesRun >= frames) return true;
    if (seconds > 0 && Time::timeAsDouble >= seconds - 1e-9) return true;
    return stop && stop();
}

void Engine::QueueDestroy(Object* object) { destroyQueue.push_back(object); }

void Engine::FlushDestroyed() {
    std::vector<Scene*> touched;
    // OnDisable and OnDestroy may queue further objects; these land in the emptied queue and are
    // handled in the next round of this same flush.
    while (!destroyQueue.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue);
        for (Object* obj : batch) {
            // A child queued along with its parent was already marked dead in the parent's turn.
            if (!obj->IsAlive()) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                std::vector<GameObject*> hierarchy;
                go->CollectHierarchy(hierarchy, true);
                std::vector<Ref<Component>> comps;
                for (GameObject* g : hierarchy) {
                    g->destroying = true;
                    for (auto& c : g->Components()) comps.emplace_back(c.get());
                }
                // The whole hierarchy is disabled before the first OnDestroy. Each flag is cleared
                // before its callback, so a nested call cannot disable the component twice.
                for (auto& c : comps)
                    if (c && c->onEnableDone) {
                        c->onEnableDone = false;
                        c->OnDisable();
                    }
                for (auto& c : comps)
                    if (c) {
                        RoutineScheduler::Get().StopAllOf(c.Get());
                        c->destroying = true;
                        if (c->awoken) c->OnDestroy();
                    }
                Transform& t = go->transform();
                // Detached only after the callbacks, which can therefore still reach the parent.
                if (t.parent()) std::erase(t.parent()->children, &t);
                t.parentTransform = nullptr;
                for (GameObject* g : hierarchy) {
                    for (auto& c : g->Components()) c->MarkDead();
                    g->MarkDead();
                    touched.push_back(g->ownerScene);
                }
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                if (dynamic_cast<Transform*>(c)) continue;  // a transform goes with its object
                c->destroying = true;
                if (c->onEnableDone) {
                    c->onEnableDone = false;
                    c->OnDisable();
                }
                RoutineScheduler::Get().StopAllOf(c);
                if (c->awoken) c->OnDestroy();
                c->MarkDead();
                c->owner->RemoveDestroyedComponents();
            }
        }
    }
    // Objects of one hierarchy usually share a scene, so duplicates are dropped and each scene is
    // swept once. The sweep waits until the queue is empty, because later batches may still point
    // to dead objects.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Scene* s : touched) s->RemoveDead();
}

// Quit callbacks come first, while the scenes are intact, and systems shut down last, after scenes
// and routines are gone.
void Engine::Shutdown() {
    for (auto& c : [] {
             std::vector<Ref<Component>> all;
             ForEachObject([&](GameObject& go) {
                 for (auto& c : go.Components()) all.emplace_back(c.get());
             });
             return all;
         }())
        if (c && c->HasAwoken()) c->OnApplicationQuit();
    FlushDestroyed();
    SceneManager::Get().Reset();
    RoutineScheduler::Get().Clear();
    for (auto* s : std::vector<EngineSystem*>(systems)) s->OnShutdown();
}

void Engine::Reset() {
    // Cleared, not flushed: no disable or destroy callbacks run from the queue, and no raw
    // pointers stay in it once the scenes are reset.
    destroyQueue.clear();
    SceneManager::Get().Reset();
    RoutineScheduler::Get().Clear();
    {
        std::lock_guard lock(_postMutex);
        _posted.clear();
    }
    for (auto* s : std::vector<EngineSystem*>(systems)) s->OnEngineReset();
    Time::Reset();
    accumulator = 0;
    Application::ResetForTests();
}

}  // namespace engine
