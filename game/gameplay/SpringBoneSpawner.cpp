#include "game/gameplay/SpringBoneSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/data/Template.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneQueries.h"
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

float BoneRadius(const engine::Ref<engine::GameObject>& bone) {
    if (!bone) return 0;
    auto* sphere = bone->GetComponent<engine::SphereCollider>();
    if (!sphere) return 0;
    glm::vec3 scale = glm::abs(bone->transform().lossyScale());
    return sphere->radius() * std::max({scale.x, scale.y, scale.z});
}

const engine::Transform* RootOf(const engine::Transform* t) {
    while (t && t->parent()) t = t->parent();
    return t;
}

// Upper convex hull of points sorted by x (the path a taut line takes over them), from the
// first point to the last.
std::vector<glm::vec2> UpperHull(std::vector<glm::vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    std::vector<glm::vec2> hull;
    for (const glm::vec2& p : pts) {
        while (hull.size() >= 2) {
            const glm::vec2 a = hull[hull.size() - 2], b = hull.back();
            if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) break;  // b stays above a-p
            hull.pop_back();
        }
        hull.push_back(p);
    }
    return hull;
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
    // Laid out as the hanging rope it is instead of bursting out of one point: at rest from the start.
    Hang();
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

std::vector<glm::vec3> SpringBoneSpawner::DrawnPoints() const {
    std::vector<glm::vec3> out = pos;
    if (out.empty() || bones.size() != static_cast<size_t>(length) + 2) return out;
    const glm::vec3 shift = glm::vec3(0, 0, -1) * ropeOffset;
    for (size_t k = 0; k < out.size(); ++k)
        if (bones[2 * k]) out[k] = bones[2 * k]->transform().position() + shift;
    glm::vec3 from, to;
    if (Ends(from, to))
        out.back() = to + shift;
    else if (bones.back())
        out.back() = bones.back()->transform().position() + shift;
    return out;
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

bool SpringBoneSpawner::Ends(glm::vec3& from, glm::vec3& to) const {
    if (!anchor || !pivot || bones.size() < 2) return false;
    const auto* first = bones[1] ? bones[1]->GetComponent<engine::CharacterJoint>() : nullptr;
    const auto* last = pivot->GetComponent<engine::CharacterJoint>();
    from = anchor->transform().TransformPoint(first ? first->connectedAnchor() : glm::vec3(0));
    to = pivot->transform().TransformPoint(last ? last->anchor() : glm::vec3(0));
    to.z = from.z;  // the clip's joint reaches back into the strap's plane
    return true;
}

std::vector<glm::vec3> SpringBoneSpawner::TautPath() const {
    glm::vec3 from, to;
    if (!Ends(from, to)) return {};
    return TautPathBetween(from, to);
}

float SpringBoneSpawner::TautLengthWithClipAt(const glm::vec3& clipAt) const {
    glm::vec3 from, to;
    if (!Ends(from, to)) return 0;
    to += glm::vec3(glm::vec2(clipAt - pivot->transform().position()), 0);
    const std::vector<glm::vec3> path = TautPathBetween(from, to);
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
}

float SpringBoneSpawner::ChainLength() const {
    if (!pivot || bones.size() < 2) return 0;
    const auto* first = bones[1] ? bones[1]->GetComponent<engine::CharacterJoint>() : nullptr;
    const auto* last = pivot->GetComponent<engine::CharacterJoint>();
    return Reach() - (first ? glm::length(glm::vec2(first->connectedAnchor())) : 0.0f) -
           (last ? glm::length(glm::vec2(last->anchor())) : 0.0f);
}

std::vector<glm::vec3> SpringBoneSpawner::TautPathBetween(const glm::vec3& from, const glm::vec3& to) const {
    const float z = from.z;
    const float r = BoneRadius(bones[1]);
    const float lo = std::min(from.x, to.x), hi = std::max(from.x, to.x);

    std::vector<glm::vec2> pts{glm::vec2(from), glm::vec2(to)};
    const int guideLayer = engine::LayerMask::NameToLayer("StrapGuide");
    const engine::Transform* vehicle = RootOf(&transform());
    for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
        if (c->gameObject().layer != guideLayer || !c->enabled()) continue;
        if (RootOf(&c->transform()) != vehicle) continue;
        glm::vec3 gLo, gHi;
        c->GetBounds(gLo, gHi);
        if (z < gLo.z || z > gHi.z) continue;  // not in this strap's plane
        for (float x : {gLo.x - r, gHi.x + r})
            if (lo < x && x < hi) pts.emplace_back(x, gHi.y + r);
    }
    std::vector<glm::vec2> hull = UpperHull(std::move(pts));
    if (glm::distance(hull.front(), glm::vec2(from)) > glm::distance(hull.back(), glm::vec2(from)))
        std::reverse(hull.begin(), hull.end());
    std::vector<glm::vec3> path;
    for (const glm::vec2& p : hull) path.emplace_back(p, z);
    path.front() = from;
    path.back() = to;
    return path;
}

