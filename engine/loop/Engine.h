#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// A module that hooks into the frame (physics, input, drawing, audio). Hooks run in `order`.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Order() const { return 0; }
    virtual void OnFrameStart() {}
    // One physics step of `dt` seconds, after every FixedUpdate; deliver contact callbacks here.
    virtual void OnPhysicsStep(float dt) {}
    // Sample input for this frame (before Update).
    virtual void OnInput() {}
    // After LateUpdate.
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    virtual void OnShutdown() {}
    // Engine::Reset: drop all state tied to the scenes that were just destroyed (tests).
    virtual void OnEngineReset() {}
};

// The main loop. One frame, in order: pending scene loads/unloads; for each fixed step due
// (accumulator, fixed step Time::fixedDeltaTime, frame time capped at Time::maximumDeltaTime):
// Start of new components, FixedUpdate, physics step with contacts, fixed-step routines; then input,
// Start, Update, frame and timed routines, LateUpdate, drawing, end-of-frame routines, deferred destroys,
// then the outcomes of the preference saves that finished.
class Engine {
public:
    static Engine& Get();

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Runs one frame whose length is `frameSeconds` of unscaled time.
    void Frame(float frameSeconds);
    // Runs frames until Application::Quit, `stop` returns true, or the limits are reached.
    // frameSeconds > 0 gives a fixed frame time (headless); 0 measures the wall clock.
    struct RunLimits {
        double seconds = 0;    // simulated seconds, 0: no limit
        uint64_t frames = 0;   // 0: no limit
        float frameSeconds = 0;
        std::function<bool()> stop;
        // True once `framesRun` frames or the seconds are done, or `stop` says so (after a frame).
        bool Reached(uint64_t framesRun) const;
    };
    void Run(const RunLimits& limits);

    // OnApplicationQuit on every live component, then every scene destroyed, systems shut down, and
    // every preference save asked for written (its outcome delivered).
    void Shutdown();
    // Drops all scenes, routines and timers (EngineContext also puts back every module's
    // engine-wide state).
    void Reset();

    // Runs `fn` on the main thread at the start of the next frame (safe from any thread).
    void Post(std::function<void()> fn);

private:
    void DrainPosted();
    std::vector<EngineSystem*> systems;
    double accumulator = 0;
};

}  // namespace engine
