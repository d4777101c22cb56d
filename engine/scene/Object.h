#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Ref.h"

namespace engine {

// Base of everything that lives in a scene: game objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return instanceId; }
    // How many objects and components were ever made: unchanged means nothing new exists since (a
    // cache of scene lookups stays whole as long as it holds handles, which see destruction).
    static uint64_t InstancesMade();
    // False once the object has been destroyed (at the end of the frame Destroy was called in).
    bool IsAlive() const { return lifetime->alive; }
    // True between Destroy and the end of the frame.
    bool IsDestroying() const { return destroying; }
    const std::shared_ptr<Lifetime>& LifetimeOf() const { return lifetime; }

    // Destroys a game object (with its children and components) or a single component at the end of
    // the current frame. Calling it twice is harmless.
    static void Destroy(Object* object);
    template <class T>
    static void Destroy(const Ref<T>& ref) {
        if (ref) Destroy(static_cast<Object*>(ref.Get()));
    }

protected:
    friend class Scene;
    friend class GameObject;
    friend class SceneManager;
    friend class SceneLifecycle;
    void MarkDead() { lifetime->alive = false; }
    bool destroying = false;

private:
    uint64_t instanceId;
    std::shared_ptr<Lifetime> lifetime;
};

template <class T>
Ref<T>::Ref(T* object) : ptr(object) {
    if (object) lifetime = static_cast<const Object*>(object)->LifetimeOf();
}

}  // namespace engine
