/*
 * Casts rays into small scenes and checks which collider, object and body are reported, at what
 * distance and under which layer mask. The fixture names three layers and turns them into masks;
 * tests put objects on those layers with OnLayer and pass a mask to Physics::Raycast. Several
 * casts follow a change with no Step between, so they check that queries see the current scene.
 * The last test uses the same layers for the collision matrix instead of rays.
 */
#include "PhysicsFixture.h"
#include "engine/data/ProjectSettings.h"

using engine::Physics;
using engine::RaycastHit;

class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        auto& s = engine::ProjectSettings::Get();
        // Names have to be entered before GetMask and NameToLayer look them up. Index 8 is also
        // the number the collision matrix test passes for Clip.
        s.layers[8] = "Clip";
        s.layers[9] = "Buckle";
        s.layers[10] = "RaycastCollider";
        clip = engine::LayerMask::GetMask({"Clip"});
        buckle = engine::LayerMask::GetMask({"Buckle"});
        surface = engine::LayerMask::GetMask({"RaycastCollider"});
    }
    // Returns its argument, so a creating call can be wrapped in place.
    engine::GameObject* OnLayer(engine::GameObject* go, const char* layer) {
        go->layer = engine::LayerMask::NameToLayer(layer);
        return go;
    }
    uint32_t clip = 0, buckle = 0, surface = 0;
    // Starts at the origin with a direction of length one along z, so a hit's distance equals its
    // z: a unit box centred at z = 10 is hit at 9.5.
    const engine::Ray forward{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(RaycastTest, HitsOnlyTheMaskedLayerWithinTheDistance) {
    engine::GameObject* clipObject = OnLayer(StaticBox("Clip", {0, 0, 5}, {1, 1, 1}), "Clip");
    // The clip is a trigger on a kinematic body, so one object serves to show both that the mask
    // skips it and that rays can hit triggers.
    clipObject->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* clipBody = clipObject->AddComponent<engine::Rigidbody>();
    clipBody->SetIsKinematic(true);
    engine::GameObject* near = OnLayer(StaticBox("Buckle", {0, 0, 10}, {1, 1, 1}), "Buckle");
    OnLayer(StaticBox("FarSurface", {0, 0, 150}, {10, 10, 1}), "RaycastCollider");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit, 100, buckle)) << "passes through the clip in front";
    EXPECT_EQ(hit.gameObject(), near);
    EXPECT_EQ(hit.collider, near->GetComponent<engine::BoxCollider>());
    // The buckle is a plain static box; the clip below does have a body, and its hit must name it.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    ASSERT_TRUE(Physics::Raycast(forward, hit, 100, clip)) << "rays hit triggers";
    EXPECT_EQ(hit.gameObject(), clipObject);
    EXPECT_EQ(hit.rigidbody, clipBody);
    EXPECT_EQ(hit.transform(), &clipObject->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    RaycastHit untouched;
    // A marker value: a miss must leave the caller's hit as it was.
    untouched.distance = -7;
    // Just short of the front face at 9.5, so the maximum distance is what rules the hit out.
    EXPECT_FALSE(Physics::Raycast(forward, untouched, 9.4f, buckle)) << "the buckle is beyond reach";
    EXPECT_EQ(untouched.distance, -7);
    EXPECT_FALSE(Physics::Raycast(forward, hit, 100, surface)) << "the surface is 149.5 away";
    EXPECT_TRUE(Physics::Raycast(forward, hit, 200, surface));
    // No object here is on Default, so nothing may be hit although three boxes lie along the ray.
    EXPECT_FALSE(Physics::Raycast(forward, hit, 100, engine::LayerMask::GetMask({"Default"})));
}

TEST_F(RaycastTest, SeesObjectsMovedOrSwitchedSinceTheLastStep) {
    engine::GameObject* target = OnLayer(StaticBox("Target", {0, 0, 5}, {1, 1, 1}), "Buckle");
    auto* body = OnLayer(&BodyBox("Clip", {3, 0, 0}, {1, 1, 1})->gameObject(), "Clip")->GetComponent<engine::Rigidbody>();
    // Keeps the body at y = 0 through the step below, so only the explicit move puts it in the
    // ray's way.
    body->SetUseGravity(false);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(forward, hit, 100, buckle)) << "before any step";
    Step();
    // Moved after the step and cast at once: a query still using the stepped position would give
    // 4.5 instead of 19.5.
    target->transform().SetPosition({0, 0, 20});
    ASSERT_TRUE(Physics::Raycast(forward, hit, 100, buckle));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    body->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast(forward, hit, 100, clip)) << "a dragged body is where the code put it";
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    target->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(forward, hit, 100, buckle)) << "a switched-off collider is not hit";
    // Switching back on must also show without a step.
    target->GetComponent<engine::BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(forward, hit, 100, buckle));
}

TEST_F(RaycastTest, ReportsTheChildColliderOfACompoundBody) {
    engine::GameObject* car = OnLayer(Make("Car", {0, 0, 10}), "Buckle");
    auto* rb = car->AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    car->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 1});
    // The position is in the world, so the part sits 2 in front of the car's centre. The sphere is
    // met at 8 - 0.5 = 7.5, before the car's box at 9.5.
    engine::GameObject* part = OnLayer(Make("Part", {0, 0, 8}, car), "Buckle");
    part->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit, 100, buckle));
    EXPECT_EQ(hit.gameObject(), part);
    // The part has no Rigidbody; the hit names the one on its parent, while gameObject() stays the
    // child's.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // At x = 1.5 the ray passes beside the sphere, which reaches only to 0.5, but still meets the
    // car's box, which reaches to 2.
    ASSERT_TRUE(Physics::Raycast(engine::Ray{{1.5f, 0, 0}, {0, 0, 1}}, hit, 100, buckle));
    EXPECT_EQ(hit.gameObject(), car);
}

TEST_F(RaycastTest, CollisionMatrixKeepsLayersApart) {
    auto& s = engine::ProjectSettings::Get();
    s.SetLayersCollide(8, 0, false);
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* ghost = OnLayer(&BodyBox("Ghost", {0, 1, 0}, {1, 1, 1})->gameObject(), "Clip")->GetComponent<engine::Rigidbody>();
    // The control: same height and size but left on its default layer, so it must land while the
    // ghost falls through.
    auto* solid = BodyBox("Solid", {3, 1, 0}, {1, 1, 1});
    Step(60);
    EXPECT_LT(ghost->transform().position().y, -1.0f) << "Clip does not collide with Default";
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
    // Changed at run time.
    s.SetLayersCollide(8, 0, true);
    ghost->transform().SetPosition({0, 2, 0});
    // Clears the speed gained while falling through, so the ghost drops from rest at its new
    // place.
    ghost->SetVelocity({0, 0, 0});
    Step(100);
    // Resting at half its height shows that the matrix change reaches a body and a ground that
    // already exist.
    EXPECT_NEAR(ghost->transform().position().y, 0.5f, 0.02f);
}
