/*
 * Steps rigid bodies through short scenes and checks where they end up and how fast they move: at
 * rest, carried, pushed, shoved, frozen, teleported, switched off. The tests build their bodies
 * with the fixture's helpers, advance with Step, then read positions from the transform and speeds
 * from the Rigidbody. Several let things settle first, because a body still landing would spoil
 * the later readings. Expected values are worked out from Time::fixedDeltaTime where the motion is
 * free, and get wider tolerances where contact and friction decide.
 */
#include <cmath>

#include "PhysicsFixture.h"

using engine::ForceMode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;

TEST_F(PhysicsTest, BoxFallsAndRestsOnStaticBox) {
    // The ground is 1 high and centred on y 0, so its top is at 0.5. A box with half height 0.5
    // must therefore come to rest with its centre at 1.0.
    StaticBox("Ground", {0, 0, 0}, {10, 1, 10});
    Rigidbody* box = BodyBox("Box", {0.3f, 3, -0.2f}, {1, 1, 1});
    Step(10);
    EXPECT_LT(box->transform().position().y, 3.0f) << "falls";
    EXPECT_LT(box->velocity().y, -1.0f);
    Step(150);
    glm::vec3 p = box->transform().position();
    EXPECT_NEAR(p.y, 1.0f, 0.02f) << "rests on the ground's top face";
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_NEAR(p.z, -0.2f, 0.01f);
    EXPECT_LT(glm::length(box->velocity()), 0.05f);
    EXPECT_NEAR(glm::dot(box->transform().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-3f) << "does not tip";
    // The transform is exactly what the body reports.
    EXPECT_EQ(box->transform().position(), box->position());
}

TEST_F(PhysicsTest, KinematicCarrierMovedEveryStepCarriesItsLoad) {
    Rigidbody* carrier = BodyBox("Carrier", {0, 0, 0}, {6, 0.5f, 6}, 1, true);
    // The carrier's top is at 0.25 and the load's half height is 0.5, so at y 0.75 the load starts
    // in contact instead of dropping on.
    Rigidbody* load = BodyBox("Load", {0, 0.75f, 0}, {1, 1, 1});
    Step(30);  // settle
    float startX = load->transform().position().x;
    // Speeds up gently (friction can follow), then holds its speed.
    const float speed = 1.5f, h = engine::Time::fixedDeltaTime;
    for (int i = 0; i < 100; ++i) {
        // The ramp reaches full speed at i = 49 (1.5 * 50 / 50), and min holds it there for the
        // other 50 steps. A jump to full speed could make the load slip and fall behind.
        float v = std::min(speed, speed * (i + 1) / 50.0f);
        // One move of v * h before each single step is what makes the body's velocity read v.
        // Several moves before one step, or several steps after one move, would give another
        // speed.
        carrier->transform().SetPosition(carrier->transform().position() + glm::vec3(v * h, 0, 0));
        Step();
    }
    EXPECT_NEAR(carrier->velocity().x, speed, 1e-3f) << "Bullet sees the kinematic motion as velocity";
    // The carrier starts at x 0, so its final x is the distance it travelled and can be compared
    // directly with how far the load was carried.
    float carried = load->transform().position().x - startX;
    EXPECT_NEAR(carried, carrier->transform().position().x, 0.02f) << "friction carries the load along";
    EXPECT_NEAR(load->velocity().x, speed, 0.1f);
    EXPECT_NEAR(load->transform().position().y, 0.75f, 0.03f);
}

TEST_F(PhysicsTest, KinematicPusherPushesABoxAhead) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // The front face starts at -1.75 and the box's back at -0.5. At 0.04 a step the gap of 1.25
    // closes after about 32 steps, once the box has settled. After 150 steps the pusher is at x 4.
    Rigidbody* pusher = BodyBox("Pusher", {-2, 0.5f, 0}, {0.5f, 1, 3}, 1, true);
    Rigidbody* box = BodyBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    Step(20);
    for (int i = 0; i < 150; ++i) {
        pusher->transform().SetPosition(pusher->transform().position() + glm::vec3(0.04f, 0, 0));
        Step();
    }
    // 0.25 and 0.5 are the half widths along x, which turn the centres into the two faces that
    // touch. The 0.05 allowed below covers slight contact overlap.
    float pusherFront = pusher->transform().position().x + 0.25f;
    float boxBack = box->transform().position().x - 0.5f;
    EXPECT_GT(box->transform().position().x, 3.0f) << "pushed";
    EXPECT_GT(boxBack, pusherFront - 0.05f) << "and not passed through";
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    const float h = engine::Time::fixedDeltaTime;
    const float m = 2.0f;
    const glm::vec3 v(0, 0, 10);
    // Expected speeds for a push of 10 on mass 2: FORCE gives 10 * h / 2, ACCELERATION ignores the
    // mass and gives 10 * h, IMPULSE gives 5 at once, and VELOCITY_CHANGE gives 10 whatever the
    // mass.
    struct Case {
        ForceMode mode;
        float expectedSpeed;
    } cases[] = {
        {ForceMode::FORCE, 10 * h / m},
        {ForceMode::ACCELERATION, 10 * h},
        {ForceMode::IMPULSE, 10 / m},
        {ForceMode::VELOCITY_CHANGE, 10},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = BodyBox("Body", {0, 0, 0}, {1, 1, 1}, m);
        rb->SetUseGravity(false);
        Step();
        rb->AddForce(v, c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // A continuous force lasts for one step only.
        Step();
        // A force that stayed on would double the speed here, for FORCE from 10 * h / m to 20 * h
        // / m.
        EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // The cases all place their body at the origin, so the old one has to be gone before the
        // next is made, or the two would overlap and push each other apart.
        engine::Object::Destroy(&rb->gameObject());
        Step();
    }
}

TEST_F(PhysicsTest, ForceAddedInFixedUpdateActsInThatStep) {
    // Pushes from inside FixedUpdate for its first three calls. After that the counter just runs
    // below zero and no more force is added.
    struct Pusher : engine::Component {
        engine::Rigidbody* rb = nullptr;
        int steps = 3;
        void FixedUpdate() override {
            if (steps-- > 0) rb->AddForce({0, 0, 0.7f});
        }
    };
    Rigidbody* rb = BodyBox("Cargo", {0, 0, 0}, {1, 1, 1}, 0.5f);
    rb->SetUseGravity(false);
    // The pointer is set before the first Step, so FixedUpdate never runs with a null rb.
    rb->gameObject().AddComponent<Pusher>()->rb = rb;
    Step(5);
    // Five steps run but three of them push: 3 * 0.7 * h / 0.5 = 4.2 * h. A lost push or one that
    // lasted longer would change the sum.
    EXPECT_NEAR(rb->velocity().z, 3 * 0.7f * engine::Time::fixedDeltaTime / 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, FrozenRotationAboutXHolds) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* box = BodyBox("Box", {0, 1, 0}, {1, 2, 1});
    // The freeze is in place before the torque arrives, so the impulse about x must leave no spin
    // at all, not merely be damped later.
    box->SetConstraints(RigidbodyConstraints::FREEZE_ROTATION_X);
    Step(10);
    // A tall box shoved along z at its centre tips forward about x unless that is frozen.
    box->AddTorque({50, 0, 0}, ForceMode::IMPULSE);
    for (int i = 0; i < 60; ++i) {
        box->AddForce({0, 0, 60});
        Step();
        // ASSERT ends the test at the first step that spins, so the step number names the moment
        // the freeze gave way.
        ASSERT_NEAR(box->angularVelocity().x, 0.0f, 1e-5f) << "step " << i;
    }
    // A turn about x tilts the up vector into z, so up().z measures the pitch.
    EXPECT_NEAR(box->transform().up().z, 0.0f, 0.01f) << "no pitch";
    EXPECT_GT(box->transform().position().z, 1.0f) << "it slid instead";

    // Rotation about y is still free.
    box->AddTorque({0, 5, 0}, ForceMode::IMPULSE);
    // Read without a Step in between: a torque impulse changes the angular velocity at once.
    EXPECT_GT(box->angularVelocity().y, 0.1f);
    EXPECT_NEAR(box->angularVelocity().x, 0.0f, 1e-5f);
    // Clearing the freeze frees x again.
    box->SetConstraints(RigidbodyConstraints::NONE);
    box->AddTorque({5, 0, 0}, ForceMode::IMPULSE);
    EXPECT_GT(std::abs(box->angularVelocity().x), 0.1f);
}

// The counterpart of the frozen case: same ground, box, torque and pushes, but no constraint. It
// shows that the shove is strong enough to tip the box, without which the frozen test would prove
// nothing. An up().z of 0.1 is a tilt of about 6 degrees, and abs accepts either direction.
TEST_F(PhysicsTest, TheSameShoveTipsAnUnfrozenBox) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* box = BodyBox("Box", {0, 1, 0}, {1, 2, 1});
    Step(10);
    box->AddTorque({50, 0, 0}, ForceMode::IMPULSE);
    for (int i = 0; i < 60; ++i) {
        box->AddForce({0, 0, 60});
        Step();
    }
    EXPECT_GT(std::abs(box->transform().up().z), 0.1f);
}

