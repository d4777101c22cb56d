/*
 * Gives each object an increasing id and a shared liveness flag, and turns Destroy into at most
 * one queued request that SceneLifecycle carries out later.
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

void Object::Destroy(Object* object) {
    if (!object || object->destroying || !object->IsAlive()) return;
    object->destroying = true;
    SceneLifecycle::QueueDestroy(object);
}

}  // namespace engine
