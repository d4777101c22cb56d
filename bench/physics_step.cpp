// Cost of one physics step of a level-sized world (kinematic vehicle, 10 cargo boxes, 6 ropes of 12
// links) through the engine's components, and of the same world made with Bullet calls directly.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/app/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace {

// Both levels are built from these numbers and must stay alike for the ratio to mean anything:
// ground, vehicle, 10 boxes, 6 anchors and 72 links make 90 bodies with 72 joints.
constexpr int ROPES = 6, LINKS = 12, CARGO = 10;
constexpr float LINK = 0.3f, SPEED = 5.0f, H = 0.02f;

// The integer divisions are intended. Box 5 gets x = -1.5 + 1 = -0.5, y = 1.5 + 1.05 = 2.55 and z
// = -3 + 1.5 * 2 = 0. The lower boxes, centred at 1.5 and one unit high, start exactly on the
// vehicle's top at y = 1.
glm::vec3 CargoAt(int i) { return {-1.5f + 1.0f * (i % 4), 1.5f + 1.05f * (i / 4 % 2), -3.0f + 1.5f * (i / 2)}; }
glm::vec3 AnchorAt(int r) { return {-2.2f + 0.9f * r, 4.0f, 0.0f}; }

// ---- through the engine ----------------------------------------------------------------------

struct EngineLevel {
    engine::Transform* vehicle = nullptr;
    EngineLevel() {
        // The engine is one shared instance, so whatever an earlier benchmark left in it has to go
        // first.
        engine::Engine::Get().Reset();
        engine::Application::isHeadless = true;
        engine::Scene* scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
        auto make = [&](const char* name, glm::vec3 p, engine::GameObject* parent = nullptr) {
            engine::GameObject* go = engine::GameObject::Create(name, scene);
            if (parent) go->transform().SetParent(&parent->transform());
            // Set after the parent, so that whatever parenting does to the position is
            // overwritten.
            go->transform().SetPosition(p);
            return go;
        };
        engine::GameObject* ground = make("Ground", {0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 400});
        engine::GameObject* car = make("Car", {0, 0.5f, 0});
        car->AddComponent<engine::BoxCollider>()->SetSize({5, 1, 10});
        car->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        vehicle = &car->transform();
        for (int i = 0; i < CARGO; ++i) {
            engine::GameObject* box = make("Cargo", CargoAt(i));
            box->AddComponent<engine::BoxCollider>();
            box->AddComponent<engine::Rigidbody>()->SetMass(2);
        }
        for (int r = 0; r < ROPES; ++r) {
            engine::GameObject* anchor = make("Anchor", AnchorAt(r), car);
            anchor->AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
            auto* previous = anchor->AddComponent<engine::Rigidbody>();
            previous->SetIsKinematic(true);
            for (int i = 0; i < LINKS; ++i) {
                // The rope starts out straight along z. Link centres lie at 0.15, 0.45 and so on
                // from the anchor, and each joint sits at its link's near end, where the previous
                // link ends. Only the anchor is a child of the car; the links follow through their
                // joints.
                engine::GameObject* link = make("Bone", AnchorAt(r) + glm::vec3(0, 0, LINK * (i + 0.5f)));
                auto* capsule = link->AddComponent<engine::CapsuleCollider>();
                capsule->SetDirection(2);
                capsule->SetRadius(0.04f);
                capsule->SetHeight(LINK);
                auto* rb = link->AddComponent<engine::Rigidbody>();
                rb->SetMass(0.1f);
                auto* joint = link->AddComponent<engine::CharacterJoint>();
                joint->SetAxis({0, 0, 1});
                joint->SetAnchor({0, 0, -LINK / 2});
                joint->SetConnectedBody(previous);
                previous = rb;
            }
        }
        // Equal to the frame time passed in Step, so that one frame stands for one physics step,
        // as in RawLevel.
        engine::Time::fixedDeltaTime = H;
    }
    void Step() {
        vehicle->SetPosition(vehicle->position() + glm::vec3(0, 0, SPEED * H));
        engine::Engine::Get().Frame(H);
    }
    ~EngineLevel() { engine::Engine::Get().Reset(); }
};

// ---- the same world with Bullet calls ----------------------------------------------------------

struct RawLevel {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four members above, so they must be declared before it. The
    // vectors below are destroyed in reverse order, joints first, then bodies, then the motion
    // states and shapes those bodies point to.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints;
    std::vector<std::pair<btRigidBody*, btVector3>> riders;  // kinematic bodies on the vehicle, offset
    btVector3 vehicleAt{0, 0.5f, 0};

