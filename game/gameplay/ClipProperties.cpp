/*
 * Records the clip's world pose and its anchor's angles at start, then puts them back either at
 * once or over a run of physics steps. Start has to run first, because the stored values are zero
 * until then. The dragging code calls StopReturn when it picks a clip up and ReturnToRest when it
 * lets one go with no buckle to catch it.
 */
#include "game/gameplay/ClipProperties.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(ClipProperties) { t.Method("ResetTransform", &ClipProperties::ResetTransform); }

void ClipProperties::Start() {
    engine::Transform* strap = transform().parent();
    if (strap && strap->childCount() > 0) {
        anchor = engine::Ref<engine::GameObject>(&strap->GetChild(0)->gameObject());
        defaultAnchorEulerAngle = anchor->transform().eulerAngles();
    } else {
        engine::Log::Error("Clip '" + gameObject().name + "' is not inside a strap: it has no anchor to turn");
    }
    clip = engine::Ref<engine::GameObject>(&gameObject());
    defaultPosition = transform().position();
    defaultEulerAngle = transform().eulerAngles();
}

void ClipProperties::ResetTransform() {
    StopReturn();
    if (clip) {
        clip->transform().SetPosition(defaultPosition);
        clip->transform().SetEulerAngles(defaultEulerAngle);
    }
    if (anchor) anchor->transform().SetEulerAngles(defaultAnchorEulerAngle);
}

void ClipProperties::StopReturn() {
    if (returning) StopRoutine(returnRoutine);
    returning = false;
}

void ClipProperties::ReturnToRest() {
    StopReturn();
    returning = true;
    returnRoutine = StartRoutine(Return());
}

engine::Routine ClipProperties::Return() {
    // The starting pose is read once, so each step blends over the whole path and errors do not
    // build up.
    const glm::vec3 fromPosition = clip ? clip->transform().position() : defaultPosition;
    const glm::quat fromRotation = clip ? clip->transform().rotation() : glm::quat(1, 0, 0, 0);
    const glm::quat fromAnchor = anchor ? anchor->transform().rotation() : glm::quat(1, 0, 0, 0);
    const glm::quat toRotation = engine::EulerToQuat(defaultEulerAngle);
    const glm::quat toAnchor = engine::EulerToQuat(defaultAnchorEulerAngle);
    float t = 0;
    while (t < RETURN_SECONDS) {
        co_await engine::WaitForFixedUpdate{};
        t += engine::Time::fixedDeltaTime;
        const float u = std::min(1.0f, t / RETURN_SECONDS);
        // Fast at first, then slowing: at half the time u is 0.5 and eased is 1 - 0.25 = 0.75.
        const float eased = 1 - (1 - u) * (1 - u);
        if (clip) clip->transform().SetPositionAndRotation(glm::mix(fromPosition, defaultPosition, eased),
                                                           glm::slerp(fromRotation, toRotation, eased));
        if (anchor) anchor->transform().SetRotation(glm::slerp(fromAnchor, toAnchor, eased));
    }
    // Cleared before the reset, since ResetTransform calls StopReturn, which would otherwise stop
    // this routine from within itself.
    returning = false;
    ResetTransform();  // exactly the resting values at the end
}
