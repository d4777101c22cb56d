#pragma once
#include <vector>

#include "engine/scene/Ref.h"

namespace engine {

class Component;
class Object;

// The scene side of each frame: Start before the first update,
// and the deferred destroys at the end of the frame. The engine loop calls these in its frame
// order; this is the one place that sequences OnDisable / OnDestroy for destroyed objects.
class SceneLifecycle {
public:
    // Start on every component waiting in the start queue (Start may add components; those start
    // in the same pass).
    static void RunStarts();

    // Object::Destroy: destroyed at the next FlushDestroyed.
    static void QueueDestroy(Object* object);
    // For each queued object: OnDisable, then its routines stop and OnDestroy runs; a game object
    // takes its children and components with it. Destroys queued meanwhile are flushed too.
    static void FlushDestroyed();
    // Forgets queued destroys without running them (the scenes are about to be dropped).
    static void ClearDestroyQueue();

    // OnApplicationQuit on every live component that has woken.
    static void NotifyApplicationQuit();
};

}  // namespace engine
