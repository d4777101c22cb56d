#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of contact between two colliders, in world space. The normal points from the other
// collider towards the receiver's collider.
struct ContactPoint {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float separation = 0;  // negative when the shapes overlap
};

// What OnCollisionEnter / OnCollisionExit receive: the *other* side of the touch. The pointers are
// valid for the duration of the callback (destroying objects is deferred to the end of the frame).
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other collider's body (nullptr for a static collider)
    Collider* thisCollider = nullptr;  // the receiver's own collider in this touch
    glm::vec3 relativeVelocity{0};     // velocity of the other body relative to the receiver's
    std::vector<ContactPoint> contacts;  // empty in OnCollisionExit

    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace engine
