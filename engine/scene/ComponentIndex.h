#pragma once
#include <compare>
#include <cstdint>
#include <vector>

#include "engine/scene/Ref.h"

namespace engine {

class Component;
class GameObject;

// The components the frame calls, kept up to date as components are enabled, disabled, moved to
// another scene or destroyed, so that a frame costs what the live components do and not what the
// scenes hold. One list per per-frame callback, each in scene order (scenes in load order with the
// keep-alive scene last, objects in the order their scene got them, components in the order their
// object got them), and the components waiting for Start.
//
// A component whose class leaves a per-frame callback as the engine's no-op leaves that list after
// its first call and never comes back to it: idle components cost nothing per frame.
class ComponentIndex {
public:
    enum Callback { FIXED_UPDATE, UPDATE, LATE_UPDATE, CALLBACK_COUNT };

    static ComponentIndex& Get();

    // Place of a component in scene order.
    struct Order {
        uint64_t scene = 0, object = 0, component = 0;
        auto operator<=>(const Order&) const = default;
    };
    static Order OrderOf(const Component& component);
    // Order numbers for scenes (keep-alive: KEEP_ALIVE_SCENE) and for objects as a scene gets them.
    static constexpr uint64_t KEEP_ALIVE_SCENE = UINT64_MAX;
    static uint64_t NextSceneOrder();
    static uint64_t NextObjectOrder();

    // The component's OnEnable is about to run.
    void Enabled(Component& component);
    // An object is about to change scenes (Unlist) and has changed (Relist): its place in scene order moved.
    void Unlist(GameObject& object);
    void Relist(GameObject& object);
    // The component is being freed.
    void Forget(Component& component);

    // Snapshot of the components that get `callback` now, in scene order: those whose object is
    // active and not being destroyed, themselves not being destroyed, with OnEnable done. Safe
    // against components added, disabled or destroyed while the snapshot is walked.
    std::vector<Ref<Component>> Live(Callback callback);
    // The components enabled since the last call that have not started yet, in scene order, as Live
    // would list them. Components enabled while the batch runs wait for the next batch.
    std::vector<Ref<Component>> TakeStartBatch();
    bool HasStartsWaiting() const { return !startQueue.empty(); }

    // Drops everything (Engine::Reset, after every scene was destroyed).
    void Clear();

private:
    struct Entry {
        Order order;
        Component* component;
    };
    void Insert(Callback callback, Component& component);
    std::vector<Entry> lists[CALLBACK_COUNT];
    std::vector<Ref<Component>> startQueue;
};

}  // namespace engine
