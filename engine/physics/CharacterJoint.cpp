/*
 * Keeps the joint's settings and passes each change on to PhysicsWorld, which does the work on the
 * Bullet constraint. Enabling adds the joint to the world and disabling removes it; in between, a
 * setter stores its value and then calls Changed, which notifies the world only while `record` is
 * set. Scene data takes the same route, through readers registered at the bottom, so loaded and
 * scripted values are treated alike.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace engine {

// A joint without a record is not in the world, so there is nothing to take out.
CharacterJoint::~CharacterJoint() {
    if (record) PhysicsWorld::Get().RemoveJoint(*this);
}

void CharacterJoint::OnEnable() { PhysicsWorld::Get().AddJoint(*this); }
void CharacterJoint::OnDisable() { PhysicsWorld::Get().RemoveJoint(*this); }

// Without a record the new value simply stays in its field, so setters may be called before the
// joint is enabled.
void CharacterJoint::Changed() {
    if (record) PhysicsWorld::Get().JointChanged(*this);
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connected = body ? Ref<Rigidbody>(body) : Ref<Rigidbody>();
    // Kept apart from the reference, which can become empty later: this flag still tells a lost
    // body from a joint that was meant to hang on the world.
    connectionSet = body != nullptr;
    Changed();
}
void CharacterJoint::SetAnchor(const glm::vec3& value) {
    anchorPoint = value;
    Changed();
}
void CharacterJoint::SetAxis(const glm::vec3& value) {
    twistAxis = value;
    Changed();
}
void CharacterJoint::SetSwingAxis(const glm::vec3& value) {
    swingAxisValue = value;
    Changed();
}
void CharacterJoint::SetConnectedAnchor(const glm::vec3& value) {
    connectedAnchorPoint = value;
    Changed();
}
void CharacterJoint::SetAutoConfigureConnectedAnchor(bool value) {
    autoConfigure = value;
    Changed();
}
void CharacterJoint::SetTwistLimits(float low, float high) {
    lowTwist = low;
    highTwist = high;
    Changed();
}
void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees) {
    swing1 = swing1Degrees;
    swing2 = swing2Degrees;
    Changed();
}
void CharacterJoint::SetEnableCollision(bool value) {
    collideConnected = value;
    Changed();
}

bool CharacterJoint::IsActive() const {
    // Pending changes are flushed first so that the answer matches the current settings. This
    // const query can therefore make the world do work, and `record` is tested again afterwards.
    if (record && record->dirty) PhysicsWorld::Get().Flush();
    return record && record->constraint;
}

// Each frame origin is local to its Bullet body, so both are moved to world space before they are
// compared: anchors at (0, 1, 0) and (0, 1, 0.5) give 0.5. An inactive joint also gives 0, so
// check IsActive to tell the two cases apart.
float CharacterJoint::AnchorGap() const {
    if (!IsActive()) return 0;
    const btConeTwistConstraint& c = *record->constraint;
    btVector3 a = c.getRigidBodyA().getWorldTransform() * c.getFrameOffsetA().getOrigin();
    btVector3 b = c.getRigidBodyB().getWorldTransform() * c.getFrameOffsetB().getOrigin();
    return (a - b).length();
}

// ---- scene data ---------------------------------------------------------------------------------

namespace {
template <class V>
auto Setter(void (CharacterJoint::*set)(V)) {
    return [set](CharacterJoint& j, const Json& json, BindContext& ctx) {
        // Setters take either a value or a const reference; stripping both qualifiers gives a
        // local that can be read into. The setter runs only after a successful read.
        std::remove_cvref_t<V> v;
        if (!ReadValue(json, v, ctx)) return false;
        (j.*set)(v);
        return true;
    };
}
}  // namespace

struct CharacterJointFields {
    static bool ReadConnected(CharacterJoint& j, const Json& json, BindContext& ctx) {
        std::string id;
        // The same JSON is read twice: first as an id, to learn whether a body was named at all,
        // then as the reference itself.
        if (!ReadObjectRef(json, id, ctx)) return false;
        j.connectionSet = !id.empty();
        return ReadValue(json, j.connected, ctx);
    }
    // SetTwistLimits and SetSwingLimits take their limits in pairs, but the data names each limit
    // separately, so the members are written directly and Changed is called by hand.
    static void Limits(ComponentTypeBuilder<CharacterJoint>& t) {
        for (auto [name, field] : {std::pair{"lowTwistLimit", &CharacterJoint::lowTwist},
                                   std::pair{"highTwistLimit", &CharacterJoint::highTwist},
                                   std::pair{"swing1Limit", &CharacterJoint::swing1},
                                   std::pair{"swing2Limit", &CharacterJoint::swing2}}) {
            auto member = field;  // clang 14 cannot capture a structured binding
            t.FieldWith(name, [member](CharacterJoint& j, const Json& json, BindContext& ctx) {
                if (!ReadValue(json, j.*member, ctx)) return false;
                j.Changed();
                return true;
            });
        }
    }
};

HAUL_COMPONENT(CharacterJoint) {
    t.FieldWith("connectedBody", &CharacterJointFields::ReadConnected);
    t.FieldWith("anchor", Setter(&CharacterJoint::SetAnchor));
    t.FieldWith("axis", Setter(&CharacterJoint::SetAxis));
    t.FieldWith("swingAxis", Setter(&CharacterJoint::SetSwingAxis));
    t.FieldWith("connectedAnchor", Setter(&CharacterJoint::SetConnectedAnchor));
    t.FieldWith("autoConfigureConnectedAnchor", Setter(&CharacterJoint::SetAutoConfigureConnectedAnchor));
    t.FieldWith("enableCollision", Setter(&CharacterJoint::SetEnableCollision));
    CharacterJointFields::Limits(t);
}

}  // namespace engine
