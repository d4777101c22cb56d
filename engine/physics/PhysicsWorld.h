#pragma once
// The Bullet world behind the physics components (physics sources and tests only).
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/loop/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsDebugLine.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Ref.h"

namespace engine {

class CharacterJoint;
class Collider;
class Rigidbody;
class Transform;

// Tag stored in btCollisionObject::getUserIndex to tell what its user pointer is.
enum class PhysicsObjectKind : int { NONE = 0, BODY = 1, COLLIDER = 2 };

// One Rigidbody in the world: a btRigidBody whose shape is its compound colliders.
struct PhysicsBodyRecord {
    Rigidbody* component = nullptr;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;                    // the body's shape (compound or single)
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;  // owned children of a compound
    std::vector<Collider*> colliders;  // colliders making up the shape, in compound child order
    bool compound = false;
    bool shapeDirty = true;
    bool inWorld = false;
    bool moved = false;  // kinematic: its transform moved since the last step
    bool queryMoved = false;  // kinematic: placed early for a query; stepStart is where the step begins
    btTransform stepStart;
    glm::vec3 velocityBeforeStep{0};  // for the relative velocity of new contacts
    btTransform kinematicTarget;  // kinematic: where the current step ends
    uint64_t lastVersion = 0;
    int layer = 0;
    int group = 0, mask = 0;
};

// A collider with a collision object of its own: static (no body), or attached to a body and
// following it (triggers and colliders on another layer than their body).
struct PhysicsColliderRecord {
    Collider* component = nullptr;
    PhysicsBodyRecord* owner = nullptr;  // body it rides with or is part of; nullptr: static
    bool inCompound = false;             // part of owner's shape, no object of its own
    bool pending = true;                 // waits for the next Flush to be placed
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    uint64_t lastVersion = 0;
    int layer = 0;
    int group = 0, mask = 0;
};

struct PhysicsJointRecord {
    CharacterJoint* component = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    PhysicsBodyRecord* a = nullptr;
    PhysicsBodyRecord* b = nullptr;
    bool dirty = true;
};

class PhysicsWorld final : public EngineSystem {
public:
    // The world of the process, created (and registered with the engine) on first use.
    static PhysicsWorld& Get();

    int Order() const override { return -100; }
    void OnPhysicsStep(float dt) override;
    void OnShutdown() override { Clear(); }
    void OnEngineReset() override { Clear(); }

    // Component hooks.
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool fireExits);
    void ColliderChanged(Collider& c);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);
    void JointChanged(CharacterJoint& j);
    // Body settings changed (mass, kinematic, damping, gravity, constraints).
    void ApplyBodySettings(PhysicsBodyRecord& r);

    // Brings Bullet up to date with enabled/disabled components (done before each step and query).
    void Flush();
    // Flush, and move what code moved since the last step, so that queries see the scene as it is.
    void SyncForQuery();

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask);
    glm::vec3 gravity() const { return gravityValue; }
    void SetGravity(const glm::vec3& value);
    int solverIterations() const { return iterations; }
    void SetSolverIterations(int value);
    std::vector<PhysicsDebugLine> DebugLines();

    btDiscreteDynamicsWorld& World() { return *world; }
    int BodyCount() const { return static_cast<int>(bodies.size()); }
    int ColliderObjectCount() const;
    int JointCount() const;
    // Steps taken since the world was (re)created.
    uint64_t StepCount() const { return steps; }

private:
    PhysicsWorld();
    void CreateWorld();
    void Clear();

    PhysicsBodyRecord* FindBodyFor(const Collider& c) const;
    void PlaceCollider(PhysicsColliderRecord& r);
    void UnplaceCollider(PhysicsColliderRecord& r);
    void RebuildShape(PhysicsBodyRecord& r);
    void RehomeColliders(PhysicsBodyRecord* from, Transform& root);
    void DetachJoints(PhysicsBodyRecord& r);
    void BuildJoint(PhysicsJointRecord& r);
    void DropJoint(PhysicsJointRecord& r);
    void AddBodyToWorld(PhysicsBodyRecord& r);
    void UpdateFilter(btCollisionObject& o, int layer, int& group, int& mask, bool hasShape);
    void SyncBeforeStep();
    void WriteBackAfterStep();
    void Teleport(PhysicsBodyRecord& r, const btTransform& to);

    // Contacts (PhysicsContacts.cpp).
    struct Touch {
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        bool trigger = false;
        std::vector<ContactPoint> contacts;  // seen from a (normals towards a)
        glm::vec3 relativeVelocity{0};       // of b relative to a
        uint64_t scan = 0;                   // ScanContacts pass that last saw it
        bool began = false;                  // first seen by that pass
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct TouchEvent {
        PairKey key;
        Touch touch;
        bool enter = true;
    };
    Collider* ColliderAt(const btCollisionObject* o, int childIndex) const;
    void ScanContacts();
    void Dispatch(std::vector<TouchEvent>& events);
    void Deliver(const TouchEvent& e, bool sideA);
    void EndTouchesOf(Collider& c);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btEmptyShape> emptyShape;

    std::vector<std::unique_ptr<PhysicsBodyRecord>> bodies;
    std::vector<std::unique_ptr<PhysicsColliderRecord>> colliders;
    std::vector<std::unique_ptr<PhysicsJointRecord>> joints;
    bool structureDirty = false;
    std::map<PairKey, Touch> touching;
    uint64_t contactScans = 0;
    std::vector<std::pair<int, PhysicsBodyRecord*>> movingBodies;  // WriteBackAfterStep, kept for its capacity
    glm::vec3 gravityValue{0, -9.81f, 0};
    int iterations = 20;
    uint64_t steps = 0;
    float stepSeconds = 0.02f;
};

}  // namespace engine
