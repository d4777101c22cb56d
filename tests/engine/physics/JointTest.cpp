#include <cmath>

#include "PhysicsFixture.h"

using engine::CharacterJoint;
using engine::Rigidbody;

namespace {
constexpr int LINKS = 10;
constexpr float LINK = 0.4f;

// How far one link's long (twist) axis swings away from the previous link's.
float SwingDegrees(const engine::Transform& a, const engine::Transform& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(a.up(), b.up()), -1.0f, 1.0f)));
}
}  // namespace

class JointChainTest : public PhysicsTest {
protected:
    // A chain hanging straight down from a kinematic anchor; the links' long axis is local y.
    void Build(float swingLimit, float tiltDegrees = 0) {
        anchor = BodyBox("Anchor", {0, 10, 0}, {0.2f, 0.2f, 0.2f}, 1, true);
        glm::quat tilt = glm::angleAxis(glm::radians(tiltDegrees), glm::vec3(0, 0, 1));
        Rigidbody* previous = anchor;
        for (int i = 0; i < LINKS; ++i) {
            glm::vec3 offset = tilt * glm::vec3(0, -0.1f - LINK * (i + 0.5f), 0);
            engine::GameObject* go = Make("Link" + std::to_string(i), glm::vec3(0, 10, 0) + offset);
            go->transform().SetRotation(tilt);
            auto* capsule = go->AddComponent<engine::CapsuleCollider>();
            capsule->SetRadius(0.05f);
            capsule->SetHeight(LINK);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(0.2f);
            auto* joint = go->AddComponent<CharacterJoint>();
            joint->SetAxis({0, 1, 0});
            joint->SetSwingAxis({1, 0, 0});
            joint->SetAnchor({0, LINK / 2, 0});
            joint->SetSwingLimits(swingLimit, swingLimit);
            joint->SetTwistLimits(-10, 10);
            joint->SetConnectedBody(previous);
            links.push_back(rb);
            joints.push_back(joint);
            previous = rb;
        }
    }
    Rigidbody* anchor = nullptr;
    std::vector<Rigidbody*> links;
    std::vector<CharacterJoint*> joints;
};

TEST_F(JointChainTest, TenLinkChainStaysConnectedAndWithinItsLimits) {
    const float limit = 30;
    Build(limit, 35);  // let go at an angle: it swings
    float worstGap = 0, worstBend = 0;
    const float h = engine::Time::fixedDeltaTime;
    float speed = 0;
    for (int step = 0; step < 400; ++step) {
        // After 2 s the anchor drives off along z: speeds up, cruises and brakes hard.
        if (step >= 100 && step < 150) speed += 6 * h;
        if (step >= 250 && speed > 0) speed = std::max(0.0f, speed - 15 * h);
        anchor->transform().SetPosition(anchor->transform().position() + glm::vec3(0, 0, speed * h));
        Step();
        for (int i = 0; i < LINKS; ++i) {
            ASSERT_TRUE(joints[i]->IsActive());
            worstGap = std::max(worstGap, joints[i]->AnchorGap());
            if (i > 0) worstBend = std::max(worstBend, SwingDegrees(links[i]->transform(), links[i - 1]->transform()));
        }
    }
    // Bullet's joints and limits are soft: under a hard brake they give a little, then recover.
    EXPECT_LT(worstGap, 0.05f) << "joints hold (20 solver iterations, ERP 0.8); a link is 0.4 long";
    EXPECT_LT(worstBend, limit + 15) << "no joint swings far past its cone";
    Step(150);
    float restingGap = 0, restingBend = 0;
    for (int i = 0; i < LINKS; ++i) {
        restingGap = std::max(restingGap, joints[i]->AnchorGap());
        if (i > 0) restingBend = std::max(restingBend, SwingDegrees(links[i]->transform(), links[i - 1]->transform()));
    }
    RecordProperty("chain", "worst gap " + std::to_string(worstGap) + ", worst swing " + std::to_string(worstBend));
    EXPECT_LT(restingGap, 0.015f);
    EXPECT_LT(restingBend, limit + 5);
    // The chain hangs below the anchor, whose motion it followed.
    glm::vec3 end = links.back()->transform().position();
    glm::vec3 top = anchor->transform().position();
    EXPECT_GT(top.z, 15.0f);
    EXPECT_LT(glm::length(end - top), LINKS * LINK + 0.3f);
    EXPECT_LT(end.y, top.y - 0.5f * LINKS * LINK);
}

TEST_F(JointChainTest, ConnectedBodyChangedAtRunTimeRebuildsTheJoint) {
    Build(40);
    Step(50);
    // Cut the chain after link 4 and hang link 5 onto the anchor instead.
    joints[5]->SetConnectedBody(nullptr);
    EXPECT_TRUE(joints[5]->IsActive()) << "no connected body: held at a point in the world";
    Step(5);
    joints[5]->SetConnectedBody(anchor);
    joints[5]->SetAutoConfigureConnectedAnchor(false);
    joints[5]->SetConnectedAnchor({0, 0, 0});
    Step(300);
    glm::vec3 anchorAt = links[5]->transform().TransformPoint({0, LINK / 2, 0});
    EXPECT_LT(glm::distance(anchorAt, anchor->transform().position()), 0.03f) << "link 5 now hangs from the anchor";
    EXPECT_EQ(joints[5]->connectedBody(), anchor);

    // Destroying the connected body leaves the joint inactive instead of pinning it to the world.
    engine::Object::Destroy(&links[3]->gameObject());
    Step();
    EXPECT_FALSE(joints[4]->IsActive());
    EXPECT_TRUE(joints[5]->IsActive());
}

TEST_F(JointChainTest, ChainFollowsAKinematicAnchorAfterFallingAsleep) {
    Build(40);
    Step(600);  // long enough to settle and sleep
    glm::vec3 start = links.back()->transform().position();
    for (int i = 0; i < 100; ++i) {
        anchor->transform().SetPosition(anchor->transform().position() + glm::vec3(0.05f, 0, 0));
        Step();
    }
    EXPECT_GT(links.back()->transform().position().x, start.x + 3) << "a moving anchor wakes what hangs on it";
}
