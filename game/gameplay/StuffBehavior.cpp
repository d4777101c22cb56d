/*
 * Moves a cargo item's Rigidbody between free, locked and pushed. Awake records the body and the
 * starting parent; the first Connector touch puts the item back under that parent and makes the
 * body kinematic, and SetParent makes it dynamic again. Pushes run as separate coroutines that
 * share the body and a counter.
 */
#include "game/gameplay/StuffBehavior.h"

#include <glm/glm.hpp>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(StuffBehavior) { t.Method("SimulateInertia", &StuffBehavior::SimulateInertia); }

void StuffBehavior::Awake() {
    rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    if (!rigidbody) engine::Log::Error("Cargo '" + gameObject().name + "' has no Rigidbody");
    parent = engine::Ref<engine::Transform>(transform().parent());
    setParent = false;
}

// Leaves the setParent flag alone, so an item that has locked once is not locked again by later
// touches.
void StuffBehavior::SetParent(engine::Transform* newParent) {
    transform().SetParent(newParent, true);
    if (rigidbody) rigidbody->SetIsKinematic(false);
}

void StuffBehavior::OnCollisionEnter(const engine::Collision& collision) {
    if (setParent || !collision.gameObject || !collision.gameObject->CompareTag("Connector")) return;
    transform().SetParent(parent.Get(), true);
    setParent = true;
    lockedByStrap = collision.gameObject->layer == engine::ProjectSettings::Get().NameToLayer("Rope");
    if (rigidbody) {
        // Motion is cleared while the body is still dynamic; only then is it made kinematic.
        rigidbody->SetAngularVelocity(glm::vec3(0));
        rigidbody->SetVelocity(glm::vec3(0));
        rigidbody->SetIsKinematic(true);
    }
}

std::vector<engine::Collider*> StuffBehavior::SolidColliders(engine::GameObject& item) {
    const int catchLayer = engine::ProjectSettings::Get().NameToLayer("StrapCatch");
    std::vector<engine::Collider*> solid = item.GetComponentsInChildren<engine::Collider>();
    std::erase_if(solid, [&](const engine::Collider* c) { return c->gameObject().layer == catchLayer || c->isTrigger(); });
    return solid;
}

void StuffBehavior::SimulateInertia() {
    ++pushesStarted;
    StartRoutine(Push());
}

engine::Routine StuffBehavior::Push() {
    if (!rigidbody) co_return;
    rigidbody->SetConstraints(engine::RigidbodyConstraints::FREEZE_ROTATION_X);
    float force = PUSH_START;
    do {
        // Checked again on each pass, since the body may be gone after the wait for the next
        // physics step.
        if (!rigidbody) co_return;
        rigidbody->AddForce(glm::vec3(0, 0, force), engine::ForceMode::FORCE);
        ++forcesApplied;
        // 0.7 falling by 0.005 gives about 140 pushes; float rounding may shift the count by one.
        force = force - PUSH_FADE;
        co_await engine::WaitForFixedUpdate{};
    } while (force > 0);
}
