#pragma once
#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// The nearest thing a ray met (Physics::Raycast).
struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, nullptr for a static collider

    Transform* transform() const;
    GameObject* gameObject() const;
};

}  // namespace engine
