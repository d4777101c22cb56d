#include "game/gameplay/ClipProperties.h"

#include "engine/app/Log.h"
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
    if (clip) {
        clip->transform().SetPosition(defaultPosition);
        clip->transform().SetEulerAngles(defaultEulerAngle);
    }
    if (anchor) anchor->transform().SetEulerAngles(defaultAnchorEulerAngle);
}
