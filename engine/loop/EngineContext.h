#pragma once
#include "engine/app/EngineState.h"
#include "engine/loop/Engine.h"

namespace engine {

// The engine's world-wide state for one run: time, screen, input, the physics world, the trace
// listener, assets and their caches, scenes and routines. Creating one starts from a clean slate and
// dropping it leaves one (Engine::Reset, then EngineState::ResetAll), so a test holds one instead of
// resetting modules by hand. Engine::Reset alone keeps the modules' state, as a restarted process
// that loads the same settings would find it.
// The random generator keeps its seed: a test that draws numbers seeds it itself.
class EngineContext {
public:
    EngineContext() { Reset(); }
    ~EngineContext() { Reset(); }
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

private:
    static void Reset() {
        Engine::Get().Reset();
        EngineState::ResetAll();
    }
};

}  // namespace engine
