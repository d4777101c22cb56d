#include "game/gameplay/SpringBoneSpawner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/Template.h"
#include "engine/math/Polyline.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/HoldSettle.h"
#include "game/gameplay/StuffBehavior.h"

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

glm::vec3 Axis(int direction) {
    glm::vec3 a(0);
    a[std::clamp(direction, 0, 2)] = 1;
    return a;
}

const engine::Transform* RootOf(const engine::Transform* t) {
    while (t && t->parent()) t = t->parent();
    return t;
}

// A collider's outline in the strap plane: a circle for a cylinder lying along the vehicle, its
// bounds otherwise.
StrapHold::Shape Outline(const engine::Collider& c) {
    auto* round = dynamic_cast<const engine::CylinderCollider*>(&c);
    if (round && std::fabs(glm::normalize(c.transform().TransformDirection(Axis(round->direction()))).z) > 0.999f) {
        const engine::Transform& t = c.transform();
        return StrapHold::Shape::Circle(glm::vec2(t.TransformPoint(round->center())),
                                        round->ScaledRadius(glm::abs(t.lossyScale())));
    }
    glm::vec3 lo, hi;
    c.GetBounds(lo, hi);
    return StrapHold::Shape::Box(lo.x, hi.x, lo.y, hi.y);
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
    laid = Laid::NONE;
    if (parent) {
        TraceShape();
        heldAtStart.clear();
        for (engine::GameObject* item : HeldItems()) heldAtStart.emplace_back(item);
        riding.clear();
        for (const glm::vec3& p : DrawnStrap(lastHalfWidth)) riding.push_back(transform().InverseTransformPoint(p));
        for (auto& bone : bones) {
            if (!bone) continue;
            if (auto* body = BodyOf(bone)) body->SetIsKinematic(true);
            bone->transform().SetParent(parent, true);
        }
    } else {
        const auto* first = bones.size() > 1 ? BodyOf(bones[1]) : nullptr;
        if (first && first->isKinematic() && !released) {
            // The vehicle lets go of a rope it carried: what is drawn falls from where it was.
            const float halfWidth = lastHalfWidth;
            releasedFrom.clear();
            for (const glm::vec3& p : DrawnStrap(halfWidth))
                releasedFrom.push_back(transform().InverseTransformPoint(p));
            // The deck it falls onto: what of the vehicle lies under the middle of the load, across
            // to the anchors at its sides.
            hasDeck = false;
            if (anchor) {
                const engine::Transform* vehicle = RootOf(&transform());
                const glm::vec3 a = anchor->transform().position();
                const glm::vec3 middle(vehicle ? vehicle->position().x : 0.0f, a.y + 10.0f, a.z);
                engine::RaycastHit hit;
                if (engine::Physics::Raycast(middle, glm::vec3(0, -1, 0), hit, 30.0f,
                                             engine::LayerMask::GetMask({"Vehicle"}))) {
                    hasDeck = true;
                    deckTop = hit.point.y;
                    deckMiddle = transform().InverseTransformPoint(middle).x;
                    deckHalfWidth = std::fabs(transform().InverseTransformPoint(a).x - deckMiddle);
                }
            }
            released = true;
            releasedFor = 0;
        }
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

void SpringBoneSpawner::HoldNothing() {
    holding = false;
    heldAtStart.clear();
    for (size_t i = 1; i < bones.size(); ++i)
        if (bones[i]) bones[i]->tag = "Untagged";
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
    return engine::PolylineLength(TautPathBetween(from, to));
}

float SpringBoneSpawner::ChainLength() const {
    if (!pivot || bones.size() < 2) return 0;
    const auto* first = bones[1] ? bones[1]->GetComponent<engine::CharacterJoint>() : nullptr;
    const auto* last = pivot->GetComponent<engine::CharacterJoint>();
    return Reach() - (first ? glm::length(glm::vec2(first->connectedAnchor())) : 0.0f) -
           (last ? glm::length(glm::vec2(last->anchor())) : 0.0f);
}

const std::vector<engine::Ref<engine::Collider>>& SpringBoneSpawner::EveryCollider() {
    static std::vector<engine::Ref<engine::Collider>> colliders;
    static uint64_t madeBefore = 0;
    const uint64_t made = engine::Object::InstancesMade();
    if (made != madeBefore) {
        colliders.clear();
        for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>(true)) colliders.emplace_back(c);
        madeBefore = made;
    }
    return colliders;
}

std::vector<SpringBoneSpawner::GuideTop> SpringBoneSpawner::GuidesInPlane(float z) const {
    const float r = bones.size() > 1 ? BoneRadius(bones[1]) : 0.0f;
    std::vector<GuideTop> out;
    const int guideLayer = engine::LayerMask::NameToLayer("StrapGuide");
    const engine::Transform* vehicle = RootOf(&transform());
    for (const engine::Ref<engine::Collider>& ref : EveryCollider()) {
        // As a scene-wide search for enabled colliders of active objects would see them now.
        engine::Collider* c = ref.Get();
        if (!c || !c->enabled() || c->gameObject().IsDestroying() || !c->gameObject().activeInHierarchy()) continue;
        if (c->gameObject().layer != guideLayer) continue;
        if (RootOf(&c->transform()) != vehicle) continue;
        glm::vec3 gLo, gHi;
        c->GetBounds(gLo, gHi);
        if (z < gLo.z || z > gHi.z) continue;  // not in this strap's plane
        GuideTop g{gLo.x - r, gHi.x + r, gHi.y + r};
        auto* round = dynamic_cast<const engine::CylinderCollider*>(c);
        if (round && std::fabs(glm::normalize(c->transform().TransformDirection(Axis(round->direction()))).z) > 0.999f) {
            const engine::Transform& t = c->transform();
            g.centre = glm::vec2(t.TransformPoint(round->center()));
            g.radius = round->ScaledRadius(glm::abs(t.lossyScale())) + r;
        }
        out.push_back(g);
    }
    return out;
}

float SpringBoneSpawner::GuideTop::HeightAt(float x) const {
    if (radius <= 0) return top;
    const float dx = x - centre.x;
    return centre.y + std::sqrt(std::max(0.0f, radius * radius - dx * dx));
}

std::vector<glm::vec2> SpringBoneSpawner::GuideTop::Corners() const {
    if (radius <= 0) return {{left, top}, {right, top}};
    // A polygon of SIDES sides round the upper half circle: its corners stand a little outside it.
    constexpr int SIDES = 24;
    constexpr float PI = 3.14159265f;
    const float outer = radius / std::cos(PI / (2 * SIDES));
    std::vector<glm::vec2> out{{centre.x - radius, centre.y}, {centre.x + radius, centre.y}};
    for (int k = 0; k < SIDES; ++k) {
        const float a = PI * (static_cast<float>(k) + 0.5f) / SIDES;
        out.emplace_back(centre.x + outer * std::cos(a), centre.y + outer * std::sin(a));
    }
    return out;
}

std::vector<glm::vec3> SpringBoneSpawner::TautPathBetween(const glm::vec3& from, const glm::vec3& to) const {
    const float z = from.z;
    const float lo = std::min(from.x, to.x), hi = std::max(from.x, to.x);

    std::vector<glm::vec2> pts{glm::vec2(from), glm::vec2(to)};
    for (const GuideTop& g : GuidesInPlane(z))
        for (const glm::vec2& p : g.Corners())
            if (lo < p.x && p.x < hi) pts.push_back(p);
    std::vector<glm::vec2> hull = StrapHold::UpperHull(std::move(pts));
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
    // Pulled tight again where it already was (the start of the drive): nothing new to settle.
    const bool again = holding && pivot && glm::distance(pivot->transform().position(), tautClip) < 1e-4f;
    carried = false;
    holding = true;
    LayTaut();
    if (!again)
        for (engine::GameObject* item : HeldItems()) HoldSettle::Play(*item, SETTLE_DEPTH, SETTLE_SECONDS);
    // Held there while the clip stays in its buckle: the chain, laid a little longer than it is,
    // would otherwise tug at its joints until the ropes turn rigid.
    laid = Laid::TAUT;
    if (pivot) tautClip = pivot->transform().position();
}

void SpringBoneSpawner::LayTaut() {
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
    std::function<glm::vec3(float)> at;
    float length = 0;
    if (HangingCurve(at, length)) LayBones(at, length);
}

bool SpringBoneSpawner::HangingCurve(std::function<glm::vec3(float)>& at, float& length) const {
    glm::vec3 from, to;
    if (!Ends(from, to)) return false;
    // The curve is worked out from its left end; the bones are laid from the anchor's end.
    const bool flip = from.x > to.x;
    if (flip) std::swap(from, to);
    length = ChainLength();
    if (length <= 0) return false;
    const float h = to.x - from.x, v = to.y - from.y;
    const float chord = std::hypot(h, v);
    if (h < 0.01f || length <= chord * 1.001f) {
        // Straight down and up again (ends above each other), or a rope too short to sag.
        const float drop = std::max(0.0f, (length - std::fabs(v)) * 0.5f);
        const glm::vec3 low(from.x + h * 0.5f, std::min(from.y, to.y) - drop, from.z);
        const float first = glm::distance(from, low);
        at = [=](float s) {
            s = flip ? length - s : s;
            return s < first ? glm::mix(from, low, s / first)
                             : glm::mix(low, to, std::min(1.0f, (s - first) / std::max(1e-6f, length - first)));
        };
        return true;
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
    const float z = from.z, total = length;
    at = [=](float s) {
        s = std::clamp(flip ? total - s : s, 0.0f, total);
        const float x = x0 + a * std::asinh((s + s0) / a);
        return glm::vec3(x, a * std::cosh((x - x0) / a) + c, z);
    };
    return true;
}

bool SpringBoneSpawner::ClipReturning() const {
    const auto* clip = pivot ? pivot->GetComponent<ClipProperties>() : nullptr;
    return clip && clip->Returning();
}

std::vector<glm::vec3> SpringBoneSpawner::JointsNow() const {
    glm::vec3 from, to;
    if (!Ends(from, to)) return {};
    const size_t n = bones.size() - 1;
    std::vector<glm::vec3> joints(n + 1, from);
    joints[n] = to;
    for (size_t j = 1; j < n; ++j) {
        if (!bones[j] || !bones[j + 1]) return {};
        const auto* joint = bones[j + 1]->GetComponent<engine::CharacterJoint>();
        const glm::vec3 end = bones[j]->transform().TransformPoint(joint ? joint->connectedAnchor() : glm::vec3(0));
        const glm::vec3 start = bones[j + 1]->transform().TransformPoint(joint ? joint->anchor() : glm::vec3(0));
        joints[j] = (end + start) * 0.5f;
    }
    return joints;
}

std::vector<glm::vec3> SpringBoneSpawner::JointsAlong(const std::function<glm::vec3(float)>& at, float length) const {
    const size_t n = bones.size() - 1;
    std::vector<glm::vec3> joints;
    for (size_t j = 0; j <= n; ++j) joints.push_back(at(length * static_cast<float>(j) / static_cast<float>(n)));
    return joints;
}

void SpringBoneSpawner::LayJoints(const std::vector<glm::vec3>& joints) {
    for (size_t k = 1; k < bones.size() && k < joints.size(); ++k) {
        if (!bones[k]) continue;
        const glm::vec3 chord = joints[k] - joints[k - 1];
        const glm::quat along = glm::angleAxis(std::atan2(chord.y, chord.x), glm::vec3(0, 0, 1));
        bones[k]->transform().SetPositionAndRotation((joints[k - 1] + joints[k]) * 0.5f, along);
        if (auto* body = BodyOf(bones[k])) {
            body->SetVelocity(glm::vec3(0));
            body->SetAngularVelocity(glm::vec3(0));
        }
    }
    RefreshPoints();
}

void SpringBoneSpawner::KeepLinks(std::vector<glm::vec3>& joints) const {
    // A blend of two shapes is a little longer or shorter between some joints than the rope is:
    // each joint is put back one link from its neighbour, from either end in turn (ends fixed).
    const size_t n = joints.size() - 1;
    if (n < 2) return;
    const float link = ChainLength() / static_cast<float>(n);
    if (glm::distance(joints.front(), joints.back()) > link * static_cast<float>(n) * 0.98f) return;  // taut: nothing to give
    auto toward = [link](const glm::vec3& from, const glm::vec3& p) {
        const glm::vec3 d = p - from;
        const float l = glm::length(d);
        return l > 1e-6f ? from + d * (link / l) : p;
    };
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t k = 1; k < n; ++k) joints[k] = toward(joints[k - 1], joints[k]);
        for (size_t k = n - 1; k >= 1; --k) joints[k] = toward(joints[k + 1], joints[k]);
    }
}

