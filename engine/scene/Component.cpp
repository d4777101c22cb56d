/*
 * Turns changes of activity and enabling into lifecycle callbacks. RefreshEnabledState compares
 * the wanted state with onEnableDone and runs Awake, OnEnable or OnDisable for the difference;
 * enabling also enters the component in ComponentIndex, which lists who gets the per-frame calls.
 * Routines go to RoutineScheduler with this component as their owner, while type names and calls
 * by name go through the installed hooks.
 */
#include "engine/scene/Component.h"

#include "engine/app/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
const std::string _unnamed;

ComponentTypeHooks& Hooks() {
    static ComponentTypeHooks hooks;
    return hooks;
}

// The name is taken by value so that it lives in the coroutine frame; a reference could dangle by
// the time the wait ends.
Routine InvokeLater(Component* self, std::string method, float delay) {
    co_await WaitForSeconds{delay};
    if (Hooks().call) Hooks().call(*self, method);
    else Log::Warning("Invoke: no component types are registered, so '" + method + "' cannot be called");
}
}  // namespace

void Component::SetTypeHooks(ComponentTypeHooks hooks) { Hooks() = std::move(hooks); }
const ComponentTypeHooks& Component::TypeHooks() { return Hooks(); }

Component::~Component() {
    RoutineScheduler::Get().StopAllOf(this);
    if (listed) ComponentIndex::Get().Forget(*this);
}

// The bit gets the component dropped from the list, so an override that does per-frame work must
// not call this base version.
void Component::FixedUpdate() { idleCallbacks |= 1u << ComponentIndex::FIXED_UPDATE; }
void Component::Update() { idleCallbacks |= 1u << ComponentIndex::UPDATE; }
void Component::LateUpdate() { idleCallbacks |= 1u << ComponentIndex::LATE_UPDATE; }

Transform& Component::transform() const { return owner->transform(); }

const std::string& Component::TypeName() const {
    // A missing name is not cached, so a type registered later is still found.
    if (!typeName) {
        const std::string* name = Hooks().typeName ? Hooks().typeName(*this) : nullptr;
        if (!name) return _unnamed;
        typeName = name;
    }
    return *typeName;
}

void Component::SetEnabled(bool value) {
    if (enabledFlag == value) return;
    enabledFlag = value;
    RefreshEnabledState();
}

bool Component::isActiveAndEnabled() const { return enabledFlag && owner && owner->activeInHierarchy() && onEnableDone; }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner->activeInHierarchy()) {
        Log::Warning("Routine not started: '" + owner->name + "' is inactive");
        return {};
    }
    const std::shared_ptr<Lifetime>& life = LifetimeOf();
    // The aliasing pointer shares ownership of the Lifetime block, so the flag can still be read
    // after the component is gone.
    return RoutineScheduler::Get().Start(std::move(routine), this, std::shared_ptr<const bool>(life, &life->alive));
}

void Component::StopRoutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }

void Component::StopAllRoutines() { RoutineScheduler::Get().StopAllOf(this); }

void Component::Invoke(const std::string& method, float delay) { StartRoutine(InvokeLater(this, method, delay)); }

void Component::RunAwake() {
    if (awoken) return;
    awoken = true;
    Awake();
}

void Component::RunStart() {
    if (started) return;
    started = true;
    Start();
}

void Component::RefreshEnabledState() {
    if (!owner || !IsAlive()) return;
    if (owner->ownerScene && owner->ownerScene->IsBuilding() && !awoken) return;  // EndBuild will do it
    bool active = owner->activeInHierarchy() && !destroying;
    if (active && !awoken) RunAwake();
    // Evaluated after RunAwake, since Awake may have disabled or destroyed this component.
    bool shouldBeEnabled = active && enabledFlag && awoken && IsAlive() && !destroying;
    if (shouldBeEnabled && !onEnableDone) {
        // Set before the callback, so a refresh nested inside OnEnable does not run it a second
        // time.
        onEnableDone = true;
        ComponentIndex::Get().Enabled(*this);
        OnEnable();
    } else if (!shouldBeEnabled && onEnableDone) {
        onEnableDone = false;
        OnDisable();
    }
}

}  // namespace engine
