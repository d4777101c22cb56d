/*
 * Keeps a Bullet world in step with the scene's bodies, colliders and joints. Components are
 * entered as records, and most structural changes only mark those records; Flush later builds the
 * Bullet objects in dependency order. Each step copies transforms into Bullet, simulates, writes
 * dynamic poses back and then scans contacts, while queries between steps use a lighter sync.
 * Transform version numbers tell outside moves from those physics wrote itself. Bullet holds raw
 * pointers to the records and shapes owned here, so objects must leave the world before they are
 * destroyed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

constexpr float JOINT_ERP = 0.8f;

// The body record a Bullet object belongs to (a body itself or a collider riding with it).
PhysicsBodyRecord* OwnerOf(const btCollisionObject* o) {
    // Relies on the user index and pointer that Flush and PlaceCollider store on their objects. A
    // collider record with no owner yields null, which means static.
    if (!o) return nullptr;
    switch (static_cast<PhysicsObjectKind>(o->getUserIndex())) {
        case PhysicsObjectKind::BODY: return static_cast<PhysicsBodyRecord*>(o->getUserPointer());
        case PhysicsObjectKind::COLLIDER: return static_cast<PhysicsColliderRecord*>(o->getUserPointer())->owner;
        default: return nullptr;
    }
}

// Layer filtering both ways, and never between the parts of one body.
struct LayerPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        PhysicsBodyRecord* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        PhysicsBodyRecord* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Two static colliders both have a null owner, so equality alone would treat them as one
        // body; the check on a prevents that.
        return !(a && a == b);
    }
};
LayerPairFilter _pairFilter;

// A mirrored object has a negative scale, but shape sizes must be positive: (-2, 1, 1) becomes (2,
// 1, 1).
glm::vec3 AbsScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// Where a collider's shape sits in the world: its object's placement plus the centre offset.
btTransform ColliderWorld(const Collider& c) {
    // The centre uses the signed scale, unlike the shape size, so mirroring moves the collider to
    // the other side: centre x 1 at scale -2 gives an offset of -2.
    const Transform& t = c.transform();
    glm::quat rot = t.rotation();
    glm::vec3 pos = t.position() + rot * (c.center() * t.lossyScale());
    return MakeBtTransform(pos, rot);
}

// A root has depth 0 and each ancestor adds one; WriteBackAfterStep sorts by this.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Bullet multiplies velocity by (1 - damping)^h in a step, so this solves for the damping that
// makes the factor 1 / (1 + drag * h). With drag 1 and h 0.02 the result is about 0.628, and
// 0.372^0.02 is about 0.980, which is 1 / 1.02.
float DragToDamping(float drag, float h) {
    if (drag <= 0 || h <= 0) return 0;
    float d = 1.0f - std::pow(1.0f + drag * h, -1.0f / h);
    return std::clamp(d, 0.0f, 1.0f);
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components of scenes torn down at exit may still call in.
    static PhysicsWorld* instance = [] {
        auto* w = new PhysicsWorld();
        Engine::Get().AddSystem(w);
        return w;
    }();
    return *instance;
}

PhysicsWorld::PhysicsWorld() { CreateWorld(); }

// The world keeps raw pointers to the four parts made before it, so they must exist first and
// outlive it. gravityValue and iterations are read here and must be set beforehand.
void PhysicsWorld::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->getPairCache()->setOverlapFilterCallback(&_pairFilter);
    world->setGravity(ToBt(gravityValue));
    world->getSolverInfo().m_numIterations = iterations;
    emptyShape = std::make_unique<btEmptyShape>();
    steps = 0;
}

// Constraints go first because removing one still touches its two bodies. The component pointers
// in the records must not be followed here, as their targets may already be destroyed.
void PhysicsWorld::Clear() {
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c->object) world->removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    // The components of the scenes just torn down are gone; their records go with the world.
    joints.clear();
    colliders.clear();
    bodies.clear();
    touching.clear();
    // Torn down in the reverse order of CreateWorld, so that nothing is freed while another part
    // still points to it.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    emptyShape.reset();
    structureDirty = false;
    // Gravity and solver iterations return to their defaults before CreateWorld reads them, so
    // values set earlier do not survive a Clear.
    gravityValue = {0, -9.81f, 0};
    iterations = 20;
    CreateWorld();
}

// Counts only colliders with a Bullet object of their own. Those merged into a body's shape, or
// still waiting for Flush, are left out.
int PhysicsWorld::ColliderObjectCount() const {
    int n = 0;
    for (auto& c : colliders) n += c->object ? 1 : 0;
    return n;
}

int PhysicsWorld::JointCount() const {
    int n = 0;
    for (auto& j : joints) n += j->constraint ? 1 : 0;
    return n;
}

// ---- bodies -------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    // Only the record is made now; Flush creates the Bullet body, so several components can be
    // added before anything is built.
    if (rb.record) return;
    auto rec = std::make_unique<PhysicsBodyRecord>();
    rec->component = &rb;
    rb.record = rec.get();
    bodies.push_back(std::move(rec));
    structureDirty = true;
    // BuildJoint clears the dirty flag even when it gives up for want of a body, so joints without
    // a constraint are marked again now that a body has appeared.
    for (auto& j : joints)
        if (!j->constraint) j->dirty = true;
    // Colliders below it that were static (or rode an ancestor's body) now belong to it.
    RehomeColliders(nullptr, rb.transform());
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    PhysicsBodyRecord* r = rb.record;
    if (!r) return;
    // Joints and colliders are detached while the record is still alive, because both steps use
    // it. The colliders become pending, and the next Flush gives them to a body further up or
    // makes them static.
    DetachJoints(*r);
    for (auto& c : colliders)
        if (c->owner == r) UnplaceCollider(*c);
    if (r->inWorld) world->removeRigidBody(r->body.get());
    r->inWorld = false;
    // Velocities are saved on the component, so a body that is added again later resumes its
    // motion when Flush builds it.
    rb.pendingVelocity = r->body ? ToGlm(r->body->getLinearVelocity()) : rb.pendingVelocity;
    rb.pendingAngularVelocity = r->body ? ToGlm(r->body->getAngularVelocity()) : rb.pendingAngularVelocity;
    rb.record = nullptr;
    std::erase_if(bodies, [r](const std::unique_ptr<PhysicsBodyRecord>& b) { return b.get() == r; });
    structureDirty = true;
}

void PhysicsWorld::AddBodyToWorld(PhysicsBodyRecord& r) {
    // The group and mask must already be filled in by UpdateFilter, which is why Flush runs
    // RebuildShape before it calls this for a new body.
    world->addRigidBody(r.body.get(), r.group, r.mask);
    r.inWorld = true;
    // addRigidBody puts mass-less bodies to sleep and overwrites gravity: set both again.
    Rigidbody& rb = *r.component;
    if (rb.isKinematic()) r.body->forceActivationState(DISABLE_DEACTIVATION);
    else r.body->activate(true);
    r.body->setGravity(rb.useGravity() && !rb.isKinematic() ? ToBt(gravityValue) : btVector3(0, 0, 0));
}

void PhysicsWorld::ApplyBodySettings(PhysicsBodyRecord& r) {
    // Settings changed before the Bullet body exists are not lost: Flush builds the body and
    // RebuildShape calls this again.
    if (!r.body) return;
    Rigidbody& rb = *r.component;
    btRigidBody& b = *r.body;
    // Switching between kinematic and dynamic changes Bullet's body lists: take it out and back in.
    bool reinsert = r.inWorld && b.isKinematicObject() != rb.isKinematic();
    if (reinsert) {
        world->removeRigidBody(&b);
        r.inWorld = false;
    }
    int flags = b.getCollisionFlags();
    if (rb.isKinematic()) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0, btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        if (r.colliders.empty()) {
            // Without colliders there is no shape to derive inertia from, so a solid unit cube
            // stands in: m * (1 + 1) / 12 = m / 6, or 0.5 for a mass of 3.
            float i = rb.mass() / 6.0f;
            inertia.setValue(i, i, i);
        } else {
            b.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
        }
        b.setMassProps(rb.mass(), inertia);
        // A body that was kinematic still carries DISABLE_DEACTIVATION, which the ordinary state
        // setter does not overwrite; without the forced change it could never fall asleep.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    // The world-space inertia is derived from the local values just set and would otherwise remain
    // that of the old mass or shape.
    b.updateInertiaTensor();
    int bodyFlags = b.getFlags();
    if (rb.useGravity() && !rb.isKinematic()) {
        b.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(ToBt(gravityValue));
    } else {
        b.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    float h = Time::fixedDeltaTime;
    // The conversion depends on the step length, so damping matches the drag only for steps of
    // fixedDeltaTime.
    b.setDamping(DragToDamping(rb.drag(), h), DragToDamping(rb.angularDrag(), h));
    RigidbodyConstraints k = rb.constraints();
    auto keep = [&](RigidbodyConstraints f) { return HasFlag(k, f) ? 0.0f : 1.0f; };
    btVector3 linear(keep(RigidbodyConstraints::FREEZE_POSITION_X), keep(RigidbodyConstraints::FREEZE_POSITION_Y),
                     keep(RigidbodyConstraints::FREEZE_POSITION_Z));
    btVector3 angular(keep(RigidbodyConstraints::FREEZE_ROTATION_X), keep(RigidbodyConstraints::FREEZE_ROTATION_Y),
                      keep(RigidbodyConstraints::FREEZE_ROTATION_Z));
    // A factor of 0 cancels forces and impulses along that axis: freezing only position Y gives
    // (1, 0, 1).
    b.setLinearFactor(linear);
    b.setAngularFactor(angular);
    // Gyroscopic terms would turn a body about a frozen axis.
    if (angular != btVector3(1, 1, 1)) b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    else b.setFlags(b.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // The factors act on new impulses only, so speed the body already has along a frozen axis must
    // be removed here.
    if (!rb.isKinematic()) {
        b.setLinearVelocity(b.getLinearVelocity() * linear);
        b.setAngularVelocity(b.getAngularVelocity() * angular);
    }
    // Reinserted only after flags and mass are final, since Bullet sorts a body into its lists by
    // them as it is added.
    if (reinsert) {
        AddBodyToWorld(r);
        r.lastVersion = rb.transform().Version();
    }
}

void PhysicsWorld::RebuildShape(PhysicsBodyRecord& r) {
    Rigidbody& rb = *r.component;
    Transform& t = rb.transform();
    // Keep the old shapes alive until Bullet has let go of every pair that used them.
    std::unique_ptr<btCollisionShape> oldShape = std::move(r.shape);
    std::vector<std::unique_ptr<btCollisionShape>> oldChildren = std::move(r.childShapes);
    r.childShapes.clear();
    r.compound = false;
    // A body without colliders still needs a shape in Bullet, so it shares the empty one.
    btCollisionShape* use = emptyShape.get();
    // A lone collider can be used directly only if its frame equals the body's: same object and no
    // centre offset. Otherwise a compound has to carry the offset.
    if (r.colliders.size() == 1 && &r.colliders[0]->gameObject() == &rb.gameObject() && r.colliders[0]->center() == glm::vec3(0)) {
        r.shape.reset(r.colliders[0]->CreateShape(AbsScale(t)));
        use = r.shape.get();
    } else if (!r.colliders.empty()) {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r.colliders.size()));
        btTransform bodyWorld = MakeBtTransform(t.position(), t.rotation());
        // Child placements are relative to the body's position and rotation. Bullet transforms
        // hold no scale, so scale goes into each child shape instead.
        btTransform toLocal = bodyWorld.inverse();
        for (Collider* c : r.colliders) {
            std::unique_ptr<btCollisionShape> child(c->CreateShape(AbsScale(c->transform())));
            compound->addChildShape(toLocal * ColliderWorld(*c), child.get());
            r.childShapes.push_back(std::move(child));
        }
        r.compound = true;
        r.shape = std::move(compound);
        use = r.shape.get();
    }
    r.body->setCollisionShape(use);
    // A Bullet body has one friction and one restitution value, so the first collider in the list
    // decides for all of them.
    if (!r.colliders.empty()) {
        r.body->setFriction(r.colliders[0]->friction());
        r.body->setRestitution(r.colliders[0]->bounciness());
    }
    if (r.inWorld) {
        // Cached pairs hold contact algorithms chosen for the old shape, so they are dropped
        // before the old shape is freed at the end of this function. The bounds are then refreshed
        // for the new one.
        world->getPairCache()->cleanProxyFromPairs(r.body->getBroadphaseHandle(), dispatcher.get());
        world->updateSingleAabb(r.body.get());
    }
    r.shapeDirty = false;
    r.layer = rb.gameObject().layer;
    UpdateFilter(*r.body, r.layer, r.group, r.mask, !r.colliders.empty());
    // Comes last because the inertia is calculated from the shape just installed.
    ApplyBodySettings(r);
}

void PhysicsWorld::UpdateFilter(btCollisionObject& o, int layer, int& group, int& mask, bool hasShape) {
    int l = std::clamp(layer, 0, 31);
    // Each layer is one bit: layer 3 gives group 8. Without a shape both values are 0, so the body
    // pairs with nothing.
    group = hasShape ? static_cast<int>(1u << l) : 0;
    mask = hasShape ? static_cast<int>(ProjectSettings::Get().collisionMask[static_cast<size_t>(l)]) : 0;
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    // Before the object enters the world there is no proxy; the caller passes the group and mask
    // on when adding it.
    if (!proxy) return;
    // Leaving early when nothing changed keeps the cached contacts of resting objects.
    if (proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask) return;
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
    world->getPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
}

void PhysicsWorld::Teleport(PhysicsBodyRecord& r, const btTransform& to) {
    // World, interpolation and motion state poses are set alike so that none keeps the old place.
    // The bounding box is not touched here; SyncForQuery refreshes it after the call.
    btRigidBody& b = *r.body;
    b.setWorldTransform(to);
    b.setInterpolationWorldTransform(to);
    r.motion->setWorldTransform(to);
    // Velocity (and any force added for this step) is kept.
    b.setInterpolationLinearVelocity(b.getLinearVelocity());
    b.setInterpolationAngularVelocity(b.getAngularVelocity());
    b.activate(true);
}

// ---- colliders ----------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.record) return;
    auto rec = std::make_unique<PhysicsColliderRecord>();
    rec->component = &c;
    c.record = rec.get();
    colliders.push_back(std::move(rec));
    structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c, bool fireExits) {
    PhysicsColliderRecord* r = c.record;
    if (!r) return;
    // Must run while the record still exists, since it takes the shape out of the world and out of
    // the owner's list.
    UnplaceCollider(*r);
    c.record = nullptr;
    std::erase_if(colliders, [r](const std::unique_ptr<PhysicsColliderRecord>& x) { return x.get() == r; });
    // Without exit events the touching pairs are dropped silently, whichever side of the pair this
    // collider is on.
    if (fireExits) EndTouchesOf(c);
    else {
        uint64_t id = c.InstanceId();
        std::erase_if(touching, [id](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
    }
}

// Any change is handled by taking the collider out completely; the next Flush places it again from
// its current values.
void PhysicsWorld::ColliderChanged(Collider& c) {
    if (c.record) UnplaceCollider(*c.record);
}

PhysicsBodyRecord* PhysicsWorld::FindBodyFor(const Collider& c) const {
    // The search starts at the collider's own object, so the nearest body wins. A Rigidbody
    // without a record is passed over and the search goes on upwards.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->record) return rb->record;
    }
    return nullptr;
}

void PhysicsWorld::PlaceCollider(PhysicsColliderRecord& r) {
    Collider& c = *r.component;
    PhysicsBodyRecord* body = FindBodyFor(c);
    r.owner = body;
    r.layer = c.gameObject().layer;
    r.pending = false;
    // A Bullet object has a single filter group and a single contact response flag. A trigger, or
    // a collider on another layer than its body, therefore needs its own object and only rides
    // along.
    if (body && !c.isTrigger() && r.layer == body->component->gameObject().layer) {
        r.inCompound = true;
        body->colliders.push_back(&c);
        // The shape itself is made later in RebuildShape, which Flush runs after all pending
        // colliders are placed.
        body->shapeDirty = true;
        return;
    }
    r.inCompound = false;
    r.shape.reset(c.CreateShape(AbsScale(c.transform())));
    r.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r.object;
    o.setCollisionShape(r.shape.get());
    o.setUserPointer(&r);
    o.setUserIndex(static_cast<int>(PhysicsObjectKind::COLLIDER));
    // A riding collider is moved by code at each step, so it is kinematic; one without a body is
    // static.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(c.friction());
    o.setRestitution(c.bounciness());
    o.setWorldTransform(ColliderWorld(c));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    o.forceActivationState(DISABLE_DEACTIVATION);
    UpdateFilter(o, r.layer, r.group, r.mask, true);
    world->addCollisionObject(&o, r.group, r.mask);
    r.lastVersion = c.transform().Version();
}

void PhysicsWorld::UnplaceCollider(PhysicsColliderRecord& r) {
    // The owner's record must still be valid here. Its shape is marked for a rebuild so that the
    // removed collider does not stay part of it.
    if (r.inCompound && r.owner) {
        std::erase(r.owner->colliders, r.component);
        r.owner->shapeDirty = true;
    }
    if (r.object) {
        // The object leaves the world before it is destroyed, and its shape is freed after it.
        world->removeCollisionObject(r.object.get());
        r.object.reset();
    }
    r.shape.reset();
    r.owner = nullptr;
    r.inCompound = false;
    r.pending = true;
    structureDirty = true;
}

void PhysicsWorld::RehomeColliders(PhysicsBodyRecord* from, Transform& root) {
    for (auto& c : colliders) {
        if (c->pending) continue;
        // With a body given, its own colliders are chosen and root is ignored; with null, the
        // hierarchy under root decides, which also catches colliders that were static until now.
        if (from ? c->owner == from : c->component->transform().IsChildOf(root)) UnplaceCollider(*c);
    }
}

// ---- joints -------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(CharacterJoint& j) {
    if (j.record) return;
    auto rec = std::make_unique<PhysicsJointRecord>();
    rec->component = &j;
    j.record = rec.get();
    joints.push_back(std::move(rec));
    structureDirty = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& j) {
    PhysicsJointRecord* r = j.record;
    if (!r) return;
    DropJoint(*r);
    j.record = nullptr;
    std::erase_if(joints, [r](const std::unique_ptr<PhysicsJointRecord>& x) { return x.get() == r; });
}

void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (!j.record) return;
    // The old constraint goes at once, while its replacement waits for the next Flush.
    DropJoint(*j.record);
    j.record->dirty = true;
    structureDirty = true;
}

void PhysicsWorld::DropJoint(PhysicsJointRecord& r) {
    if (r.constraint) {
        world->removeConstraint(r.constraint.get());
        // A sleeping body would otherwise keep hanging in the air after its joint has gone.
        if (r.a && r.a->body) r.a->body->activate(true);
        if (r.b && r.b->body) r.b->body->activate(true);
    }
    r.constraint.reset();
    r.a = r.b = nullptr;
}

void PhysicsWorld::DetachJoints(PhysicsBodyRecord& body) {
    // Joints that have no constraint are marked too, so the next Flush tries them again.
    for (auto& j : joints)
        if (j->a == &body || j->b == &body || !j->constraint) {
            DropJoint(*j);
            j->dirty = true;
            structureDirty = true;
        }
}

void PhysicsWorld::BuildJoint(PhysicsJointRecord& r) {
    DropJoint(r);
    // Cleared before the early returns, so an incomplete joint is not retried at every Flush but
    // only once something marks it again.
    r.dirty = false;
    CharacterJoint& cj = *r.component;
    Rigidbody* own = cj.GetComponent<Rigidbody>();
    if (!own || !own->record || !own->record->body) return;
    PhysicsBodyRecord* a = own->record;
    PhysicsBodyRecord* b = nullptr;
    // With no connection set, the joint holds on to the world. A connection that is set but has no
    // usable body yields no joint at all, rather than one fixed to the world.
    if (cj.connectionSet) {
        Rigidbody* other = cj.connected.Get();
        if (!other || !other->record || !other->record->body || other->record == a) return;
        b = other->record;
    }

    Transform& ta = cj.transform();
    glm::vec3 posA = ta.position();
    glm::quat rotA = ta.rotation();
    glm::vec3 worldAnchor = ta.TransformPoint(cj.anchor());
    // The anchor includes the object's scale, but Bullet's body frame has none, so only position
    // and rotation are undone: anchor (0, 1, 0) at scale 2 becomes (0, 2, 0).
    glm::vec3 localA = glm::inverse(rotA) * (worldAnchor - posA);

    glm::vec3 x = glm::length(cj.axis()) > 1e-6f ? glm::normalize(cj.axis()) : glm::vec3(1, 0, 0);
    // Removes the part of the swing axis that lies along x, leaving y perpendicular to the twist
    // axis. If nothing is left, the next line picks a world axis that is not nearly parallel to x.
    glm::vec3 y = cj.swingAxis() - glm::dot(cj.swingAxis(), x) * x;
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x.y * x : glm::vec3(0, 0, 1) - x.z * x;
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(x, y);
    glm::quat basis = glm::quat_cast(glm::mat3(x, y, z));
    // Bullet's twist limit is symmetric: turn the frame to the middle of [low, high].
    float lowTwist = std::min(cj.lowTwistLimit(), cj.highTwistLimit());
    // Limits given in the wrong order are swapped, so the half range passed to setLimit cannot be
    // negative: 70 and -20 give 45.
    float highTwist = std::max(cj.lowTwistLimit(), cj.highTwistLimit());
    glm::quat frameRotA = basis * glm::angleAxis(glm::radians((lowTwist + highTwist) * 0.5f), glm::vec3(1, 0, 0));
    glm::quat frameWorld = rotA * frameRotA;

    btTransform frameA = MakeBtTransform(localA, frameRotA);
    btTransform frameB;
    if (b) {
        Transform& tb = b->component->transform();
        // An automatic anchor is stored in the connected body's local space; without a connected
        // body it is stored in world space.
        if (cj.autoConfigureConnectedAnchor()) cj.connectedAnchorPoint = tb.InverseTransformPoint(worldAnchor);
        glm::vec3 worldConnected = tb.TransformPoint(cj.connectedAnchor());
        glm::quat rotB = tb.rotation();
        frameB = MakeBtTransform(glm::inverse(rotB) * (worldConnected - tb.position()), glm::inverse(rotB) * frameWorld);
        r.constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
    } else {
        if (cj.autoConfigureConnectedAnchor()) cj.connectedAnchorPoint = worldAnchor;
        frameB = MakeBtTransform(cj.connectedAnchor(), frameWorld);
        r.constraint = std::make_unique<btConeTwistConstraint>(*a->body, btTypedConstraint::getFixedBody(), frameA, frameB);
    }
    // Bullet: span1 turns about the frame's z axis, span2 about its y axis.
    auto span = [](float degrees) { return glm::radians(std::clamp(std::abs(degrees), 0.0f, 180.0f)); };
    // Limits pushed back hard (bias 0.8, like the joint ERP) so that a hard brake does not fold the rope.
    r.constraint->setLimit(span(cj.swing2Limit()), span(cj.swing1Limit()), span((highTwist - lowTwist) * 0.5f), 1.0f, JOINT_ERP);
    // For a cone twist constraint, axes 0 to 2 address the linear part, which pulls separated
    // anchors together again; the angular limits got their factor from setLimit.
    for (int axis = 0; axis < 3; ++axis) r.constraint->setParam(BT_CONSTRAINT_ERP, JOINT_ERP, axis);
    // Bullet's second argument disables collision between the joined bodies, hence the negation.
    world->addConstraint(r.constraint.get(), !cj.enableCollision());
    // Set only once the constraint exists, so a joint with a constraint has a non-null a;
    // SyncBeforeStep depends on this.
    r.a = a;
    r.b = b;
    a->body->activate(true);
    if (b) b->body->activate(true);
}

// ---- stepping -----------------------------------------------------------------------------------

void PhysicsWorld::Flush() {
    if (!structureDirty) return;
    // Cleared before the work starts, so a change flagged during it is kept for the next Flush.
    structureDirty = false;
    for (auto& r : bodies) {
        if (r->body) continue;
        Rigidbody& rb = *r->component;
        Transform& t = rb.transform();
        btTransform start = MakeBtTransform(t.position(), t.rotation());
        r->motion = std::make_unique<btDefaultMotionState>(start);
        // Shape and inertia are placeholders; shapeDirty is set below so that RebuildShape
        // replaces both before the body enters the world.
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), r->motion.get(), emptyShape.get(), btVector3(1, 1, 1));
        r->body = std::make_unique<btRigidBody>(info);
        r->body->setUserPointer(r.get());
        r->body->setUserIndex(static_cast<int>(PhysicsObjectKind::BODY));
        r->body->setLinearVelocity(ToBt(rb.pendingVelocity));
        r->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity));
        r->lastVersion = t.Version();
        r->shapeDirty = true;
        r->stepStart = r->kinematicTarget = start;
    }
    // Placing comes before the shape rebuild, because it fills the collider lists the compounds
    // are built from.
    for (auto& c : colliders)
        if (c->pending) PlaceCollider(*c);
    for (auto& r : bodies) {
        if (r->shapeDirty) RebuildShape(*r);
        if (!r->inWorld) {
            AddBodyToWorld(*r);
            r->lastVersion = r->component->transform().Version();
        }
    }
    // Joints come last, as they need the Bullet bodies of both ends.
    for (auto& j : joints)
        if (j->dirty) BuildJoint(*j);
}

void PhysicsWorld::SyncBeforeStep() {
    auto& settings = ProjectSettings::Get();
    // Layers (and the collision matrix) may change at run time.
    for (auto& r : bodies) {
        if (!r->body) continue;
        int layer = r->component->gameObject().layer;
        if (layer != r->layer) {
            r->layer = layer;
            // Whether a collider merges into the body depends on both having the same layer, so a
            // new body layer means placing all its colliders again.
            RehomeColliders(r.get(), r->component->transform());
            r->shapeDirty = true;
            structureDirty = true;
        } else if (r->group && static_cast<uint32_t>(r->mask) != settings.collisionMask[static_cast<size_t>(std::clamp(layer, 0, 31))]) {
            // Reached only with a non-zero group: a body without colliders has mask 0 on purpose
            // and would otherwise look outdated at every step.
            UpdateFilter(*r->body, r->layer, r->group, r->mask, true);
        }
    }
    for (auto& c : colliders) {
        if (c->pending) continue;
        int layer = c->component->gameObject().layer;
        if (layer != c->layer) UnplaceCollider(*c);
        else if (c->object && static_cast<uint32_t>(c->mask) != settings.collisionMask[static_cast<size_t>(std::clamp(layer, 0, 31))])
            UpdateFilter(*c->object, c->layer, c->group, c->mask, true);
    }
    // Applies the layer changes found above and also guarantees that every record has a Bullet
    // body, which the loops below use without checking.
    Flush();

    for (auto& r : bodies) {
        Transform& t = r->component->transform();
        uint64_t v = t.Version();
        // A dynamic body left alone since the last step stays where the simulation put it.
        bool needsPlacement = r->component->isKinematic() || v != r->lastVersion;
        btTransform placed = needsPlacement ? MakeBtTransform(t.position(), t.rotation()) : btTransform();
        if (r->component->isKinematic()) {
            r->moved = v != r->lastVersion;
            // The body moves from where it is to its transform *during* the step: Bullet sees it at
            // the start pose with the speed of the move (so what rests on it or hangs from it moves
            // along instead of lagging by one step), and it is put at the end pose after the step.
            btTransform from = r->queryMoved ? r->stepStart : r->body->getWorldTransform();
            // If a query already moved the body to its new pose, the start pose saved at that time
            // is used, so the step still covers the whole move.
            r->queryMoved = false;
            // The previous pose mirrors the target about the start. Moving from x = 1 to 1.5 gives
            // a previous x of 0.5, so Bullet measures the same 0.5 per step that the body is about
            // to travel.
            btQuaternion turn = placed.getRotation() * from.getRotation().inverse();
            // Bullet derives a kinematic body's speed from its previous pose to its motion state.
            btTransform previous(turn.inverse() * from.getRotation(), from.getOrigin() * 2 - placed.getOrigin());
            r->body->setWorldTransform(from);
            r->body->setInterpolationWorldTransform(previous);
            r->motion->setWorldTransform(from);
            r->kinematicTarget = placed;
            r->velocityBeforeStep = ToGlm((placed.getOrigin() - from.getOrigin()) / btScalar(stepSeconds));
        } else {
            if (v != r->lastVersion) Teleport(*r, placed);
            r->moved = false;
            r->velocityBeforeStep = ToGlm(r->body->getLinearVelocity());
        }
        // Stored only after the comparisons above, which need the version of the last step.
        r->lastVersion = v;
    }
    // Kinematic bodies do not wake what hangs on them; a moving anchor must.
    for (auto& j : joints) {
        if (!j->constraint) continue;
        if ((j->a && j->a->moved) || (j->b && j->b->moved)) {
            j->a->body->activate(true);
            if (j->b) j->b->body->activate(true);
        }
    }
    for (auto& c : colliders) {
        if (!c->object) continue;
        uint64_t v = c->component->transform().Version();
        // Riders are placed at every step even if their version is unchanged, because
        // WriteBackAfterStep left them at the body's end pose.
        if (c->owner || v != c->lastVersion) {
            btTransform w = ColliderWorld(*c->component);
            // A collider riding a kinematic body rides where the body is during the step (its start
            // pose), as the body's own shape does, not where the body ends up.
            if (c->owner && c->owner->body && c->owner->component->isKinematic())
                w = c->owner->body->getWorldTransform() * c->owner->kinematicTarget.inverse() * w;
            // For a kinematic owner the pose is shifted back by the body's move: with a start at x
            // = 2, a target at x = 3 and a collider at 3.5, it is placed at 2.5.
            c->object->setWorldTransform(w);
            c->lastVersion = v;
        }
    }
}

void PhysicsWorld::WriteBackAfterStep() {
    for (auto& r : bodies)
        if (r->body && r->component->isKinematic()) {
            r->body->setWorldTransform(r->kinematicTarget);
            r->body->setInterpolationWorldTransform(r->kinematicTarget);
            r->motion->setWorldTransform(r->kinematicTarget);
            // Ray casts before the next step must find it at its end pose, not where the step began.
            world->updateSingleAabb(r->body.get());
        }
    // A member vector is reused so that its memory is kept from step to step.
    std::vector<std::pair<int, PhysicsBodyRecord*>>& moving = movingBodies;
    moving.clear();
    for (auto& r : bodies)
        if (r->body && !r->component->isKinematic() && r->body->isActive()) moving.emplace_back(Depth(r->component->transform()), r.get());
    auto shallowFirst = [](auto& a, auto& b) { return a.first < b.first; };
    // Parents must be written before children, since moving a parent carries its children along
    // and would displace one already written. Depths 0, 2, 1 become 0, 1, 2; an order that already
    // fits skips the sort.
    if (!std::is_sorted(moving.begin(), moving.end(), shallowFirst)) std::stable_sort(moving.begin(), moving.end(), shallowFirst);
    for (auto& [depth, r] : moving) {
        const btTransform& w = r->body->getWorldTransform();
        r->component->transform().SetPositionAndRotation(ToGlm(w.getOrigin()), ToGlm(w.getRotation()));
    }
    // Record what physics wrote, once every body is written (a parent's write moves its children).
    for (auto& r : bodies)
        if (!r->component->isKinematic()) r->lastVersion = r->component->transform().Version();
    // Colliders riding a body follow it now, so queries between steps see them where the body is.
    for (auto& c : colliders)
        if (c->object && c->owner) {
            c->object->setWorldTransform(ColliderWorld(*c->component));
            c->lastVersion = c->component->transform().Version();
        }
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    // A step without length would also divide by zero when the kinematic speed is worked out.
    if (dt <= 0) return;
    stepSeconds = dt;
    SyncBeforeStep();
    // One substep as long as dt itself, so Bullet does not split the step or leave time over to
    // interpolate.
    world->stepSimulation(dt, 1, dt);
    ++steps;
    WriteBackAfterStep();
    ScanContacts();
}

void PhysicsWorld::SyncForQuery() {
    // Builds anything still pending, so an object added just before a query can already be hit.
    Flush();
    for (auto& r : bodies) {
        Transform& t = r->component->transform();
        uint64_t v = t.Version();
        if (v == r->lastVersion) continue;
        btTransform placed = MakeBtTransform(t.position(), t.rotation());
        if (r->component->isKinematic()) {
            // Only the first query after a step saves the start pose. If the body goes from 0 to
            // 1, is queried, then goes to 2 and is queried again, the start stays 0 and the step
            // sees a move of 2.
            if (!r->queryMoved) {
                r->stepStart = r->body->getWorldTransform();
                r->queryMoved = true;
            }
            r->body->setWorldTransform(placed);
            r->motion->setWorldTransform(placed);
            // lastVersion stays: the next step still sees the move (and the speed) as a whole.
        } else {
            Teleport(*r, placed);
            r->lastVersion = v;
        }
        // Ray casts search by bounding box first, so without this the body would be looked for at
        // its old place.
        world->updateSingleAabb(r->body.get());
    }
    for (auto& c : colliders) {
        if (!c->object) continue;
        uint64_t v = c->component->transform().Version();
        if (v == c->lastVersion) continue;
        c->object->setWorldTransform(ColliderWorld(*c->component));
        c->lastVersion = v;
        world->updateSingleAabb(c->object.get());
    }
}

void PhysicsWorld::SetGravity(const glm::vec3& value) {
    gravityValue = value;
    world->setGravity(ToBt(value));
    for (auto& r : bodies)
        if (r->body) {
            // Sets gravity per body, which keeps it at zero for kinematic bodies and those that do
            // not use it. Bodies not built yet read gravityValue when they are added.
            ApplyBodySettings(*r);
            r->body->activate(true);
        }
}

void PhysicsWorld::SetSolverIterations(int value) {
    // At least one pass is kept, because with none the solver would not resolve contacts or
    // joints.
    iterations = std::max(1, value);
    world->getSolverInfo().m_numIterations = iterations;
}

}  // namespace engine
