/*
 * Keeps a tree of placements in which a node stores position, rotation and scale relative to its
 * parent, and world values are worked out on demand by following parent pointers, with no cached
 * copy. World setters go the other way: they pass the value through the parent's inverse, store
 * the local result and raise a change counter. Version hashes those counters up to the root, so
 * moving a parent needs no visit to its children. SetParent changes both ends of a link, the
 * parent pointer and the children list, before the scene and active state follow.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/scene/Scene.h"

namespace engine {

namespace {
float Normalize360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, so results this close to a
    // full turn become 0 and the range stays half open. For example, -90 gives 270, while -0.00001
    // gives 0.
    if (d >= 360.0f - 1e-4f) d = 0;
    return d;
}
}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The order must match the YXZ extraction in QuatToEuler, or angles would not survive the
    // round trip.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& rotation) {
    glm::mat4 m = glm::mat4_cast(glm::normalize(rotation));
    float y, x, z;
    // Outputs arrive in y, x, z order and are put back as x, y, z below. The angles may differ
    // from those first given: (100, 0, 0) comes back as (80, 180, 180), the same rotation.
    glm::extractEulerAngleYXZ(m, y, x, z);
    return {Normalize360(glm::degrees(x)), Normalize360(glm::degrees(y)), Normalize360(glm::degrees(z))};
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1), localPos) * glm::mat4_cast(localRot) * glm::scale(glm::mat4(1), localScl);
    return parentTransform ? parentTransform->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
    if (!parentTransform) return localPos;
    return parentTransform->TransformPoint(localPos);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    // Scale, then rotate, then move, as in localToWorldMatrix. With scale 2, a 90 degree turn
    // about y and position (1, 0, 0), the point (0, 0, 1) becomes (0, 0, 2), (2, 0, 0) and finally
    // (3, 0, 0).
    glm::vec3 world = localPos + localRot * (localScl * p);
    return parentTransform ? parentTransform->TransformPoint(world) : world;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    // Ancestors are undone first, from the root down, and this node's own steps last in reverse
    // order.
    glm::vec3 inParent = parentTransform ? parentTransform->InverseTransformPoint(p) : p;
    glm::vec3 unrotated = glm::inverse(localRot) * (inParent - localPos);
    // An axis scaled to 0 has no inverse, so its coordinate comes back as 0 instead of infinity or
    // NaN.
    return {localScl.x != 0 ? unrotated.x / localScl.x : 0, localScl.y != 0 ? unrotated.y / localScl.y : 0,
            localScl.z != 0 ? unrotated.z / localScl.z : 0};
}

void Transform::SetPosition(const glm::vec3& value) {
    localPos = parentTransform ? parentTransform->InverseTransformPoint(value) : value;
    Touch();
}

glm::quat Transform::rotation() const {
    return parentTransform ? glm::normalize(parentTransform->rotation() * localRot) : localRot;
}

void Transform::SetRotation(const glm::quat& value) {
    localRot = parentTransform ? glm::normalize(glm::inverse(parentTransform->rotation()) * value) : glm::normalize(value);
    Touch();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

// Multiplies per axis and ignores rotation, so it is only approximate for a turned child under an
// unevenly scaled parent.
glm::vec3 Transform::lossyScale() const { return parentTransform ? parentTransform->lossyScale() * localScl : localScl; }

void Transform::SetLocalPosition(const glm::vec3& value) {
    localPos = value;
    Touch();
}
void Transform::SetLocalRotation(const glm::quat& value) {
    localRot = glm::normalize(value);
    Touch();
}
void Transform::SetLocalScale(const glm::vec3& value) {
    localScl = value;
    Touch();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return;
    for (Transform* p = newParent; p; p = p->parentTransform)
        if (p == this) return;  // would make a cycle
    // World values must be read before the link changes, because these getters go through
    // parentTransform.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    if (parentTransform) std::erase(parentTransform->children, this);
    parentTransform = newParent;
    if (newParent) newParent->children.push_back(this);
    if (worldPositionStays) {
        localPos = newParent ? newParent->InverseTransformPoint(worldPos) : worldPos;
        localRot = newParent ? glm::normalize(glm::inverse(newParent->rotation()) * worldRot) : worldRot;
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1);
        // World scale 6 under a parent of scale 3 gives local scale 2. Where the parent's scale is
        // 0, the world scale is stored unchanged to avoid dividing by zero.
        localScl = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                    ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    localVersion += 1000003;
    // An object lives in the scene of its parent.
    GameObject& go = gameObject();
    if (newParent && &newParent->gameObject().scene() != &go.scene()) Scene::MoveHierarchy(go, newParent->gameObject().scene());
    go.PropagateActive();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parentTransform) return 0;
    auto& c = parentTransform->children;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == &other) return true;
    return false;
}

uint64_t Transform::Version() const {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* t = this; t; t = t->parentTransform) {
        // The instance id separates nodes with equal counters, and the multiplication makes their
        // order in the chain count. Compare results for equality only, since they do not grow over
        // time.
        h ^= t->localVersion + 0x9e3779b97f4a7c15ull + (t->InstanceId() << 6);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace engine
