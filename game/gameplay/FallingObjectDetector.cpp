/*
 * Start takes the vehicle from the parent object, and the first "Stuff" item to enter the trigger
 * makes it release its load before GroundBehavior is told; without a vehicle the ground still
 * hears of it.
 */
#include "game/gameplay/FallingObjectDetector.h"

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/GroundBehavior.h"

HAUL_COMPONENT(FallingObjectDetector) {}

void FallingObjectDetector::Start() {
    engine::Transform* parent = transform().parent();
    carController = engine::Ref<CarController>(parent ? parent->gameObject().GetComponent<CarController>() : nullptr);
    if (!carController)
        engine::Log::Error("Fall detector '" + gameObject().name + "' is not a direct child of a vehicle");
    falloutStuff = false;
}

void FallingObjectDetector::OnTriggerEnter(engine::Collider& other) {
    // An item of several colliders (a bundle of pipes) is its body's object.
    engine::Rigidbody* body = other.attachedRigidbody();
    engine::GameObject& item = body ? body->gameObject() : other.gameObject();
    // Anything not tagged "Stuff" returns before the flag is set, so it does not use up the single
    // firing.
    if (falloutStuff || !item.CompareTag("Stuff")) return;
    // Also sets removeParent, which ends the push CarController::FixedUpdate gives the cargo on
    // each braking step.
    if (carController) carController->RemoveStuffsParent();
    falloutStuff = true;
    if (auto* ground = engine::FindObjectOfType<GroundBehavior>()) ground->LeftTheVehicle(item);
}
