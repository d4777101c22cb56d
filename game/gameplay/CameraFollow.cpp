#include "game/gameplay/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(CameraFollow) {
    t.Field("offset", &CameraFollow::offset);
    t.Field("smooth", &CameraFollow::smooth);
    t.Field("holdOffset", &CameraFollow::holdOffset);
    t.Method("ResetCam", &CameraFollow::ResetCam);
    t.Method("StopChasing", &CameraFollow::StopChasing);
}

void CameraFollow::Start() {
    thisTransform = engine::Ref<engine::Transform>(&transform());
    if (auto* camera = GetComponent<engine::Camera>()) layoutFieldOfView = camera->fieldOfView;
    FitScreen();
}

float CameraFollow::FitFieldOfView(float layoutDegrees, float aspect) {
    if (!(aspect > 0) || aspect >= LAYOUT_ASPECT) return layoutDegrees;
    // The extra height buys a little more width too, for the thumb's margin at the sides: up to
    // TALL_EXTRA_WIDTH more at 9:21.
    const float taller = std::clamp((LAYOUT_ASPECT / aspect - 1.0f) / (21.0f / 16.0f - 1.0f), 0.0f, 1.0f);
    const float halfWidth = std::tan(glm::radians(layoutDegrees) * 0.5f) * LAYOUT_ASPECT * (1.0f + TALL_EXTRA_WIDTH * taller);
    return glm::degrees(2.0f * std::atan(halfWidth / aspect));
}

void CameraFollow::FitScreen() {
    auto* camera = GetComponent<engine::Camera>();
    if (!camera || layoutFieldOfView <= 0) return;
    camera->fieldOfView = FitFieldOfView(layoutFieldOfView, camera->aspect());
}

void CameraFollow::LateUpdate() { FitScreen(); }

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
    engine::Transform* target = held ? held.Get() : (car ? carTransform.Get() : nullptr);
    if (!target) return;
    engine::Transform& self = transform();
    desirePosition = target->position() + (held ? holdOffset : offset);
    const float t = held ? HOLD_SMOOTH : std::clamp(smooth, 0.0f, 1.0f);
    self.SetPosition(self.position() + (desirePosition - self.position()) * t);
}