    // Takes ownership of `shape`. The returned pointer stays valid while the vector grows, because
    // the vector holds pointers and the body itself does not move.
    btRigidBody* Add(btCollisionShape* shape, const btVector3& at, float mass, bool kinematic) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0 && !kinematic) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, motions.back().get(), shape, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        // The engine's defaults for what the level does not set: friction 0.6, angular drag 0.05.
        b->setFriction(0.6f);
        // Bullet multiplies the angular velocity by (1 - damping)^H each step. This value makes
        // that factor 1 / (1 + 0.05 * H): with H = 0.02, damping is 1 - 1.001^-50, about 0.0488,
        // and a step scales the spin by 1 / 1.001.
        if (!kinematic && mass > 0) b->setDamping(0, 1.0f - std::pow(1.0f + 0.05f * H, -1.0f / H));
        if (kinematic) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(b);
        // Bullet puts a body without mass to sleep when it is added and passes over sleeping
        // bodies when it reads kinematic motion, so the vehicle and the anchors must be kept
        // awake.
        if (kinematic) b->forceActivationState(DISABLE_DEACTIVATION);
        return b;
    }
    RawLevel() {
        world.getSolverInfo().m_numIterations = 20;
        world.setGravity(btVector3(0, -9.81f, 0));
        // btBoxShape takes half extents, so this is the 40 by 1 by 400 ground of EngineLevel.
        Add(new btBoxShape(btVector3(20, 0.5f, 200)), btVector3(0, -0.5f, 0), 0, false);
        riders.emplace_back(Add(new btBoxShape(btVector3(2.5f, 0.5f, 5)), vehicleAt, 0, true), btVector3(0, 0, 0));
        for (int i = 0; i < CARGO; ++i) {
            glm::vec3 p = CargoAt(i);
            Add(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), btVector3(p.x, p.y, p.z), 2, false);
        }
        for (int r = 0; r < ROPES; ++r) {
            glm::vec3 a = AnchorAt(r);
            btVector3 anchorAt(a.x, a.y, a.z);
            btRigidBody* previous = Add(new btSphereShape(0.05f), anchorAt, 0, true);
            riders.emplace_back(previous, anchorAt - vehicleAt);
            for (int i = 0; i < LINKS; ++i) {
                // Bullet's capsule height leaves out the round ends: 0.3 - 2 * 0.04 = 0.22 gives a
                // link 0.3 long in all.
                btRigidBody* link = Add(new btCapsuleShapeZ(0.04f, LINK - 0.08f), anchorAt + btVector3(0, 0, LINK * (i + 0.5f)), 0.1f, false);
                // A cone-twist joint twists about its frame's x axis; turning by -90 degrees about
                // y lays that axis along the link's z.
                btTransform frameA(btQuaternion(btVector3(0, 1, 0), -SIMD_HALF_PI), btVector3(0, 0, -LINK / 2));
                // The same joint frame seen from the previous body, so the joint starts without
                // any error to correct. For the second link the point lies at z = +0.15 in the
                // first one, its far end.
                btTransform frameB = previous->getWorldTransform().inverse() * link->getWorldTransform() * frameA;
                joints.push_back(std::make_unique<btConeTwistConstraint>(*link, *previous, frameA, frameB));
                joints.back()->setLimit(0.7f, 0.7f, 0.35f, 1.0f, 0.8f);
                for (int axis = 0; axis < 3; ++axis) joints.back()->setParam(BT_CONSTRAINT_ERP, 0.8f, axis);
                // `true` turns off collisions between the two joined bodies, whose capsules
                // overlap at the joint and would push against it.
                world.addConstraint(joints.back().get(), true);
                previous = link;
            }
        }
    }
    // The riders' motion states are moved before the step because Bullet reads kinematic positions
    // from there. Step time and fixed step are both H, so each call makes one substep without
    // interpolation.
    void Step() {
        vehicleAt += btVector3(0, 0, SPEED * H);
        for (auto& [body, offset] : riders)
            body->getMotionState()->setWorldTransform(btTransform(btQuaternion::getIdentity(), vehicleAt + offset));
        world.stepSimulation(H, 1, H);
    }
    // Joints leave the world before the bodies they connect, and both before the vectors free
    // them, since the world outlives those vectors.
    ~RawLevel() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

// Contact points Bullet kept after a step (manifolds summed): what its narrow phase and solver worked on.
int ContactPoints(btDiscreteDynamicsWorld& world) {
    int points = 0;
    btDispatcher* d = world.getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) points += d->getManifoldByIndexInternal(i)->getNumContacts();
    return points;
}

template <class Level>
void StepLevel(benchmark::State& state) {
    // Built outside the timed loop and anew for each repetition, so every repetition starts from
    // the same state.
    Level level;
    for (auto _ : state) level.Step();
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Both worlds stepped in turn in one run: the ratio is the engine's overhead over plain Bullet.
void EngineOverRawRatio(benchmark::State& state) {
    EngineLevel engineLevel;
    RawLevel raw;
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, rawSeconds = 0;
    double engineContacts = 0, rawContacts = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engineLevel.Step();
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Counted after the last clock reading, so the counting is in neither sum. The contact
        // counters show whether both worlds had similar work, without which the ratio says little.
        engineContacts += ContactPoints(engine::PhysicsWorld::Get().World());
        rawContacts += ContactPoints(raw.world);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_us_per_step"] = engineSeconds / n * 1e6;
    state.counters["bullet_us_per_step"] = rawSeconds / n * 1e6;
    state.counters["engine_contacts_per_step"] = engineContacts / n;
    state.counters["bullet_contacts_per_step"] = rawContacts / n;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
}

}  // namespace

// A fixed count makes both levels cover the same stretch of simulation: 361 steps of 0.02 s are
// 7.22 s, in which the vehicle moves 36.1 units and stays well over ground that reaches 200 units
// ahead.
BENCHMARK_TEMPLATE(StepLevel, EngineLevel)->Name("EngineLevelStep")->Iterations(361)->Repetitions(3);
BENCHMARK_TEMPLATE(StepLevel, RawLevel)->Name("RawBulletLevelStep")->Iterations(361)->Repetitions(3);
BENCHMARK(EngineOverRawRatio)->Iterations(361)->Repetitions(3);
BENCHMARK_MAIN();
