#include "game/gameplay/CameraFollow.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(CameraFollow) {
    t.Field("offset", &CameraFollow::offset);
    t.Field("smooth", &CameraFollow::smooth);
    t.Method("ResetCam", &CameraFollow::ResetCam);
    t.Method("StopChasing", &CameraFollow::StopChasing);
}

void CameraFollow::Start() { thisTransform = engine::Ref<engine::Transform>(&transform()); }

void CameraFollow::ResetCam() {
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

void CameraFollow::StopChasing() { car = nullptr; }

void CameraFollow::FixedUpdate() {
    if (!car || !carTransform) return;
    engine::Transform& self = transform();
    desirePosition = carTransform->position() + offset;
    const float t = std::clamp(smooth, 0.0f, 1.0f);
    self.SetPosition(self.position() + (desirePosition - self.position()) * t);
}
