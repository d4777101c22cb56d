#include "game/gameplay/DraggingSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/ProjectSettings.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"
#include "game/presentation/AndroidManager.h"

HAUL_COMPONENT(DraggingSystem) {
    t.Field("gameController", &DraggingSystem::gameController);
    t.Method("CanDrag", &DraggingSystem::CanDrag);
    t.Method("ResetAll", &DraggingSystem::ResetAll);
}

namespace {

bool CastOnLayer(const engine::Ray& ray, const char* layer, engine::RaycastHit& hit) {
    return engine::Physics::Raycast(ray, hit, DraggingSystem::RAY_DISTANCE, engine::LayerMask::GetMask({layer}));
}

}  // namespace

void DraggingSystem::CanDrag(bool can) {
    canDrag = can;
    if (!can) playing = false;
    if (can) {
        // A hold left over from before (dragging was switched off mid-drag) must not carry into
        // this round: its clip may be gone with the level it belonged to.
        draggingClip = false;
        currentClip = nullptr;
    }
}

void DraggingSystem::ResetAll() {
    clips.clear();
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Clip")) clips.emplace_back(go);
    for (auto& go : clips)
        if (go)
            if (auto* props = go->GetComponent<ClipProperties>()) props->ResetTransform();
}

float DraggingSystem::AngleFromUp(const glm::vec3& v) {
    const glm::vec3 up(0, 1, 0);
    float lengths = glm::length(v);  // |up| is 1
    if (lengths < 1e-15f) return 0;
    float cosine = std::clamp(glm::dot(up, v) / lengths, -1.0f, 1.0f);
    float unsignedAngle = glm::degrees(std::acos(cosine));
    float sign = glm::cross(up, v).z < 0 ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

void DraggingSystem::Start() { MainCamera = engine::Ref<engine::Camera>(engine::Camera::main()); }

void DraggingSystem::Update() {
    if (!canDrag) return;
    if (!MainCamera) MainCamera = engine::Ref<engine::Camera>(engine::Camera::main());
    if (!MainCamera) return;

    // A held clip that has been destroyed (its level unloaded) is dropped, not touched.
    if (draggingClip && (!currentClip || !currentClip->clip || !currentClip->anchor)) {
        draggingClip = false;
        currentClip = nullptr;
    }

    engine::Ray ray = MainCamera->ScreenPointToRay(engine::Input::mousePosition());

    if (engine::Input::GetMouseButtonDown(0) && !engine::UI::IsPointerOverControl())
        if (PickUp(ray)) return;  // the clip moves from the next frame on

    if (engine::Input::GetMouseButton(0) && draggingClip)
        MoveHeld(ray);
    else if (engine::Input::GetMouseButtonUp(0) && draggingClip)
        Drop(ray);
}

bool DraggingSystem::PickUp(const engine::Ray& ray) {
    engine::RaycastHit hit;
    if (!CastOnLayer(ray, "Clip", hit)) return false;
    auto* props = hit.gameObject() ? hit.gameObject()->GetComponent<ClipProperties>() : nullptr;
    if (!props || !props->anchor) return false;  // not a clip as the scene requires it
    currentClip = engine::Ref<ClipProperties>(props);
    initPoint = props->anchor->transform().position();
    draggingClip = true;
    AndroidManager::ClipGrabbed();
    if (!playing) {
        if (gameController) gameController->Playing();
        playing = true;
    }
    return true;
}

void DraggingSystem::MoveHeld(const engine::Ray& ray) {
    engine::RaycastHit hit;
    // Off the drag surface the clip stays where it was last put.
    if (!CastOnLayer(ray, "RaycastCollider", hit)) return;
    glm::vec3 p = hit.point;
    float theta = AngleFromUp(p - initPoint);
    currentClip->clip->transform().SetPosition(p);
    currentClip->anchor->transform().SetEulerAngles({0, 0, theta - 180});
    currentClip->clip->transform().SetEulerAngles({0, 0, theta + 90});
}

void DraggingSystem::Drop(const engine::Ray& ray) {
    engine::RaycastHit hit;
    BuckleBehavior* buckle = nullptr;
    if (CastOnLayer(ray, "Buckle", hit) && hit.gameObject()) buckle = hit.gameObject()->GetComponent<BuckleBehavior>();
    if (!buckle || buckle->Occupied()) {
        draggingClip = false;
        currentClip->ResetTransform();
        AndroidManager::ClipSentBack();
        return;
    }
    engine::Transform& b = buckle->transform();
    engine::Transform& clip = currentClip->clip->transform();
    clip.SetPosition(b.position() + b.right());
    clip.SetEulerAngles({0, 0, b.eulerAngles().z + 180});
    draggingClip = false;
    buckle->Occupy(clip);
    AndroidManager::ClipSnapped();
}
