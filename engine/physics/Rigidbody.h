#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/scene/Component.h"

namespace engine {

struct PhysicsBodyRecord;

// A Bullet rigid body driven by (or driving) its object's Transform.
// - Dynamic: the simulation writes its placement back to the Transform after each step; when code
//   (or a moving parent) changes the Transform, the body is teleported there before the next step
//   and keeps its velocity.
// - Kinematic: the body follows its Transform (Bullet sees the motion as velocity, so it pushes and
//   carries dynamic bodies). Switching back to dynamic keeps the velocity it was moving with.
// The body's shape is made of the colliders on its object and on descendants without a Rigidbody of
// their own; a body with no collider is simulated but touches nothing.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return massValue; }
    void SetMass(float value);
    // Linear / angular damping per second (0: none).
    float drag() const { return dragValue; }
    void SetDrag(float value);
    float angularDrag() const { return angularDragValue; }
    void SetAngularDrag(float value);
    bool useGravity() const { return gravityOn; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return kinematic; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraintFlags; }
    void SetConstraints(RigidbodyConstraints value);

    // World-space velocities (angular in radians per second).
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& value);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& value);

    // World-space force through the centre of mass.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::FORCE);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::FORCE);

    // The body's placement as the simulation has it.
    glm::vec3 position() const;
    glm::quat rotation() const;
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    PhysicsBodyRecord* record = nullptr;  // used by the physics world

private:
    friend struct RigidbodyFields;
    friend class PhysicsWorld;
    float massValue = 1.0f;
    float dragValue = 0.0f;
    float angularDragValue = 0.05f;
    bool gravityOn = true;
    bool kinematic = false;
    RigidbodyConstraints constraintFlags = RigidbodyConstraints::NONE;
    // Values given before the body exists in the world.
    glm::vec3 pendingVelocity{0};
    glm::vec3 pendingAngularVelocity{0};
};

}  // namespace engine
