#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
struct PhysicsJointRecord;

// A limited ball-and-socket joint (Bullet cone-twist) between the Rigidbody on this object and
// `connectedBody` (or a fixed point in the world when that is none). The pose of the two bodies when
// the joint is built is its rest pose. Limits in degrees: twist about `axis` between lowTwistLimit
// and highTwistLimit; swing1 about `swingAxis`, swing2 about axis × swingAxis.
// Changing connectedBody (or any field through its setter) rebuilds the joint from the current pose.
class CharacterJoint final : public Component {
public:
    ~CharacterJoint() override;

    Rigidbody* connectedBody() const { return connected.Get(); }
    void SetConnectedBody(Rigidbody* body);

    // In this object's local space.
    glm::vec3 anchor() const { return anchorPoint; }
    void SetAnchor(const glm::vec3& value);
    glm::vec3 axis() const { return twistAxis; }
    void SetAxis(const glm::vec3& value);
    glm::vec3 swingAxis() const { return swingAxisValue; }
    void SetSwingAxis(const glm::vec3& value);
    // In the connected body's local space (world space without a connected body). With
    // autoConfigureConnectedAnchor it is computed when the joint is built, so that the two anchors
    // meet where this object's anchor is at that moment.
    glm::vec3 connectedAnchor() const { return connectedAnchorPoint; }
    void SetConnectedAnchor(const glm::vec3& value);
    bool autoConfigureConnectedAnchor() const { return autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool value);

    float lowTwistLimit() const { return lowTwist; }
    float highTwistLimit() const { return highTwist; }
    float swing1Limit() const { return swing1; }
    float swing2Limit() const { return swing2; }
    void SetTwistLimits(float low, float high);
    void SetSwingLimits(float swing1Degrees, float swing2Degrees);
    // Whether the two joined bodies collide with each other (default: no).
    bool enableCollision() const { return collideConnected; }
    void SetEnableCollision(bool value);

    // The joint is in the simulation (both bodies exist and are enabled).
    bool IsActive() const;
    // Distance between the two anchors in world space now (0 for a perfectly held joint).
    float AnchorGap() const;

    void OnEnable() override;
    void OnDisable() override;

    PhysicsJointRecord* record = nullptr;  // used by the physics world

private:
    friend struct CharacterJointFields;
    friend class PhysicsWorld;
    void Changed();
    Ref<Rigidbody> connected;
    bool connectionSet = false;  // a connected body was given (a destroyed one leaves the joint inactive)
    glm::vec3 anchorPoint{0};
    glm::vec3 twistAxis{1, 0, 0};
    glm::vec3 swingAxisValue{0, 1, 0};
    glm::vec3 connectedAnchorPoint{0};
    bool autoConfigure = true;
    float lowTwist = -20.0f;
    float highTwist = 70.0f;
    float swing1 = 40.0f;
    float swing2 = 40.0f;
    bool collideConnected = false;
};

}  // namespace engine