TEST_F(PhysicsTest, KinematicSwitchAtRunTimeKeepsTheBodyInPlace) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* box = BodyBox("Box", {0, 3, 0}, {1, 1, 1}, 1, true);
    Step(30);
    EXPECT_FLOAT_EQ(box->transform().position().y, 3.0f) << "kinematic bodies ignore gravity";
    box->SetIsKinematic(false);
    Step(100);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    // From here the transform decides the position: the body is lifted from the ground to y 2 and
    // has to hang there exactly, with no leftover fall.
    box->SetIsKinematic(true);
    box->transform().SetPosition({0, 2, 0});
    Step(10);
    EXPECT_FLOAT_EQ(box->transform().position().y, 2.0f);
    // Switching back to dynamic: gravity acts again.
    box->SetIsKinematic(false);
    Step(5);
    EXPECT_LT(box->transform().position().y, 2.0f);
}

TEST_F(PhysicsTest, GravitySetAtRunTimeAppliesToExistingBodies) {
    Rigidbody* rb = BodyBox("Body", {0, 0, 0}, {1, 1, 1});
    // The three bodies stand 5 apart along x, so that none touches another and gravity alone sets
    // their speeds.
    Rigidbody* floating = BodyBox("Floating", {5, 0, 0}, {1, 1, 1});
    floating->SetUseGravity(false);
    Step();
    engine::Physics::SetGravity({0, -2, 0});
    EXPECT_EQ(engine::Physics::gravity(), glm::vec3(0, -2, 0));
    // The step before the change already gave the body some speed under the old gravity, so only
    // the difference from v0 shows the new one. The late body starts at rest and needs no such
    // correction.
    glm::vec3 v0 = rb->velocity();
    Step(10);
    EXPECT_NEAR(rb->velocity().y - v0.y, -2 * 10 * engine::Time::fixedDeltaTime, 1e-4f);
    EXPECT_FLOAT_EQ(floating->velocity().y, 0.0f);
    // A body made afterwards falls with the new gravity too.
    Rigidbody* late = BodyBox("Late", {10, 0, 0}, {1, 1, 1});
    Step(10);
    EXPECT_NEAR(late->velocity().y, -2 * 10 * engine::Time::fixedDeltaTime, 1e-4f);
}

