/*
 * Turns collider settings into Bullet shapes and tells the physics world when they change.
 * Enabling a collider hands it to PhysicsWorld and disabling takes it out; in between, a setter
 * stores its value and calls ShapeChanged. Each concrete class builds a new shape in CreateShape
 * from its current fields and the scale it is given, and GetBounds uses that same function for a
 * temporary shape. The scene data readers at the end check a value and then go through the public
 * setters, so loaded values take the same path as changes made by code.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// Lower bound for box half extents, radii and cylinder heights, so that a size or scale of 0 still
// gives Bullet a shape with some extent.
constexpr float SMALLEST = 1e-4f;
}

// The derived part is already destroyed here, so a callback would receive half an object: false
// asks for no exit callbacks, where OnDisable asks for them.
Collider::~Collider() {
    if (record) PhysicsWorld::Get().RemoveCollider(*this, false);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(*this, true); }

// Without a record there is nothing to rebuild: the stored fields are simply read when a shape is
// next created.
void Collider::ShapeChanged() {
    if (record) PhysicsWorld::Get().ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool value) {
    // An unchanged flag costs no rebuild; the other setters notify the world even when the value
    // is the same.
    if (trigger == value) return;
    trigger = value;
    ShapeChanged();
}
void Collider::SetCenter(const glm::vec3& value) {
    centerOffset = value;
    ShapeChanged();
}
void Collider::SetFriction(float value) {
    frictionValue = std::max(0.0f, value);
    ShapeChanged();
}
void Collider::SetBounciness(float value) {
    bouncinessValue = std::clamp(value, 0.0f, 1.0f);
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once placed, the record decides, and a null owner means a static collider. While it is
    // pending or absent, the hierarchy is searched instead.
    if (record && !record->pending) return record->owner ? record->owner->component : nullptr;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        // A disabled body does not end the search: the walk goes on to the next enabled one
        // further up.
        if (rb && rb->enabled()) return rb;
    }
    return nullptr;
}

// Works from the transform and fields alone, so it needs no record. The shape gets the absolute
// scale, but the centre offset keeps the sign: with centre x = 1 and scale x = -2 the shape is
// built at 2 and sits at -2 along the object's x axis.
void Collider::GetBounds(glm::vec3& min, glm::vec3& max) const {
    const Transform& t = transform();
    std::unique_ptr<btCollisionShape> shape(CreateShape(glm::abs(t.lossyScale())));
    glm::quat rot = t.rotation();
    btTransform world = MakeBtTransform(t.position() + rot * (center() * t.lossyScale()), rot);
    btVector3 lo, hi;
    shape->getAabb(world, lo, hi);
    min = ToGlm(lo);
    max = ToGlm(hi);
}

void BoxCollider::SetSize(const glm::vec3& value) {
    sizeValue = value;
    ShapeChanged();
}

btCollisionShape* BoxCollider::CreateShape(const glm::vec3& scale) const {
    // Bullet takes half extents: size 2 at scale 3 gives 3.
    glm::vec3 half = glm::max(glm::abs(sizeValue * scale) * 0.5f, glm::vec3(SMALLEST));
    return new btBoxShape(ToBt(half));
}

void SphereCollider::SetRadius(float value) {
    radiusValue = value;
    ShapeChanged();
}

btCollisionShape* SphereCollider::CreateShape(const glm::vec3& scale) const {
    // A sphere cannot stretch per axis, so the largest entry wins: radius 0.5 at (1, 2, 3) gives
    // 1.5. Entries are compared with their sign, so `scale` must not be negative; GetBounds passes
    // absolute values.
    float s = std::max({scale.x, scale.y, scale.z});
    return new btSphereShape(std::max(std::abs(radiusValue) * s, SMALLEST));
}

void AxialCollider::SetRadius(float value) {
    radiusValue = value;
    ShapeChanged();
}
void AxialCollider::SetHeight(float value) {
    heightValue = value;
    ShapeChanged();
}
void AxialCollider::SetDirection(int value) {
    // The value is used as an index into the scale and the extents, so it must stay within 0 to 2.
    directionValue = std::clamp(value, 0, 2);
    ShapeChanged();
}

// Uses the larger scale of the two axes across the direction: for direction 1 these are 2 and 0,
// so radius 0.5 at scale (2, 5, 3) gives 1.5.
float AxialCollider::ScaledRadius(const glm::vec3& scale) const {
    const int axis = direction();
    const float across = std::max(std::abs(scale[(axis + 1) % 3]), std::abs(scale[(axis + 2) % 3]));
    return std::max(std::abs(radiusValue) * across, SMALLEST);
}

// May return 0; each CreateShape applies its own lower bound.
float AxialCollider::ScaledHeight(const glm::vec3& scale) const {
    return std::abs(heightValue * scale[direction()]);
}

// Height 2 with radius 0.5 leaves 1 between the cap centres. Height 0.6 would leave -0.4, which
// becomes 0: the result is a sphere 1 across, taller than the height asked for.
btCollisionShape* CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    const float r = ScaledRadius(scale);
    // Bullet's height is the distance between the two cap centres.
    const float cylinder = std::max(ScaledHeight(scale) - 2 * r, 0.0f);
    switch (direction()) {
        case 0: return new btCapsuleShapeX(r, cylinder);
        case 2: return new btCapsuleShapeZ(r, cylinder);
        default: return new btCapsuleShape(r, cylinder);
    }
}

// A disk of radius 0.5 and height 0.02 has a half height of 0.01, which limits its margin to
// 0.005.
btCollisionShape* CylinderCollider::CreateShape(const glm::vec3& scale) const {
    const int axis = direction();
    const float r = ScaledRadius(scale), half = std::max(ScaledHeight(scale), SMALLEST) * 0.5f;
    // Bullet's cylinders take half extents: the axis's entry is half the height, the others the radius.
    btVector3 extents(r, r, r);
    extents[axis] = half;
    btCollisionShape* shape = nullptr;
    switch (axis) {
        case 0: shape = new btCylinderShapeX(extents); break;
        case 2: shape = new btCylinderShapeZ(extents); break;
        default: shape = new btCylinderShape(extents); break;
    }
    // The margin lies inside the extents; a thin disk keeps one smaller than its half height.
    shape->setMargin(std::min(shape->getMargin(), std::min(r, half) * 0.5f));
    return shape;
}

// ---- scene data ---------------------------------------------------------------------------------

namespace {
template <class T>
void CommonColliderFields(ComponentTypeBuilder<T>& t) {
    t.PhysicsBody();
    t.FieldWith("isTrigger", [](T& c, const Json& j, BindContext& ctx) {
        bool v;
        if (!ReadValue(j, v, ctx)) return false;
        c.SetIsTrigger(v);
        return true;
    });
    t.FieldWith("center", [](T& c, const Json& j, BindContext& ctx) {
        glm::vec3 v;
        if (!ReadValue(j, v, ctx)) return false;
        c.SetCenter(v);
        return true;
    });
    t.FieldWith("friction", [](T& c, const Json& j, BindContext& ctx) {
        float v;
        if (!ReadValue(j, v, ctx)) return false;
        // Checked before the setter, which would quietly clamp the value instead of reporting it.
        if (v < 0) {
            ctx.error = "friction must not be negative";
            return false;
        }
        c.SetFriction(v);
        return true;
    });
    t.FieldWith("bounciness", [](T& c, const Json& j, BindContext& ctx) {
        float v;
        if (!ReadValue(j, v, ctx)) return false;
        if (v < 0 || v > 1) {
            ctx.error = "bounciness must be between 0 and 1";
            return false;
        }
        c.SetBounciness(v);
        return true;
    });
}

bool ReadPositive(const Json& j, float& out, BindContext& ctx, const char* what) {
    if (!ReadValue(j, out, ctx)) return false;
    // Written as a negation so that NaN is refused too. `out` then already holds the refused
    // value, so callers must return without using it.
    if (!(out > 0)) {
        ctx.error = std::string(what) + " must be greater than 0";
        return false;
    }
    return true;
}
}  // namespace

HAUL_COMPONENT(BoxCollider) {
    CommonColliderFields(t);
    t.FieldWith("size", [](BoxCollider& c, const Json& j, BindContext& ctx) {
        glm::vec3 v;
        if (!ReadValue(j, v, ctx)) return false;
        // A size of 0 is accepted, as CreateShape raises each half extent to SMALLEST.
        if (v.x < 0 || v.y < 0 || v.z < 0) {
            ctx.error = "size must not be negative";
            return false;
        }
        c.SetSize(v);
        return true;
    });
}

HAUL_COMPONENT(SphereCollider) {
    CommonColliderFields(t);
    t.FieldWith("radius", [](SphereCollider& c, const Json& j, BindContext& ctx) {
        float v;
        if (!ReadPositive(j, v, ctx, "radius")) return false;
        c.SetRadius(v);
        return true;
    });
}

// Radius, height and direction of a capsule or a cylinder; a cylinder's height must be above 0.
template <class T>
void AxialFields(ComponentTypeBuilder<T>& t, bool flatEnds) {
    CommonColliderFields(t);
    t.FieldWith("radius", [](T& c, const Json& j, BindContext& ctx) {
        float v;
        if (!ReadPositive(j, v, ctx, "radius")) return false;
        c.SetRadius(v);
        return true;
    });
    t.FieldWith("height", [flatEnds](T& c, const Json& j, BindContext& ctx) {
        float v;
        // A capsule may have height 0, since its caps alone still form a sphere.
        if (flatEnds) {
            if (!ReadPositive(j, v, ctx, "height")) return false;
        } else {
            if (!ReadValue(j, v, ctx)) return false;
            if (v < 0) {
                ctx.error = "height must not be negative";
                return false;
            }
        }
        c.SetHeight(v);
        return true;
    });
    t.FieldWith("direction", [](T& c, const Json& j, BindContext& ctx) {
        int v;
        if (!ReadValue(j, v, ctx)) return false;
        if (v < 0 || v > 2) {
            ctx.error = "direction must be 0 (x), 1 (y) or 2 (z)";
            return false;
        }
        c.SetDirection(v);
        return true;
    });
}

HAUL_COMPONENT(CapsuleCollider) { AxialFields(t, false); }

HAUL_COMPONENT(CylinderCollider) { AxialFields(t, true); }

}  // namespace engine
