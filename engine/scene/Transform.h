#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace engine {

// Euler angles are in degrees and applied z first, then x, then y (rotation = Ry * Rx * Rz).
glm::quat EulerToQuat(const glm::vec3& degrees);
// Angles in [0, 360) that give back the rotation through EulerToQuat.
glm::vec3 QuatToEuler(const glm::quat& rotation);

// Placement of a GameObject: local position, rotation and scale relative to its parent, and its
// ordered children. Every GameObject has exactly one, created with it.
class Transform final : public Component {
public:
    // World space.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& value);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& value);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    glm::vec3 lossyScale() const;

    // Relative to the parent.
    glm::vec3 localPosition() const { return localPos; }
    void SetLocalPosition(const glm::vec3& value);
    glm::quat localRotation() const { return localRot; }
    void SetLocalRotation(const glm::quat& value);
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRot); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    glm::vec3 localScale() const { return localScl; }
    void SetLocalScale(const glm::vec3& value);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    // Local axes in world space.
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }

    Transform* parent() const { return parentTransform; }
    // Re-parents; with worldPositionStays the world position, rotation (and as far as possible scale)
    // are kept. A null parent makes the object a root of its scene. Moving an object under a parent
    // in another scene moves it (and its children) to that scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;

    // Changes whenever this transform or any ancestor moves: a cheap "did it move" test.
    uint64_t Version() const;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneLifecycle;
    void Touch() { ++localVersion; }
    glm::vec3 localPos{0};
    glm::quat localRot{1, 0, 0, 0};
    glm::vec3 localScl{1};
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    uint64_t localVersion = 0;
};

}  // namespace engine
