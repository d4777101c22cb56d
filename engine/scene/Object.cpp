/*
 * Numbers engine objects, clears their shared liveness flag on destruction and queues deferred
 * destroys.
 */
#include "engine/scene/Object.h"

#include <atomic>

#include "engine/scene/SceneLifecycle.h"

namespace engine {

namespace {
std::atomic<uint64_t> _nextInstanceId{1};
}

Object::Object() : instanceId(_nextInstanceId++), lifetime(std::make_shared<Lifetime>()) {}

Object::~Object() { lifetime->alive = false; }

// The counter holds the next id: 4 after three constructions, giving 3.
uint64_t Object::InstancesMade() { return _nextInstanceId.load() - 1; }

void Object::Destroy(Object* object) {
    if (!object || object->destroying || !object->IsAlive()) return;
    // Set before queueing, so a repeated Destroy returns early.
    object->destroying = true;
    SceneLifecycle::QueueDestroy(object);
}

}  // namespace engine
