#pragma once
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

// On every cargo item (tagged "Stuff"): locks onto the vehicle at its first touch of a "Connector",
// and is pushed forward with a fading force on each of the vehicle's braking steps.
class StuffBehavior : public engine::Component {
public:
    // The push: starts at PUSH_START and falls by PUSH_FADE each physics step while above 0.
    static constexpr float PUSH_START = 0.7f;
    static constexpr float PUSH_FADE = 0.005f;

    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Transform> parent;  // the cargo container it was created in
    bool setParent = false;                 // locked by a "Connector" touch; once per level
    bool lockedByStrap = false;             // and that "Connector" was a strap's rope

    // Diagnostics: push routines started and pushes applied since creation.
    int pushesStarted = 0;
    int forcesApplied = 0;

    // Child of `newParent` (top level for none), keeping the world placement; then a free body.
    void SetParent(engine::Transform* newParent);
    // The colliders that make up the shape of cargo item `item` (its own and its children's: a
    // drum's cylinder, a bundle's pipes), without its strap catch, which reaches above and round it.
    static std::vector<engine::Collider*> SolidColliders(engine::GameObject& item);

    // Starts one more push routine (they run side by side and their forces add up).
    void SimulateInertia();

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine Push();
};
