/*
 * Checks when contact and trigger callbacks arrive, and what they carry, by stepping small scenes
 * made with the PhysicsTest helpers. ContactLog components record the callbacks, and the tests
 * compare their logs, counters and last collision with the motion of the bodies. Some touches end
 * by movement during a step; others end because a collider is disabled or its object is
 * deactivated or destroyed.
 */
#include "PhysicsFixture.h"

using engine::Rigidbody;

TEST_F(PhysicsTest, TriggerEnterAndExitFireOnceEachOnBothSides) {
    engine::GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Rigidbody* ball = BodyBox("Ball", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    ball->SetUseGravity(false);
    // Without gravity the path is a straight line: 120 steps of 0.02 s at speed 5 cover 12 units,
    // from x = -5 to about 7.
    ball->SetVelocity({5, 0, 0});
    auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
    Step(120);  // passes through in about 0.5 s and leaves
    EXPECT_GT(ball->transform().position().x, 3);
    EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"triggerEnter:Ball", "triggerExit:Ball"}));
    EXPECT_EQ(ballLog->log, (std::vector<std::string>{"triggerEnter:Zone", "triggerExit:Zone"}));
    EXPECT_NEAR(ball->velocity().x, 5, 1e-4f) << "a trigger pushes nothing";
}

TEST_F(PhysicsTest, TriggerExitComesWhenTheBodyLeavesNotLater) {
    engine::GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Rigidbody* ball = BodyBox("Ball", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    ball->SetUseGravity(false);
    ball->SetVelocity({2, 0, 0});
    float exitX = 0;
    // Stops at the first exit, so exitX is the position right after the step that reported it. The
    // way from -3 to 1.25 takes about 106 steps; the bound of 200 only ends the loop if no exit
    // comes.
    for (int i = 0; i < 200 && zoneLog->triggerExits == 0; ++i) {
        Step();
        exitX = ball->transform().position().x;
    }
    ASSERT_EQ(zoneLog->triggerExits, 1);
    // Box faces meet at x = 1.25 (+ contact offset); one step is 0.04 units.
    EXPECT_NEAR(exitX, 1.25f, 0.1f);
}

TEST_F(PhysicsTest, CollisionEnterOnceWhileRestingAndExitWhenLifted) {
    engine::GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* groundLog = ground->AddComponent<ContactLog>();
    Rigidbody* box = BodyBox("Box", {0, 2, 0}, {1, 1, 1}, 3);
    auto* boxLog = box->gameObject().AddComponent<ContactLog>();
    Step(200);
    // Comparing the whole log also rules out an exit and a second enter while the box settles and
    // rests.
    EXPECT_EQ(groundLog->log, (std::vector<std::string>{"collisionEnter:Box"}));
    EXPECT_EQ(boxLog->log, (std::vector<std::string>{"collisionEnter:Ground"}));
    // What the ground saw: the box's collider, object and body; the normal points up at the ground... from
    // the box towards the ground, i.e. down.
    const engine::Collision& c = groundLog->lastCollision;
    EXPECT_EQ(c.rigidbody, box);
    EXPECT_EQ(c.collider, box->GetComponent<engine::BoxCollider>());
    EXPECT_EQ(c.transform(), &box->transform());
    EXPECT_EQ(c.thisCollider, ground->GetComponent<engine::BoxCollider>());
    // Has to be an ASSERT, because the next line reads contacts[0].
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_LT(c.relativeVelocity.y, -1) << "the box was falling onto the ground";
    // Each side gets the normal from its own point of view, so the box sees the opposite sign of
    // what the ground sees.
    EXPECT_NEAR(boxLog->lastCollision.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_EQ(boxLog->lastCollision.rigidbody, nullptr) << "the ground is static";

    // Moves the box far off the ground without touching the collider, so the exit has to come from
    // the next step finding the two apart.
    box->transform().SetPosition({0, 5, 0});
    Step();
    EXPECT_EQ(groundLog->collisionExits, 1);
    EXPECT_EQ(boxLog->collisionExits, 1);
    // 0.4 s is too short for the box to land again, so a change in either counter would be a
    // repeated callback.
    Step(20);
    EXPECT_EQ(groundLog->collisionExits, 1);
    EXPECT_EQ(groundLog->collisionEnters, 1);
}

TEST_F(PhysicsTest, SwitchingAColliderOffEndsItsTouchesAtOnce) {
    struct Case {
        const char* what;
        void (*switchOff)(engine::GameObject& ground);
    } cases[] = {
        {"collider disabled", [](engine::GameObject& g) { g.GetComponent<engine::BoxCollider>()->SetEnabled(false); }},
        {"object deactivated", [](engine::GameObject& g) { g.SetActive(false); }},
    };
    for (const Case& k : cases) {
        engine::GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
        // Starts with its lower face at y = 0, exactly on the ground's top, so five steps are
        // enough for the enter.
        Rigidbody* box = BodyBox("Box", {0, 0.5f, 0}, {1, 1, 1});
        auto* boxLog = box->gameObject().AddComponent<ContactLog>();
        Step(5);
        ASSERT_EQ(boxLog->collisionEnters, 1) << k.what;
        k.switchOff(*ground);
        // No Step comes between switching off and this check: the exit must be delivered during
        // the switching call itself.
        EXPECT_EQ(boxLog->log, (std::vector<std::string>{"collisionEnter:Ground", "collisionExit:Ground"})) << k.what;
        Step(30);
        EXPECT_LT(box->transform().position().y, 0.0f) << k.what << ": falls through the switched-off ground";
        // The steps after the switch must not report the same ending a second time.
        EXPECT_EQ(boxLog->collisionExits, 1) << k.what;
        // The next case builds objects with the same names in the same place, so both are
        // destroyed and one step is run before it starts.
        engine::Object::Destroy(ground);
        engine::Object::Destroy(&box->gameObject());
        Step();
    }
}

TEST_F(PhysicsTest, AColliderSwitchedBackOnIsTouchedAgain) {
    engine::GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* groundCollider = ground->GetComponent<engine::BoxCollider>();
    groundCollider->SetEnabled(false);
    Rigidbody* box = BodyBox("Box", {0, 3, 0}, {1, 1, 1});
    auto* log = ground->AddComponent<ContactLog>();
    // The box must still be above the ground when the collider comes back. In 0.4 s it falls less
    // than one unit of the 2.5 between its lower face and the ground's top.
    Step(20);
    EXPECT_EQ(log->collisionEnters, 0);
    groundCollider->SetEnabled(true);
    Step(100);
    EXPECT_EQ(log->collisionEnters, 1);
    // Half the box's height above the ground's top at y = 0, so it rests on the surface.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, DestroyingOrDisablingInsideACallbackIsSafe) {
    // On the first touch the cargo destroys what it hit and switches itself off.
    struct Breaker : engine::Component {
        int exits = 0;
        void OnCollisionEnter(const engine::Collision& c) override {
            // Both calls run while the contact is still being reported, so the engine has to cope
            // with the other object and the receiver going away in the middle of delivery.
            engine::Object::Destroy(c.gameObject);
            gameObject().SetActive(false);
        }
        void OnCollisionExit(const engine::Collision&) override { ++exits; }
    };
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* a = BodyBox("A", {0, 1, 0}, {1, 1, 1});
    Rigidbody* b = BodyBox("B", {3, 1, 0}, {1, 1, 1});
    auto* breakerA = a->gameObject().AddComponent<Breaker>();
    auto* logB = b->gameObject().AddComponent<ContactLog>();
    // A Ref, unlike a raw pointer, can be compared with nullptr after the object is destroyed,
    // which the check after the steps relies on.
    engine::Ref<engine::GameObject> ground = engine::GameObject::Find("Ground");
    Step(60);
    EXPECT_EQ(ground, nullptr);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(breakerA->exits, 0) << "an inactive object gets no callbacks";
    // A and B fall from the same height and land together. Comparing the counts accepts 0 and 0 as
    // well as 1 and 1, so the check does not depend on which landing is reported first.
    EXPECT_EQ(logB->collisionExits, logB->collisionEnters) << "B's touch of the destroyed ground ended";
    EXPECT_LT(b->transform().position().y, 0.0f) << "and B fell through";
}

TEST_F(PhysicsTest, CompoundChildCollidersReportThemselvesAndTheirBody) {
    engine::GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* log = ground->AddComponent<ContactLog>();
    engine::GameObject* car = Make("Car", {0, 1, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    car->AddComponent<engine::BoxCollider>()->SetSize({2, 0.2f, 2});
    // Make takes a world position, so the wheel sits 0.4 below the car's origin. Its lowest point
    // is 0.7 below, against 0.1 for the plate.
    engine::GameObject* wheel = Make("Wheel", {0.8f, 0.6f, 0}, car);
    auto* sphere = wheel->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.3f);
    Step(120);
    // The wheel has no Rigidbody of its own; its collider belongs to the one on the parent.
    EXPECT_EQ(sphere->attachedRigidbody(), rb);
    ASSERT_GE(log->collisionEnters, 1);
    EXPECT_EQ(log->lastCollision.rigidbody, rb);
    // The wheel hangs below the plate: it is what touches, on the wheel's side.
    bool wheelTouched = false;
    // Searches the whole log, because with a wheel on one side only the car can tip and the plate
    // may touch as well, before or after it.
    for (auto& s : log->log) wheelTouched |= s == "collisionEnter:Wheel";
    EXPECT_TRUE(wheelTouched);
    // A sphere of radius 0.3 resting on y = 0 has its centre at 0.3.
    EXPECT_NEAR(wheel->transform().position().y, 0.3f, 0.05f) << "the child moves with the body";
}