TEST_F(PhysicsTest, DynamicChildOfAMovedParentMovesWithItAndKeepsItsVelocity) {
    // The parent has no Rigidbody; the child has. A move of the parent must therefore reach the
    // child's body through the transform hierarchy.
    engine::GameObject* parent = Make("Container", {0, 0, 0});
    engine::GameObject* child = Make("Cargo", {1, 0, 0}, parent);
    child->AddComponent<engine::BoxCollider>();
    auto* rb = child->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 1});
    Step();
    glm::vec3 before = child->transform().position();
    parent->transform().SetPosition({5, 0, 0});
    Step();
    glm::vec3 after = child->transform().position();
    // x takes the parent's shift of 5, while z advances by one step of the body's own speed. Both
    // must show up in the same step.
    EXPECT_NEAR(after.x, before.x + 5, 1e-4f);
    EXPECT_NEAR(after.z, before.z + 1 * engine::Time::fixedDeltaTime, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 1, 1e-5f);
    EXPECT_NEAR(rb->position().x, after.x, 1e-5f);

    // Re-parenting keeps the world placement, and the body stays where it was.
    child->transform().SetParent(nullptr);
    Step();
    EXPECT_NEAR(child->transform().position().x, after.x, 1e-4f);
    parent->transform().SetPosition({-20, 0, 0});
    Step();
    EXPECT_NEAR(child->transform().position().x, after.x, 1e-4f) << "no longer follows the old parent";
}