std::vector<glm::vec3> SpringBoneSpawner::CarriedJoints(bool& slack) const {
    glm::vec3 from, to;
    if (!Ends(from, to)) return {};
    const std::vector<glm::vec3> path = TautPathBetween(from, to);
    // The taut path sampled evenly along its length, and under each sample the top of the guide
    // it lies over (the rope rests there instead of sinking into the load or the deck).
    constexpr int SAMPLES = 96, SMOOTHING_PASSES = 12;
    constexpr float ROUNDING = 0.08f;
    std::vector<float> at{0};
    for (size_t i = 1; i < path.size(); ++i) at.push_back(at.back() + glm::distance(path[i - 1], path[i]));
    const std::vector<GuideTop> guides = GuidesInPlane(from.z);
    std::vector<glm::vec3> base(SAMPLES + 1);
    std::vector<float> floor(SAMPLES + 1, -1e9f), sag(SAMPLES + 1);
    for (int i = 0; i <= SAMPLES; ++i) {
        const float u = static_cast<float>(i) / SAMPLES, s = at.back() * u;
        size_t k = 1;
        while (k + 1 < path.size() && at[k] < s) ++k;
        const float span = at[k] - at[k - 1];
        base[i] = span > 1e-6f ? glm::mix(path[k - 1], path[k], (s - at[k - 1]) / span) : path[k];
        sag[i] = std::sin(3.14159265f * u);
        if (i == 0 || i == SAMPLES) continue;  // the ends stay on the anchor and the clip
        for (const GuideTop& g : guides)
            if (g.left < base[i].x && base[i].x < g.right) floor[i] = std::max(floor[i], g.HeightAt(base[i].x));
    }
    // The slack sags the path down (by `d` at its middle) until it is as long as the rope; where
    // it comes to rest on a guide or bends round a corner it is rounded off, as a strap would be.
    std::vector<glm::vec3> curve(base);
    std::vector<float> y(SAMPLES + 1);
    // Rounded over about ROUNDING either side, whatever the length of the path.
    const int reach = std::clamp(static_cast<int>(std::lround(ROUNDING * SAMPLES / std::max(at.back(), 1e-3f))), 1, SAMPLES / 8);
    auto sagBy = [&](float d) {
        for (int i = 0; i <= SAMPLES; ++i) curve[i].y = std::max(base[i].y - d * sag[i], std::min(base[i].y, floor[i]));
        for (int pass = 0; pass < SMOOTHING_PASSES; ++pass) {
            for (int i = 1; i < SAMPLES; ++i)
                y[i] = (curve[std::max(0, i - reach)].y + 2 * curve[i].y + curve[std::min(SAMPLES, i + reach)].y) * 0.25f;
            for (int i = 1; i < SAMPLES; ++i) curve[i].y = std::max(y[i], std::min(base[i].y, floor[i]));
        }
        float length = 0;
        for (int i = 1; i <= SAMPLES; ++i) length += glm::distance(curve[i - 1], curve[i]);
        return length;
    };
    const float rope = ChainLength();
    slack = sagBy(0) < rope;
    if (slack) {
        float lo = 0, hi = rope;
        for (int i = 0; i < 30; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (sagBy(mid) < rope ? lo : hi) = mid;
        }
        sagBy((lo + hi) * 0.5f);
    }
    std::vector<float> along{0};
    for (int i = 1; i <= SAMPLES; ++i) along.push_back(along.back() + glm::distance(curve[i - 1], curve[i]));
    return JointsAlong(
        [&](float s) {
            size_t i = 1;
            while (i < along.size() - 1 && along[i] < s) ++i;
            const float span = along[i] - along[i - 1];
            return span > 1e-6f ? glm::mix(curve[i - 1], curve[i], std::clamp((s - along[i - 1]) / span, 0.0f, 1.0f)) : curve[i];
        },
        along.back());
}

