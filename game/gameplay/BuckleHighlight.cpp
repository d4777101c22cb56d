#include "game/gameplay/BuckleHighlight.h"

#include <glm/glm.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/DraggingSystem.h"

HAUL_COMPONENT(BuckleHighlight) { t.Field("draggingSystem", &BuckleHighlight::draggingSystem); }

namespace {

// Green for "this one takes it" (the clips themselves are yellow).
const glm::vec3 GLOW{0.2f, 0.9f, 0.45f};

}  // namespace

// After the dragging system's Update: a drop in this frame has already happened, and a move has
// found the buckle under the clip.
void BuckleHighlight::LateUpdate() {
    BuckleBehavior* target = Catching();
    if (target == lit.Get()) return;
    PutOut();
    if (target) Light(*target);
}

void BuckleHighlight::OnDisable() { PutOut(); }

BuckleBehavior* BuckleHighlight::Catching() const {
    const DraggingSystem* dragging = draggingSystem.Get();
    if (!dragging || !dragging->canDrag) return nullptr;
    if (!engine::Input::GetMouseButton(0)) return nullptr;
    return dragging->BuckleUnderHeldClip();
}

void BuckleHighlight::Light(BuckleBehavior& buckle) {
    lit = engine::Ref<BuckleBehavior>(&buckle);
    for (engine::MeshRenderer* renderer : buckle.gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
        Part part{engine::Ref<engine::MeshRenderer>(renderer), renderer->material, nullptr};
        part.glowing = part.own ? std::make_shared<engine::Material>(*part.own) : engine::Material::Create(glm::vec4(1));
        glm::vec4& color = part.glowing->color;
        color = glm::vec4(glm::mix(glm::vec3(color), GLOW, GLOW_MIX), color.a);
        part.glowing->emission = GLOW * 0.6f;
        renderer->SetMaterial(part.glowing);
        parts.push_back(std::move(part));
    }
}

void BuckleHighlight::PutOut() {
    for (Part& part : parts)
        // A renderer given another material meanwhile keeps it.
        if (part.renderer && part.renderer->material == part.glowing) part.renderer->SetMaterial(part.own);
    parts.clear();
    lit = nullptr;
}
