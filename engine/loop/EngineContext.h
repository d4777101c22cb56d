#pragma once
#include "engine/loop/Engine.h"

namespace engine {

// The engine's world-wide state for one run: time, screen, input, the physics world, the trace
// listener, assets and their caches, scenes and routines. Creating one starts from a clean slate and
// dropping it leaves one (Engine::Reset), so a test holds one instead of resetting modules by hand.
// The random generator keeps its seed: a test that draws numbers seeds it itself.
class EngineContext {
public:
    EngineContext() { Engine::Get().Reset(); }
    ~EngineContext() { Engine::Get().Reset(); }
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;
};

}  // namespace engine