void SpringBoneSpawner::LayBones(const std::function<glm::vec3(float)>& at, float length) {
    // Bone k of n spans the k-th n-th of the rope: its centre on the curve, its joints (its local
    // x axis) along the chord between its two ends; at rest.
    const size_t n = bones.size() - 1;
    const float link = length / static_cast<float>(n);
    for (size_t k = 1; k <= n; ++k) {
        if (!bones[k]) continue;
        const float s = link * (static_cast<float>(k) - 0.5f);
        const glm::vec3 chord = at(s + link * 0.5f) - at(s - link * 0.5f);
        const glm::quat along = glm::angleAxis(std::atan2(chord.y, chord.x), glm::vec3(0, 0, 1));
        bones[k]->transform().SetPositionAndRotation(at(s), along);
        if (auto* body = BodyOf(bones[k])) {
            body->SetVelocity(glm::vec3(0));
            body->SetAngularVelocity(glm::vec3(0));
        }
    }
    RefreshPoints();
}

void SpringBoneSpawner::PullTight() {
    const std::vector<glm::vec3> path = TautPath();
    if (path.size() < 2) return;
    std::vector<float> at{0};  // arc length at each corner of the path
    for (size_t i = 1; i < path.size(); ++i) at.push_back(at.back() + glm::distance(path[i - 1], path[i]));
    LayBones(
        [&](float s) {
            s = std::clamp(s, 0.0f, at.back());
            size_t i = 1;
            while (i + 1 < path.size() && at[i] < s) ++i;
            const float span = at[i] - at[i - 1];
            return span > 1e-6f ? glm::mix(path[i - 1], path[i], (s - at[i - 1]) / span) : path[i];
        },
        at.back());
}

void SpringBoneSpawner::Hang() {
    glm::vec3 from, to;
    if (!Ends(from, to)) return;
    // The curve is worked out from its left end; the bones are laid from the anchor's end.
    const bool flip = from.x > to.x;
    if (flip) std::swap(from, to);
    const float length = ChainLength();
    if (length <= 0) return;
    const float h = to.x - from.x, v = to.y - from.y;
    const float chord = std::hypot(h, v);
    if (h < 0.01f || length <= chord * 1.001f) {
        // Straight down and up again (ends above each other), or a rope too short to sag.
        const float drop = std::max(0.0f, (length - std::fabs(v)) * 0.5f);
        const glm::vec3 low(from.x + h * 0.5f, std::min(from.y, to.y) - drop, from.z);
        const float first = glm::distance(from, low);
        LayBones(
            [&](float s) {
                s = flip ? length - s : s;
                return s < first ? glm::mix(from, low, s / first)
                                 : glm::mix(low, to, std::min(1.0f, (s - first) / std::max(1e-6f, length - first)));
            },
            length);
        return;
    }
    // The catenary y = a cosh((x - x0) / a) + c through both ends with the rope's length: a from
    // sqrt(L^2 - v^2) = 2 a sinh(h / 2a), by bisection (the right side falls as a grows).
    const float target = std::sqrt(length * length - v * v);
    float lo = 1e-4f, hi = 1e4f;
    for (int i = 0; i < 100; ++i) {
        const float a = std::sqrt(lo * hi);
        const float side = 2 * a * std::sinh(std::min(h / (2 * a), 80.0f));
        (side > target ? lo : hi) = a;
    }
    const float a = std::sqrt(lo * hi);
    const float x0 = (from.x + to.x) * 0.5f - a * std::atanh(std::clamp(v / length, -0.999999f, 0.999999f));
    const float c = from.y - a * std::cosh((from.x - x0) / a);
    const float s0 = a * std::sinh((from.x - x0) / a);
    LayBones(
        [&](float s) {
            s = std::clamp(flip ? length - s : s, 0.0f, length);
            const float x = x0 + a * std::asinh((s + s0) / a);
            return glm::vec3(x, a * std::cosh((x - x0) / a) + c, from.z);
        },
        length);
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
