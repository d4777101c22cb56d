#include "game/gameplay/DraggingSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ProjectSettings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/TouchTargets.h"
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

// Where the clip goes when the pointer ray misses the drag surface: the point of the surface
// nearest to where the ray crosses its plane. The clip then slides along the surface's edge (over
// the load) instead of waiting at one side and jumping across in one step.
bool NearestOnDragSurface(const engine::Ray& ray, glm::vec3& out) {
    const int layer = engine::LayerMask::NameToLayer("RaycastCollider");
    float best = 0;
    bool found = false;
    for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
        if (c->gameObject().layer != layer || !c->enabled()) continue;
        glm::vec3 lo, hi;
        c->GetBounds(lo, hi);
        const float z = (lo.z + hi.z) * 0.5f;
        if (std::fabs(ray.direction.z) < 1e-6f) continue;
        const float along = (z - ray.origin.z) / ray.direction.z;
        if (along < 0 || along > DraggingSystem::RAY_DISTANCE) continue;
        const glm::vec3 crossing = ray.origin + ray.direction * along;
        const glm::vec3 nearest(std::clamp(crossing.x, lo.x, hi.x), std::clamp(crossing.y, lo.y, hi.y), z);
        const float d = glm::distance(crossing, nearest);
        if (!found || d < best) {
            best = d;
            out = nearest;
            found = true;
        }
    }
    return found;
}

// The T whose hit area holds `pointer`, among the enabled colliders on `layer` whose object carries
// a T (each one's drawn rectangle grown to a fingertip; the nearer centre where two meet).
template <class T>
T* PickOnLayer(const char* layer, glm::vec2 pointer, const engine::Camera& camera) {
    const int layerIndex = engine::LayerMask::NameToLayer(layer);
    const float minSide = TouchTargets::MinSidePixels(engine::Screen::width, engine::Screen::height);
    std::vector<T*> owners;
    std::vector<TouchTargets::Target> targets;
    for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
        if (c->gameObject().layer != layerIndex || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        T* owner = c->gameObject().template GetComponent<T>();
        TouchTargets::Target drawn;
        if (!owner || !TouchTargets::OnScreen(*c, camera, drawn)) continue;
        owners.push_back(owner);
        targets.push_back(TouchTargets::Grown(drawn.centre, drawn.halfSize, minSide));
    }
    const int picked = TouchTargets::Pick(targets, pointer);
    return picked < 0 ? nullptr : owners[size_t(picked)];
}

SpringBoneSpawner* RopeOf(const ClipProperties& clip) {
    engine::Transform* strap = clip.transform().parent();
    return strap ? strap->gameObject().GetComponent<SpringBoneSpawner>() : nullptr;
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

    const glm::vec2 pointer = engine::Input::mousePosition();
    engine::Ray ray = MainCamera->ScreenPointToRay(pointer);

    if (engine::Input::GetMouseButtonDown(0) && !engine::UI::IsPointerOverControl())
        if (PickUp(pointer)) return;  // the clip moves from the next frame on

    if (engine::Input::GetMouseButton(0) && draggingClip) MoveHeld(ray, pointer);
    else if (engine::Input::GetMouseButtonUp(0) && draggingClip) Drop(pointer);
}

ClipProperties* DraggingSystem::ClipAt(glm::vec2 pointer, const engine::Camera& camera) {
    return PickOnLayer<ClipProperties>("Clip", pointer, camera);
}

BuckleBehavior* DraggingSystem::BuckleAt(glm::vec2 pointer, const engine::Camera& camera) {
    return PickOnLayer<BuckleBehavior>("Buckle", pointer, camera);
}

BuckleBehavior* DraggingSystem::CatchingBuckle(glm::vec2 pointer, const engine::Camera& camera) {
    BuckleBehavior* buckle = BuckleAt(pointer, camera);
    return buckle && !buckle->Occupied() ? buckle : nullptr;
}

bool DraggingSystem::PickUp(glm::vec2 pointer) {
    auto* props = ClipAt(pointer, *MainCamera);
    if (!props || !props->anchor) return false;  // not a clip as the scene requires it
    props->StopReturn();  // caught again on its way back
    currentClip = engine::Ref<ClipProperties>(props);
    underHeld = nullptr;
    initPoint = props->anchor->transform().position();
    draggingClip = true;
    // A strap does not stretch: the clip keeps within its rope's length of the anchor, or the
    // chain pulled taut over the load cuts into the guides and slips off them.
    heldReach = 0;
    heldLength = 0;
    if (auto* rope = RopeOf(*props)) {
        heldReach = rope->Reach();
        heldLength = rope->ChainLength() + ROPE_GIVE;
    }
    AndroidManager::ClipGrabbed();
    if (!playing) {
        if (gameController) gameController->Playing();
        playing = true;
    }
    return true;
}

void DraggingSystem::MoveHeld(const engine::Ray& ray, glm::vec2 pointer) {
    engine::RaycastHit hit;
    glm::vec3 p;
    const bool onSurface = CastOnLayer(ray, "RaycastCollider", hit);
    underHeld = engine::Ref<BuckleBehavior>(CatchingBuckle(pointer, *MainCamera));  // before anything moves
    if (onSurface)
        p = hit.point;
    else if (!NearestOnDragSurface(ray, p))
        return;  // no drag surface at all: the clip stays where it was last put
    if (heldReach > 0) {
        glm::vec2 out = glm::vec2(p) - glm::vec2(initPoint);
        if (glm::length(out) > heldReach) {
            glm::vec2 kept = glm::vec2(initPoint) + glm::normalize(out) * heldReach;
            p.x = kept.x;
            p.y = kept.y;
        }
    }
    // Nor does it stretch over the load: along the way from where the clip is towards the pointer
    // it goes as far as the rope, laid taut over the guides, reaches.
    SpringBoneSpawner* rope = RopeOf(*currentClip);
    const glm::vec3 now = currentClip->clip->transform().position();
    if (rope && heldLength > 0 && rope->TautLengthWithClipAt(p) > heldLength &&
        rope->TautLengthWithClipAt(now) <= heldLength) {
        float ok = 0, too = 1;
        for (int i = 0; i < 12; ++i) {
            const float mid = (ok + too) * 0.5f;
            (rope->TautLengthWithClipAt(glm::mix(now, p, mid)) <= heldLength ? ok : too) = mid;
        }
        p = glm::mix(now, p, ok);
    }
    float theta = AngleFromUp(p - initPoint);
    currentClip->clip->transform().SetPosition(p);
    currentClip->anchor->transform().SetEulerAngles({0, 0, theta - 180});
    currentClip->clip->transform().SetEulerAngles({0, 0, theta + 90});
    if (rope) rope->Carry();  // its rope is laid to the clip at the end of the frame
}

void DraggingSystem::Drop(glm::vec2 pointer) {
    BuckleBehavior* buckle = CatchingBuckle(pointer, *MainCamera);
    if (!buckle) {
        draggingClip = false;
        currentClip->ReturnToRest();
        AndroidManager::ClipSentBack();
        return;
    }
    engine::Transform& b = buckle->transform();
    engine::Transform& clip = currentClip->clip->transform();
    clip.SetPosition(b.position() + b.right());
    clip.SetEulerAngles({0, 0, b.eulerAngles().z + 180});
    draggingClip = false;
    buckle->Occupy(clip);
    // The ratchet pulls the strap tight over the load at once, wherever the drag left its rope.
    if (auto* rope = RopeOf(*currentClip)) rope->PullTight();
    AndroidManager::ClipSnapped();
}