void SpringBoneSpawner::LateUpdate() {
    if (released) releasedFor += engine::Time::deltaTime;
    const bool moving = carried || ClipReturning();
    carried = false;
    if (moving) holding = false;
    const auto* first = bones.size() > 1 ? BodyOf(bones[1]) : nullptr;
    if (!first || first->isKinematic()) {
        laid = Laid::NONE;
        return;
    }
    if (laid == Laid::TAUT && !moving) {
        if (pivot && glm::distance(pivot->transform().position(), tautClip) < 1e-4f) {
            LayTaut();
            return;
        }
        laid = Laid::SETTLING;  // the clip was put back without a drag (a reset): the rope hangs again
        holding = false;
    }
    const Laid next = moving ? Laid::CARRIED : laid == Laid::NONE ? Laid::NONE : Laid::SETTLING;
    if (next == Laid::NONE) {
        laid = Laid::NONE;
        return;
    }
    std::vector<glm::vec3> target;
    bool slack = true;
    if (next == Laid::CARRIED) {
        target = CarriedJoints(slack);
    } else {
        std::function<glm::vec3(float)> at;
        float length = 0;
        if (HangingCurve(at, length)) target = JointsAlong(at, length);
    }
    if (target.size() != bones.size()) {
        laid = Laid::NONE;
        return;
    }
    // Offsets from the straight line between the ends: eased from the old shape to the new one
    // while the ends stay where they are now (on the anchor and on the moving clip).
    const size_t n = target.size() - 1;
    auto offsets = [n](const std::vector<glm::vec3>& joints) {
        std::vector<glm::vec3> out(joints.size());
        for (size_t j = 0; j <= n; ++j)
            out[j] = joints[j] - glm::mix(joints.front(), joints.back(), static_cast<float>(j) / static_cast<float>(n));
        return out;
    };
    // (A rope pulled tight without a drag before it has no shape to ease from yet.)
    if (next != laid || easeFrom.size() != target.size()) {
        std::vector<glm::vec3> now = JointsNow();
        easeFrom = now.size() == target.size() ? offsets(now) : offsets(target);
        eased = 0;
        laid = next;
    }
    eased = std::min(1.0f, eased + engine::Time::deltaTime / EASE_SECONDS);
    const float w = eased * eased * (3 - 2 * eased);
    const std::vector<glm::vec3> to = offsets(target);
    for (size_t j = 1; j < n; ++j)
        target[j] = glm::mix(target.front(), target.back(), static_cast<float>(j) / static_cast<float>(n)) +
                    glm::mix(easeFrom[j], to[j], w);
    // Where the curve bends sharply (over a corner, at the bottom of a hanging loop) and while two
    // shapes are blended, the joints are put back a link apart. A taut rope is left on its path.
    if (slack) KeepLinks(target);
    LayJoints(target);
    if (laid == Laid::SETTLING && eased >= 1) laid = Laid::NONE;  // at rest: Bullet has it from here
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

float SpringBoneSpawner::boneRadius() const { return bones.size() > 1 ? BoneRadius(bones[1]) : 0.0f; }

std::vector<glm::vec2> SpringBoneSpawner::BonePath() const {
    std::vector<glm::vec2> out;
    for (const glm::vec3& p : TautPath()) out.emplace_back(p);
    return out;
}

std::vector<StrapHold::Item> SpringBoneSpawner::CargoOutlines(std::vector<engine::GameObject*>& objects) {
    objects.clear();
    std::vector<StrapHold::Item> items;
    const int catchLayer = engine::ProjectSettings::Get().NameToLayer("StrapCatch");
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Stuff")) {
        StrapHold::Item item;
        for (engine::Collider* c : StuffBehavior::SolidColliders(*go)) item.solid.push_back(Outline(*c));
        for (engine::Collider* c : go->GetComponentsInChildren<engine::Collider>())
            if (c->gameObject().layer == catchLayer && c->enabled()) {
                item.catchShape = Outline(*c);
                item.catches = true;
                break;
            }
        if (item.solid.empty()) continue;
        items.push_back(std::move(item));
        objects.push_back(go);
    }
    return items;
}

