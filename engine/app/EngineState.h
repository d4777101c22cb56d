#pragma once
#include <functional>

namespace engine {

// Engine-wide state that a run starts from clean: each module that keeps state outside the scenes
// (input, the UI's pointer capture, the cursor, asset caches, project settings, the trace listener,
// the screen) registers how to put it back. An EngineContext (engine/loop/EngineContext.h) runs them
// all when it is created and dropped, so a test that holds one starts and ends on a clean slate.
class EngineState {
public:
    // Returns an id; the resets run in the order they were added.
    static int AddReset(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace engine
