#include "game/gameplay/SpringBoneSpawner.h"

#include <cstdio>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

HAUL_COMPONENT(SpringBoneSpawner) {
    t.Field("ropeOffset", &SpringBoneSpawner::ropeOffset);
    t.Field("connector", &SpringBoneSpawner::connector);
    // A negative length loads and builds no rope (said at Awake); a huge one is refused with the file.
    t.Field("length", &SpringBoneSpawner::length, -SpringBoneSpawner::MAX_LENGTH, SpringBoneSpawner::MAX_LENGTH);
}

namespace {

engine::Rigidbody* BodyOf(const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<engine::Rigidbody>() : nullptr;
}

void Connect(engine::GameObject& from, engine::Rigidbody* to) {
    if (auto* joint = from.GetComponent<engine::CharacterJoint>())
        joint->SetConnectedBody(to);
    else
        engine::Log::Error("Rope part '" + from.name + "' has no CharacterJoint to connect");
}

}  // namespace

void SpringBoneSpawner::Awake() {
    ropeOffset = 1.0f;
    engine::Transform& strap = transform();
    if (strap.childCount() < 2) {
        engine::Log::Error("Strap '" + gameObject().name + "' needs an anchor (child 0) and a pivot (child 1)");
        return;
    }
    if (length < 0) {
        engine::Log::Error("Strap '" + gameObject().name + "': length " + std::to_string(length) +
                           " is below 0; no rope is built");
        return;
    }
    if (!connector) {
        engine::Log::Error("Strap '" + gameObject().name + "' has no connector template; no rope is built");
        return;
    }
    anchor = engine::Ref<engine::GameObject>(&strap.GetChild(0)->gameObject());
    pivot = engine::Ref<engine::GameObject>(&strap.GetChild(1)->gameObject());

    bones.assign(static_cast<size_t>(length) + 2, nullptr);
    pos.assign(static_cast<size_t>(length + 2) / 2, glm::vec3(0));

    const glm::vec3 spawnAt = strap.position() + glm::vec3(BONE_SPAWN_OFFSET, 0, 0);
    engine::GameObject* previous = anchor.Get();
    for (int i = 0; i <= length; ++i) {
        engine::GameObject* bone = engine::Instantiate(connector, spawnAt, glm::quat(1, 0, 0, 0));
        if (!bone) {
            engine::Log::Error("Strap '" + gameObject().name + "': the connector template could not be instanced");
            return;
        }
        Connect(*bone, previous->GetComponent<engine::Rigidbody>());
        bones[static_cast<size_t>(i) + 1] = engine::Ref<engine::GameObject>(bone);
        if (i % 2 == 1) pos[static_cast<size_t>(i / 2)] = bone->transform().position();
        if (i == length) {
            Connect(*pivot, bone->GetComponent<engine::Rigidbody>());
            pos[static_cast<size_t>(i / 2)] = pivot->transform().position();
        }
        previous = bone;
    }
    bones[0] = anchor;
    pos[0] = anchor->transform().position();
}

void SpringBoneSpawner::FixedUpdate() { RefreshPoints(); }

void SpringBoneSpawner::RefreshPoints() {
    if (pos.empty() || bones.size() != static_cast<size_t>(length) + 2) return;
    const glm::vec3 shift = glm::vec3(0, 0, -1) * ropeOffset;
    const size_t c = pos.size();
    for (size_t k = 0; k < c; ++k)
        if (bones[2 * k]) pos[k] = bones[2 * k]->transform().position() + shift;
    if (bones.back()) pos[c - 1] = bones.back()->transform().position() + shift;
}

void SpringBoneSpawner::SetKinematicSpringBone(engine::Transform* parent) {
    if (parent) {
        TraceShape();
        for (auto& bone : bones) {
            if (!bone) continue;
            if (auto* body = BodyOf(bone)) body->SetIsKinematic(true);
            bone->transform().SetParent(parent, true);
        }
    } else {
        for (size_t i = 1; i < bones.size(); ++i) {
            if (!bones[i]) continue;
            if (auto* body = BodyOf(bones[i])) {
                body->SetIsKinematic(false);
                // The template holds bones in the strap plane while the player drags; a freed rope
                // must follow its anchor on the driving vehicle, so that hold goes.
                body->SetConstraints(engine::RigidbodyConstraints::NONE);
            }
            bones[i]->transform().SetParent(nullptr, true);
        }
    }
}

float SpringBoneSpawner::Reach() const {
    float reach = 0;
    auto link = [&](const engine::Ref<engine::GameObject>& go) {
        if (!go) return;
        if (auto* joint = go->GetComponent<engine::CharacterJoint>())
            reach += glm::length(glm::vec2(joint->anchor())) + glm::length(glm::vec2(joint->connectedAnchor()));
    };
    for (size_t i = 1; i < bones.size(); ++i) link(bones[i]);
    link(pivot);
    return reach;
}

void SpringBoneSpawner::TraceShape() const {
    if (!engine::Trace::Enabled()) return;
    // Where the rope lies when it turns rigid: what the drive will hold the load with.
    std::string points = "[";
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!bones[i]) continue;
        glm::vec3 p = bones[i]->transform().position();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s[%.3f,%.3f,%.3f]", points.size() > 1 ? "," : "", p.x, p.y, p.z);
        points += buf;
    }
    points += "]";
    engine::Trace::Emit("rope", {{"strap", gameObject().name}, {"bones", engine::RawJson{points}}});
}

void SpringBoneSpawner::OnDestroy() {
    for (auto& bone : bones) engine::Object::Destroy(bone);
}
