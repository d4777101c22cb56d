#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
struct PhysicsColliderRecord;

// Base of the collision shapes. A collider on an object with a Rigidbody, or on a descendant of one
// (without a Rigidbody of its own), moves with that body; any other collider is static: moving its
// transform by code teleports it.
//
// Switching a collider off (SetEnabled(false), deactivating or destroying its object) takes it out of
// the world at once and ends its touches: the exit callbacks run right then, before the call returns.
class Collider : public Component {
public:
    ~Collider() override;

    // Trigger volumes report OnTriggerEnter/Exit and push nothing.
    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool value);
    // Offset of the shape from the object's origin, in the object's local space.
    glm::vec3 center() const { return centerOffset; }
    void SetCenter(const glm::vec3& value);
    // Surface material: friction coefficient and restitution (0 dead, 1 fully elastic).
    float friction() const { return frictionValue; }
    void SetFriction(float value);
    float bounciness() const { return bouncinessValue; }
    void SetBounciness(float value);

    // The body this collider belongs to (its own object's or the nearest ancestor's), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box of the shape as placed now.
    void GetBounds(glm::vec3& min, glm::vec3& max) const;

    void OnEnable() override;
    void OnDisable() override;

    // Used by the physics world: a new Bullet shape in the collider's own scale (the caller owns it).
    virtual btCollisionShape* CreateShape(const glm::vec3& scale) const = 0;
    PhysicsColliderRecord* record = nullptr;

protected:
    // Rebuilds whatever body holds this collider (after a shape or material field changed).
    void ShapeChanged();

    bool trigger = false;
    glm::vec3 centerOffset{0};
    float frictionValue = 0.6f;
    float bouncinessValue = 0.0f;

    friend struct ColliderFields;
};

// An axis-aligned box in the object's local space.
class BoxCollider final : public Collider {
public:
    glm::vec3 size() const { return sizeValue; }
    void SetSize(const glm::vec3& value);
    btCollisionShape* CreateShape(const glm::vec3& scale) const override;

private:
    friend struct ColliderFields;
    glm::vec3 sizeValue{1};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radiusValue; }
    void SetRadius(float value);
    btCollisionShape* CreateShape(const glm::vec3& scale) const override;

private:
    friend struct ColliderFields;
    float radiusValue = 0.5f;
};

// A round shape along one local axis (`direction`: 0 x, 1 y, 2 z) of `radius` and `height`
// end to end: the capsule and the cylinder.
class AxialCollider : public Collider {
public:
    float radius() const { return radiusValue; }
    void SetRadius(float value);
    float height() const { return heightValue; }
    void SetHeight(float value);
    int direction() const { return directionValue; }
    void SetDirection(int value);
    // The radius and height as built at `scale` (the object's own scale, as CreateShape gets it).
    float ScaledRadius(const glm::vec3& scale) const;
    float ScaledHeight(const glm::vec3& scale) const;

protected:
    explicit AxialCollider(float height) : heightValue(height) {}

private:
    friend struct ColliderFields;
    float radiusValue = 0.5f;
    float heightValue;
    int directionValue = 1;
};

// A capsule: `height` includes both caps.
class CapsuleCollider final : public AxialCollider {
public:
    CapsuleCollider() : AxialCollider(2.0f) {}
    btCollisionShape* CreateShape(const glm::vec3& scale) const override;
};

// A cylinder with flat ends: a drum or a pipe lying on its side rolls on it.
class CylinderCollider final : public AxialCollider {
public:
    CylinderCollider() : AxialCollider(1.0f) {}
    btCollisionShape* CreateShape(const glm::vec3& scale) const override;
};

}  // namespace engine
