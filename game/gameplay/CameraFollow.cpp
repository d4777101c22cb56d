/*
 * Moves the camera part of the way towards its target on each physics step. A held item takes
 * precedence over the vehicle; ResetCam drops the hold and looks for a vehicle if there is none,
 * and StopChasing clears both, which leaves nothing to follow.
 */
#include "game/gameplay/CameraFollow.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(CameraFollow) {
    t.Field("offset", &CameraFollow::offset);
    t.Field("smooth", &CameraFollow::smooth);
    t.Field("holdOffset", &CameraFollow::holdOffset);
    t.Method("ResetCam", &CameraFollow::ResetCam);
    t.Method("StopChasing", &CameraFollow::StopChasing);
}

void CameraFollow::Start() { thisTransform = engine::Ref<engine::Transform>(&transform()); }

void CameraFollow::ResetCam() {
    held = nullptr;  // a new level: whatever fell in the last one is gone
    if (car) return;
    engine::GameObject* found = engine::GameObject::FindWithTag("Car");
    if (!found) {
        engine::Log::Warning("CameraFollow: no object tagged \"Car\" to follow");
        return;
    }
    car = engine::Ref<engine::GameObject>(found);
    carTransform = engine::Ref<engine::Transform>(&found->transform());
    transform().SetPosition(carTransform->position() + offset);
}

void CameraFollow::StopChasing() {
    car = nullptr;
    held = nullptr;
}

void CameraFollow::HoldInView(engine::Transform& item) { held = engine::Ref<engine::Transform>(&item); }

void CameraFollow::FixedUpdate() {
    // The car reference decides here, because StopChasing leaves carTransform set.
    engine::Transform* target = held ? held.Get() : (car ? carTransform.Get() : nullptr);
    if (!target) return;
    engine::Transform& self = transform();
    desirePosition = target->position() + (held ? holdOffset : offset);
    // A fraction above 1 would overshoot the target and one below 0 would back away from it.
    const float t = held ? HOLD_SMOOTH : std::clamp(smooth, 0.0f, 1.0f);
    // With a fraction of 0.2 and 10 units to go, one step covers 2 and the next 1.6.
    self.SetPosition(self.position() + (desirePosition - self.position()) * t);
}