std::vector<engine::GameObject*> SpringBoneSpawner::HeldItems() const {
    std::vector<engine::GameObject*> out;
    if (!holding) return out;
    const auto* first = bones.size() > 1 ? BodyOf(bones[1]) : nullptr;
    if (first && first->isKinematic()) {  // riding the vehicle: what it held when the drive began
        for (const auto& item : heldAtStart)
            if (item) out.push_back(item.Get());
        return out;
    }
    std::vector<engine::GameObject*> objects;
    const std::vector<StrapHold::Item> items = CargoOutlines(objects);
    const std::vector<bool> held = StrapHold::Holds(BonePath(), boneRadius(), items);
    for (size_t i = 0; i < objects.size(); ++i)
        if (held[i] && &objects[i]->scene() == &gameObject().scene()) out.push_back(objects[i]);
    return out;
}

std::vector<glm::vec3> SpringBoneSpawner::DrawnStrap(float halfWidth,
                                                     std::vector<std::vector<glm::vec3>>* contacts) const {
    if (contacts) contacts->clear();
    lastHalfWidth = halfWidth;
    const glm::vec3 shift = glm::vec3(0, 0, -1) * ropeOffset;
    glm::vec3 from, to;
    if (released) {
        std::function<glm::vec3(float)> at;
        float length = 0;
        if (releasedFrom.size() < 2 || !HangingCurve(at, length) || !Ends(from, to)) return DrawnPoints();
        if (glm::distance(from, to) >= length) {
            // Its ends further apart than the rope reaches (a clip buckled at full stretch): it
            // hangs straight between them.
            length = glm::distance(from, to);
            at = [from, to, length](float s) { return glm::mix(from, to, std::clamp(s / length, 0.0f, 1.0f)); };
        }
        constexpr int POINTS = 32;
        // The shape it had, in the frame of the vehicle it rides with, and the hanging rope, both
        // sampled evenly along their length.
        std::vector<glm::vec3> was;
        for (const glm::vec3& p : releasedFrom) was.push_back(transform().TransformPoint(p));
        std::vector<float> along{0};
        for (size_t i = 1; i < was.size(); ++i) along.push_back(along.back() + glm::distance(was[i - 1], was[i]));
        auto wasAt = [&](float s) {
            size_t i = 1;
            while (i + 1 < was.size() && along[i] < s) ++i;
            const float span = along[i] - along[i - 1];
            return span > 1e-6f ? glm::mix(was[i - 1], was[i], std::clamp((s - along[i - 1]) / span, 0.0f, 1.0f))
                                : was[i];
        };
        const float u = std::min(1.0f, releasedFor / FALL_SECONDS);
        const float w = u * u;  // it drops, slowly at first
        std::vector<glm::vec3> out;
        for (int k = 0; k < POINTS; ++k) {
            const float f = static_cast<float>(k) / (POINTS - 1);
            const glm::vec3 hanging = at(length * f) + shift;
            glm::vec3 p = glm::mix(wasAt(along.back() * f), hanging, w);
            // It rests on the deck instead of falling through it.
            if (hasDeck && std::fabs(transform().InverseTransformPoint(p).x - deckMiddle) < deckHalfWidth)
                p.y = std::max(p.y, deckTop + halfWidth);
            out.push_back(p);
        }
        if (anchor) out.front() = anchor->transform().position() + shift;
        return out;
    }
    const auto* first = bones.size() > 1 ? BodyOf(bones[1]) : nullptr;
    if (first && first->isKinematic() && !riding.empty()) {
        // Riding the vehicle rigidly: as it was drawn when the drive began.
        std::vector<glm::vec3> out;
        for (const glm::vec3& p : riding) out.push_back(transform().TransformPoint(p));
        return out;
    }
    if (!holding || !Ends(from, to) || !anchor) return DrawnPoints();
    std::vector<engine::GameObject*> objects;
    const std::vector<StrapHold::Item> items = CargoOutlines(objects);
    const std::vector<engine::GameObject*> heldNow = HeldItems();
    std::vector<bool> held;
    for (engine::GameObject* go : objects)
        held.push_back(std::find(heldNow.begin(), heldNow.end(), go) != heldNow.end());
    const glm::vec3 start = anchor->transform().position();
    std::vector<glm::vec3> out;
    // Its rope: the chain, or the path the ratchet pulled it tight along when that is longer.
    float rope = 0;
    const std::vector<glm::vec3> taut = TautPath();
    for (size_t i = 1; i < taut.size(); ++i) rope += glm::distance(taut[i - 1], taut[i]);
    rope = std::max(rope, ChainLength());
    const std::vector<glm::vec2> line =
        StrapHold::LyingPath(glm::vec2(start), glm::vec2(to), items, held, halfWidth, LONGEST_DRAWN * rope);
    for (const glm::vec2& p : line) out.emplace_back(p.x, p.y, from.z + shift.z);
    out.front() = start + shift;
    if (contacts) {
        // Where the line lies on the top of a stack it holds: both ends of a stretch on it.
        std::vector<StrapHold::Item> heldItems;
        for (size_t i = 0; i < items.size(); ++i)
            if (held[i]) heldItems.push_back(items[i]);
        auto onTop = [&](const glm::vec2& p) {
            const auto top = StrapHold::StackTopAt(heldItems, p.x);
            const auto any = StrapHold::StackTopAt(items, p.x);
            return top && any && std::fabs(*top - *any) < 1e-3f && std::fabs(p.y - halfWidth - *top) < 0.01f;
        };
        std::vector<bool> inStretch(line.size(), false);
        for (size_t i = 1; i < line.size(); ++i) {
            if (!onTop(line[i - 1]) || !onTop(line[i]) || !onTop((line[i - 1] + line[i]) * 0.5f)) continue;
            if (contacts->empty() || contacts->back().back() != out[i - 1]) contacts->push_back({out[i - 1]});
            contacts->back().push_back(out[i]);
            inStretch[i - 1] = inStretch[i] = true;
        }
        // Bent over the end of a held item's top (on its way to a taller neighbour or down past
        // it): a short shadow where it touches, on the side over the item.
        constexpr float CORNER_SHADOW = 0.08f;
        for (size_t i = 1; i + 1 < line.size(); ++i) {
            if (inStretch[i] || !onTop(line[i])) continue;
            for (const size_t j : {i - 1, i + 1}) {
                const glm::vec2 d = line[j] - line[i];
                const float l = glm::length(d);
                if (l < 1e-4f) continue;
                const glm::vec2 q = line[i] + d * (std::min(CORNER_SHADOW, l) / l);
                const glm::vec2 under(line[i].x + (q.x - line[i].x) * 0.5f, line[i].y);
                if (!onTop(under)) continue;  // that side runs off the item
                const glm::vec3 at(q, out[i].z);
                contacts->push_back(j < i ? std::vector<glm::vec3>{at, out[i]} : std::vector<glm::vec3>{out[i], at});
            }
        }
    }
    return out;
}
