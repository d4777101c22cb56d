#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Component;
struct Collision;

// What the scene layer asks of the component type registry. The registry lives in the data layer
// above and installs these when it is first used; until then a component has no type name, Invoke
// reaches nothing and GameObject::AddComponent by name returns nullptr.
struct ComponentTypeHooks {
    // The registered name of the component's type (nullptr if unregistered).
    std::function<const std::string*(const Component&)> typeName;
    // Calls an operation by name; false (with a logged warning) if the type has none of that name.
    std::function<bool(Component&, const std::string& method)> call;
    // A new component of the registered type (nullptr if there is none).
    std::function<std::unique_ptr<Component>(const std::string& typeName)> create;
};

// A behaviour attached to a GameObject. The engine calls the lifecycle hooks in this order:
// Awake (at creation, once), OnEnable (each time it becomes active and enabled), Start (once, before
// its first FixedUpdate or Update), FixedUpdate (each physics step), Update and LateUpdate (each
// frame), OnDisable, OnDestroy; OnApplicationQuit when the application quits.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    // The type name the component was registered under in the data layer ("" if unregistered).
    const std::string& TypeName() const;

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine started by this component (or any routine, by handle); a stale handle is fine.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Calls the operation registered under `method` for this component's type after `delay`
    // seconds of game time (unless the object is deactivated or destroyed before).
    void Invoke(const std::string& method, float delay);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine's own no-op versions of the per-frame callbacks tell the engine that the class has
    // none, so that it stops calling them (see ComponentIndex).
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // Lifecycle bookkeeping, used by the engine.
    bool HasAwoken() const { return awoken; }
    bool HasStarted() const { return started; }
    bool IsEnabledCallbackDone() const { return onEnableDone; }

    static void SetTypeHooks(ComponentTypeHooks hooks);
    static const ComponentTypeHooks& TypeHooks();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    friend class SceneLifecycle;
    friend class ComponentIndex;
    void RunAwake();
    void RunStart();
    void RefreshEnabledState();  // runs OnEnable/OnDisable when the effective state changed
    GameObject* owner = nullptr;
    mutable const std::string* typeName = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool started = false;
    bool onEnableDone = false;
    uint8_t listed = 0;         // ComponentIndex lists holding it, one bit per callback
    uint8_t idleCallbacks = 0;  // per-frame callbacks the class leaves as no-ops, one bit each
};

}  // namespace engine

#include "engine/scene/GameObject.h"
