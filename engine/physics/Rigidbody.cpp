/*
 * Keeps a body's settings in the component and passes them to its Bullet body through
 * PhysicsWorld. The setters store a legal value first, then have the world apply it if the
 * component has a record. Velocities live in the Bullet body once there is one and in pending
 * fields until then. Forces, torques and waking have nowhere to wait, so they make the world build
 * the body at once. The scene-data binding at the end goes through the same setters, but refuses
 * out-of-range numbers instead of adjusting them.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// Bullet treats a mass of 0 as a static body, so a dynamic one needs a positive floor.
constexpr float SMALLEST_MASS = 1e-4f;

// The body can lag behind its record: the record comes first and a flush builds the body. With
// `build` false this never triggers that work. The result can be nullptr even with `build` true,
// as when there is no record, so callers must check it.
btRigidBody* BodyOf(const Rigidbody& rb, bool build) {
    if (!rb.record) return nullptr;
    if (!rb.record->body && build) PhysicsWorld::Get().Flush();
    return rb.record->body.get();
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (record) PhysicsWorld::Get().RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(*this); }

void Rigidbody::SetMass(float value) {
    // A mass of 0 or -3 is stored as 0.0001 rather than refused.
    massValue = std::max(value, SMALLEST_MASS);
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}
void Rigidbody::SetDrag(float value) {
    dragValue = std::max(value, 0.0f);
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}
void Rigidbody::SetAngularDrag(float value) {
    angularDragValue = std::max(value, 0.0f);
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}
void Rigidbody::SetUseGravity(bool value) {
    // An unchanged value returns early, so the settings aren't applied again for nothing.
    if (gravityOn == value) return;
    gravityOn = value;
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}
void Rigidbody::SetIsKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    // Bits outside FREEZE_ALL are dropped here, so the stored flags hold only known constraints.
    constraintFlags = value & RigidbodyConstraints::FREEZE_ALL;
    if (record) PhysicsWorld::Get().ApplyBodySettings(*record);
}

glm::vec3 Rigidbody::velocity() const {
    // Reading doesn't force a build; until the body exists the caller gets back the value it last
    // set.
    btRigidBody* b = BodyOf(*this, false);
    return b ? ToGlm(b->getLinearVelocity()) : pendingVelocity;
}
void Rigidbody::SetVelocity(const glm::vec3& value) {
    if (btRigidBody* b = BodyOf(*this, false)) {
        // The linear factor scales each axis, and a 0 blocks it: (1, 2, 3) with factor (1, 0, 1)
        // becomes (1, 0, 3).
        b->setLinearVelocity(ToBt(value) * b->getLinearFactor());
        // A sleeping body isn't moved by the simulation, so a new velocity would have no effect
        // until something woke it.
        b->activate(true);
    } else {
        // Kept as given, without the axis factor, since there is no body to ask for it.
        pendingVelocity = value;
    }
}
glm::vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = BodyOf(*this, false);
    return b ? ToGlm(b->getAngularVelocity()) : pendingAngularVelocity;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& value) {
    if (btRigidBody* b = BodyOf(*this, false)) {
        b->setAngularVelocity(ToBt(value) * b->getAngularFactor());
        b->activate(true);
    } else {
        pendingAngularVelocity = value;
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Forces have no pending field, so the body has to exist now or the push would be lost.
    btRigidBody* b = BodyOf(*this, true);
    if (!b || kinematic) return;  // forces move only dynamic bodies in the world
    btVector3 f = ToBt(force);
    // Forces add up and act over the next step; impulses change the velocity at once. Bullet
    // divides both by mass, so the two mass-independent modes multiply by it first: for mass 2, a
    // VELOCITY_CHANGE of 3 becomes an impulse of 6, which changes the velocity by 3.
    switch (mode) {
        case ForceMode::FORCE: b->applyCentralForce(f); break;
        case ForceMode::ACCELERATION: b->applyCentralForce(f * massValue); break;
        case ForceMode::IMPULSE: b->applyCentralImpulse(f); break;
        case ForceMode::VELOCITY_CHANGE: b->applyCentralImpulse(f * massValue); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* b = BodyOf(*this, true);
    if (!b || kinematic) return;
    btVector3 t = ToBt(torque);
    // Torque that gives angular acceleration t: R * I_local * R^T * t.
    auto scaledByInertia = [&](const btVector3& v) {
        const btMatrix3x3& r = b->getWorldTransform().getBasis();
        // The transpose of a rotation matrix is its inverse, so this turns the world vector into
        // the body's own axes, where the inertia is diagonal.
        btVector3 local = r.transpose() * v;
        btVector3 inv = b->getInvInertiaDiagLocal();
        // Bullet stores inverse inertia, with 0 for an axis that can't be turned. Such an axis
        // gets 0 instead of a division by zero: (0.5, 0, 0.25) gives (2, 0, 4).
        btVector3 i(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
        return r * (local * i);
    };
    switch (mode) {
        case ForceMode::FORCE: b->applyTorque(t); break;
        case ForceMode::ACCELERATION: b->applyTorque(scaledByInertia(t)); break;
        case ForceMode::IMPULSE: b->applyTorqueImpulse(t); break;
        case ForceMode::VELOCITY_CHANGE: b->applyTorqueImpulse(scaledByInertia(t)); break;
    }
    b->activate(true);
}

glm::vec3 Rigidbody::position() const {
    btRigidBody* b = BodyOf(*this, false);
    // Without a body, the Transform is the only placement known.
    return b ? ToGlm(b->getWorldTransform().getOrigin()) : transform().position();
}
glm::quat Rigidbody::rotation() const {
    btRigidBody* b = BodyOf(*this, false);
    return b ? ToGlm(b->getWorldTransform().getRotation()) : transform().rotation();
}
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BodyOf(*this, false);
    // A component with no body counts as awake.
    return b && !b->isActive();
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(*this, true)) b->activate(true);
}

// ---- scene data ---------------------------------------------------------------------------------

namespace {
// Makes a field reader that checks the minimum and then calls the given setter. `message` is kept
// as a bare pointer, so it must outlive the reader; string literals do.
template <class Setter>
auto FloatField(Setter set, float minimum, const char* message) {
    return [set, minimum, message](Rigidbody& rb, const Json& j, BindContext& ctx) {
        float v;
        if (!ReadValue(j, v, ctx)) return false;
        if (v < minimum) {
            ctx.error = message;
            return false;
        }
        (rb.*set)(v);
        return true;
    };
}

// A number (bit flags) or a list of flag names, e.g. ["FREEZE_ROTATION_X", "FREEZE_POSITION_Y"].
bool ReadConstraints(const Json& j, RigidbodyConstraints& out, BindContext& ctx) {
    static const std::pair<const char*, RigidbodyConstraints> names[] = {
        {"NONE", RigidbodyConstraints::NONE},
        {"FREEZE_POSITION_X", RigidbodyConstraints::FREEZE_POSITION_X},
        {"FREEZE_POSITION_Y", RigidbodyConstraints::FREEZE_POSITION_Y},
        {"FREEZE_POSITION_Z", RigidbodyConstraints::FREEZE_POSITION_Z},
        {"FREEZE_ROTATION_X", RigidbodyConstraints::FREEZE_ROTATION_X},
        {"FREEZE_ROTATION_Y", RigidbodyConstraints::FREEZE_ROTATION_Y},
        {"FREEZE_ROTATION_Z", RigidbodyConstraints::FREEZE_ROTATION_Z},
        {"FREEZE_POSITION", RigidbodyConstraints::FREEZE_POSITION},
        {"FREEZE_ROTATION", RigidbodyConstraints::FREEZE_ROTATION},
        {"FREEZE_ALL", RigidbodyConstraints::FREEZE_ALL},
    };
    if (j.is_array()) {
        // An empty list therefore means no constraints.
        RigidbodyConstraints all = RigidbodyConstraints::NONE;
        for (const auto& item : j) {
            if (!item.is_string()) {
                ctx.error = "expected constraint names";
                return false;
            }
            auto name = item.get<std::string>();
            auto it = std::find_if(std::begin(names), std::end(names), [&](auto& p) { return name == p.first; });
            if (it == std::end(names)) {
                ctx.error = "unknown constraint '" + name + "'";
                return false;
            }
            // Flags are combined with OR, so repeated or overlapping names do no harm.
            all = all | it->second;
        }
        // Written only after every name was found, so a bad list leaves `out` untouched.
        out = all;
        return true;
    }
    long long v;
    // The order matters: `v` is read only after the integer check succeeds, and negatives are
    // refused before the unsigned cast. Unknown bits are an error here, unlike in SetConstraints:
    // 12 (4 + 8) passes, 1 doesn't.
    if (!IsJsonInteger(j, v) || v < 0 || (static_cast<uint64_t>(v) & ~static_cast<uint64_t>(RigidbodyConstraints::FREEZE_ALL))) {
        ctx.error = "expected constraint flags (a number made of 2, 4, 8, 16, 32, 64) or a list of names";
        return false;
    }
    out = static_cast<RigidbodyConstraints>(v);
    return true;
}
}  // namespace

HAUL_COMPONENT(Rigidbody) {
    t.PhysicsBody();
    // The minimum matches the setter's own floor, so a number accepted here is stored unchanged.
    t.FieldWith("mass", FloatField(&Rigidbody::SetMass, SMALLEST_MASS, "mass must be greater than 0"));
    t.FieldWith("drag", FloatField(&Rigidbody::SetDrag, 0, "drag must not be negative"));
    t.FieldWith("angularDrag", FloatField(&Rigidbody::SetAngularDrag, 0, "angularDrag must not be negative"));
    t.FieldWith("useGravity", [](Rigidbody& rb, const Json& j, BindContext& ctx) {
        bool v;
        if (!ReadValue(j, v, ctx)) return false;
        rb.SetUseGravity(v);
        return true;
    });
    t.FieldWith("isKinematic", [](Rigidbody& rb, const Json& j, BindContext& ctx) {
        bool v;
        if (!ReadValue(j, v, ctx)) return false;
        rb.SetIsKinematic(v);
        return true;
    });
    t.FieldWith("constraints", [](Rigidbody& rb, const Json& j, BindContext& ctx) {
        RigidbodyConstraints v;
        if (!ReadConstraints(j, v, ctx)) return false;
        rb.SetConstraints(v);
        return true;
    });
    t.FieldWith("velocity", [](Rigidbody& rb, const Json& j, BindContext& ctx) {
        glm::vec3 v;
        if (!ReadValue(j, v, ctx)) return false;
        // If the body isn't built yet, this lands in the pending velocity.
        rb.SetVelocity(v);
        return true;
    });
    t.Method("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace engine
