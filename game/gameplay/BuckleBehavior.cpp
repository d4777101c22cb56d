/*
 * Records the clip that sits in a buckle. Leaving clears only the flag and keeps the reference to
 * the last clip, so readers must check the flag first.
 */
#include "game/gameplay/BuckleBehavior.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/SnapPop.h"
#include "game/presentation/AudioController.h"

HAUL_COMPONENT(BuckleBehavior) {}

void BuckleBehavior::Occupy(engine::Transform& clip) {
    occupyBuckle = engine::Ref<engine::Transform>(&clip);
    occupied = true;
    if (AudioController* audio = AudioController::Instance()) audio->Play("BuckleUp");
    SnapPop::Play(gameObject());
    SnapPop::Play(clip.gameObject(), true);
}

void BuckleBehavior::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Clip")) return;
    // Another clip passing through the trigger must not free this buckle.
    if (occupyBuckle == &other.transform()) occupied = false;
}
