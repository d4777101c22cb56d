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
    LookDown(false);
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

void CameraFollow::HoldInView(engine::Transform& item, bool fromAbove, int side) {
    held = engine::Ref<engine::Transform>(&item);
    holdFromAbove = fromAbove;
    holdSide = fromAbove ? (side > 0) - (side < 0) : 0;
    LookDown(fromAbove);
}

glm::vec3 CameraFollow::HoldOffset() const {
    if (!holdFromAbove) return holdOffset;
    if (holdSide == 0) return ABOVE_OFFSET;
    return {BESIDE_OFFSET.x * float(holdSide), BESIDE_OFFSET.y, BESIDE_OFFSET.z};
}

// Pitches the camera down steeply (its heading kept; from beside, turned toward the item) or back
// to the way it looked before.
void CameraFollow::LookDown(bool down) {
    if (!down) {
        if (usualRotation) transform().SetRotation(*usualRotation);
        usualRotation.reset();
        return;
    }
    if (!usualRotation) usualRotation = transform().rotation();
    glm::vec3 euler = engine::QuatToEuler(*usualRotation);
    euler.x = ABOVE_PITCH;
    if (holdSide != 0) {
        const glm::vec3 aim{BESIDE_AIM.x * float(holdSide), BESIDE_AIM.y, BESIDE_AIM.z};
        const glm::vec3 look = glm::normalize(aim - HoldOffset());
        euler = {glm::degrees(std::asin(-look.y)), glm::degrees(std::atan2(look.x, look.z)), 0};
    }
    transform().SetRotation(engine::EulerToQuat(euler));
}

void CameraFollow::SnapToHeld() {
    if (held) transform().SetPosition(held->position() + HoldOffset());
}

void CameraFollow::FixedUpdate() {
    engine::Transform* target = held ? held.Get() : (car ? carTransform.Get() : nullptr);
    if (!target) return;
    engine::Transform& self = transform();
    desirePosition = target->position() + (held ? HoldOffset() : offset);
    // Looking down, the camera cuts to the item and stays on it: a thrown item slides on fast, and
    // a lagging camera would leave it at the top of the picture.
    const float t = held ? (holdFromAbove ? 1.0f : HOLD_SMOOTH) : std::clamp(smooth, 0.0f, 1.0f);
    self.SetPosition(self.position() + (desirePosition - self.position()) * t);
}
