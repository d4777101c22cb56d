#include "game/gameplay/CarController.h"

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/StuffBehavior.h"

HAUL_COMPONENT(CarController) {
    t.Field("accelaration", &CarController::accelaration);
    t.Field("accelarationTime", &CarController::accelarationTime);
    t.Field("movingTime", &CarController::movingTime);
    t.Field("resistanceAccelaration", &CarController::resistanceAccelaration);
    t.Field("holdStrappedAtBraking", &CarController::holdStrappedAtBraking);
    t.Method("Move", &CarController::Move);
    t.Method("RemoveStuffsParent", &CarController::RemoveStuffsParent);
}

engine::Transform* CarController::Part(const engine::Transform& car, const char* name) {
    for (int i = 0; i < car.childCount(); ++i)
        if (car.GetChild(i)->gameObject().name == name) return car.GetChild(i);
    return nullptr;
}

namespace {

template <class T>
void Collect(engine::Transform& car, const char* part, std::list<engine::Ref<T>>& into, const char* what) {
    engine::Transform* container = CarController::Part(car, part);
    if (!container) {
        engine::Log::Error("Vehicle '" + car.gameObject().name + "' has no part '" + part + "' (" + what + ")");
        return;
    }
    for (int i = 0; i < container->childCount(); ++i) {
        engine::GameObject& child = container->GetChild(i)->gameObject();
        T* component = child.GetComponent<T>();
        if (!component) {
            engine::Log::Error("Vehicle '" + car.gameObject().name + "': '" + child.name + "' in the " + what +
                               " has no " + what + " component; it is left out");
            continue;
        }
        into.emplace_back(component);
    }
}

}  // namespace

void CarController::Start() {
    accelaration = 100.0f;
    accelarationTime = 2.0f;
    movingTime = 3.5f;
    resistanceAccelaration = 120.0f;
    Collect(transform(), STRAPS_PART, springBones, "straps");
    Collect(transform(), CARGO_PART, stuffs, "cargo");
    removeParent = false;
}

void CarController::Move() {
    move = true;
    // A buckled strap is ratcheted tight before it turns rigid: what it holds through the drive
    // follows from the anchor, the buckle and the load alone.
    std::vector<const engine::Transform*> buckled;
    if (engine::Transform* buckles = Part(transform(), BUCKLES_PART))
        for (int i = 0; i < buckles->childCount(); ++i)
            if (auto* buckle = buckles->GetChild(i)->gameObject().GetComponent<BuckleBehavior>())
                if (buckle->Occupied() && buckle->occupyBuckle) buckled.push_back(buckle->occupyBuckle.Get());
    for (auto& rope : springBones) {
        if (!rope) continue;
        const bool holds = rope->pivot && std::find(buckled.begin(), buckled.end(), &rope->pivot->transform()) != buckled.end();
        if (holds) rope->PullTight();
        rope->SetKinematicSpringBone(&transform());
        if (!holds) rope->HoldNothing();
    }
    for (auto& stuff : stuffs) {
        if (!stuff) continue;
        stuff->SetParent(nullptr);
        if (stuff->rigidbody) stuff->rigidbody->SetIsKinematic(false);
    }
    removeParent = false;
    thisTransform = engine::Ref<engine::Transform>(&transform());
    deltaTime = 0.0f;
    velocity = 0.0001f;
}

void CarController::FixedUpdate() {
    if (!move) return;
    const float h = engine::Time::deltaTime;
    if (deltaTime < accelarationTime) velocity = velocity + accelaration * h;
    if (deltaTime - accelarationTime > movingTime) {
        velocity = velocity - resistanceAccelaration * h;
        if (velocity < 0) move = false;
    }
    if (deltaTime > movingTime + accelarationTime && !removeParent) {
        for (auto& stuff : stuffs) {
            if (!stuff) continue;
            // A vehicle with an open front has nothing ahead of the load: what a strap holds stays
            // held, the rest is let loose and pushed over the front.
            if (holdStrappedAtBraking && stuff->lockedByStrap && stuff->transform().parent()) continue;
            if (stuff->rigidbody) stuff->rigidbody->SetIsKinematic(false);
            // A free body left under the vehicle would be carried by every move of the vehicle on
            // top of its own speed (it keeps the vehicle's speed when it stops riding), and be
            // thrown through the cab. It brakes as a body of its own, against the vehicle.
            if (stuff->transform().parent()) stuff->SetParent(nullptr);
            stuff->SimulateInertia();
        }
    }
    if (thisTransform) thisTransform->SetPosition(thisTransform->position() + glm::vec3(0, 0, velocity * h));
    deltaTime = deltaTime + h;
}

void CarController::RemoveStuffsParent() {
    for (auto& stuff : stuffs)
        if (stuff) stuff->SetParent(nullptr);
    removeParent = true;
    for (auto& rope : springBones)
        if (rope) rope->SetKinematicSpringBone(nullptr);
}