TEST_F(PhysicsTest, CodeMovingADynamicBodyTeleportsIt) {
    Rigidbody* rb = BodyBox("Clip", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Step();
    // This also sets x back to 0, so after the next step x is one step of travel, h, and not 2 *
    // h. The jump itself must not count as velocity.
    rb->transform().SetPosition({0, 10, 0});
    Step();
    EXPECT_NEAR(rb->transform().position().y, 10, 1e-5f);
    EXPECT_NEAR(rb->transform().position().x, engine::Time::fixedDeltaTime, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, BodiesComeAndGoWithTheirObjects) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* rb = BodyBox("Box", {0, 2, 0}, {1, 1, 1});
    Step();
    EXPECT_EQ(engine::Physics::BodyCount(), 1);
    rb->gameObject().SetActive(false);
    // Deactivating takes the body out of the world at once, with no Step between. The destroyed
    // object further down is counted after a Step.
    EXPECT_EQ(engine::Physics::BodyCount(), 0);
    float y = rb->transform().position().y;
    Step(20);
    EXPECT_FLOAT_EQ(rb->transform().position().y, y) << "an inactive body does not move";
    rb->gameObject().SetActive(true);
    Step(100);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
    engine::Object::Destroy(&rb->gameObject());
    Step();
    EXPECT_EQ(engine::Physics::BodyCount(), 0);
    // The ground has a collider but no Rigidbody, so it counts here and not in BodyCount, which
    // was 1 with both objects present.
    EXPECT_EQ(engine::Physics::ColliderObjectCount(), 1) << "only the ground is left";
}

// A drum lying along z on the ground and a box of the same outline get the same sideways shove:
// the drum rolls on (turning about its axis, travelling on), the box slides a little and stops
// upright. A bundle of two drums on one body rests on the ground without rolling away by itself.
TEST_F(PhysicsTest, ACylinderOnItsSideRollsWhereABoxSlidesAndStops) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 20});
    // Direction 2 lays the cylinder along z. With radius 0.5 and its centre at y 0.5 the drum just
    // touches the ground, and a push along x can roll it.
    auto drum = [&](const std::string& name, glm::vec3 at) {
        engine::GameObject* go = Make(name, at);
        auto* c = go->AddComponent<engine::CylinderCollider>();
        c->SetRadius(0.5f);
        c->SetHeight(1.5f);
        c->SetDirection(2);
        return go->AddComponent<Rigidbody>();
    };
    Rigidbody* rolling = drum("Drum", {-4, 0.5f, 0});
    Rigidbody* box = BodyBox("Box", {4, 0.5f, 0}, {1, 1, 1.5f});
    engine::GameObject* bundle = Make("Bundle", {0, 0.25f, 5});
    // Pipes of radius 0.25 with centres 0.5 apart just touch each other. Their colliders sit on
    // child objects and the one Rigidbody on the parent, so they act as a single body that cannot
    // roll like a lone drum.
    for (float x : {-0.25f, 0.25f}) {
        auto* c = Make("Pipe", {x, 0.25f, 5}, bundle)->AddComponent<engine::CylinderCollider>();
        c->SetRadius(0.25f);
        c->SetHeight(1.5f);
        c->SetDirection(2);
    }
    Rigidbody* pair = bundle->AddComponent<Rigidbody>();
    Step(30);
    EXPECT_NEAR(rolling->transform().position().y, 0.5f, 0.02f) << "the drum rests on its side";
    EXPECT_LT(glm::length(pair->velocity()), 0.01f) << "two pipes side by side rest";
    // VELOCITY_CHANGE gives both the same speed of 3 whatever their masses. In two seconds the
    // drum covers at most 6, which takes its front from -3.5 to 2.5, short of the box's back at
    // 3.5.
    for (Rigidbody* rb : {rolling, box}) rb->AddForce({3, 0, 0}, ForceMode::VELOCITY_CHANGE);
    Step(120);
    // Rolling towards +x means turning about -z, hence the abs.
    EXPECT_GT(std::abs(rolling->angularVelocity().z), 1.0f) << "still rolling after two seconds";
    EXPECT_GT(rolling->transform().position().x - -4.0f, 4.0f);
    EXPECT_GT(std::abs(rolling->transform().up().x), 0.1f) << "it turned about its axis";
    EXPECT_LT(glm::length(box->velocity()), 0.01f) << "the box has stopped";
    EXPECT_LT(box->transform().position().x - 4.0f, 1.5f);
    EXPECT_NEAR(box->transform().up().y, 1.0f, 1e-3f) << "upright";
    EXPECT_NEAR(pair->transform().position().x, 0.0f, 0.01f);
}
