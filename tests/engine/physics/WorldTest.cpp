/*
 * Checks the physics world as a whole: equal runs end in equal states, a reset empties it, debug
 * lines match the collider, and scene JSON sets up or refuses components. The determinism check
 * hashes raw float bytes, so a difference in the last bit is enough to fail it. The scene data
 * tests build from text into the fixture's scene, then read the values back from the components or
 * look for the culprit in the error message.
 */
#include <cstring>

#include "PhysicsFixture.h"
#include "engine/data/SceneLoader.h"

using engine::Rigidbody;

namespace {
// Folds n bytes into h in the FNV-1a manner, xor first and then multiply; unsigned overflow simply
// wraps. Feeding the result back in chains several values into one hash, which therefore depends
// on their order too.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

// Adds a busy scene that can be run repeatedly in a fresh world. RunOnce builds into the current
// scene, so the caller has to reset the engine between runs, or the second would start with the
// first one's bodies.
class DeterminismTest : public PhysicsTest {
protected:
    // A pile of boxes, a swinging chain and a kinematic pusher; returns the hash of every body's state.
    uint64_t RunOnce() {
        StaticBox("Ground", {0, -0.5f, 0}, {30, 1, 30});
        // Boxes 1 high are stacked 1.05 apart, so they start with gaps of 0.05 and drop onto each
        // other. The small offsets in x and z and masses from 1 to 3.1 make the pile uneven, which
        // gives the contact solver real work.
        for (int i = 0; i < 8; ++i)
            BodyBox("Box" + std::to_string(i), {0.1f * (i % 3), 0.6f + 1.05f * i, 0.07f * i}, {1, 1, 1}, 1 + i * 0.3f);
        Rigidbody* anchor = BodyBox("Anchor", {4, 6, 0}, {0.2f, 0.2f, 0.2f}, 1, true);
        Rigidbody* prev = anchor;
        for (int i = 0; i < 6; ++i) {
            Rigidbody* link = BodyBox("Link" + std::to_string(i), {4.4f + 0.4f * i, 6, 0}, {0.4f, 0.1f, 0.1f}, 0.3f);
            auto* j = link->gameObject().AddComponent<engine::CharacterJoint>();
            // A link is 0.4 long, so -0.2 is its near end, which meets the far end of the link
            // before it: link 1 is centred at 4.8 and joins at 4.6, where link 0 ends.
            j->SetAnchor({-0.2f, 0, 0});
            j->SetConnectedBody(prev);
            prev = link;
        }
        Rigidbody* pusher = BodyBox("Pusher", {-6, 0.5f, 0}, {1, 1, 4}, 1, true);
        // 240 moves of 0.03 take the pusher from -6 to 1.2. Its front starts at -5.5 and reaches
        // the pile near x -0.5 after roughly 165 steps, so the pile first falls and then gets
        // shoved.
        for (int i = 0; i < 240; ++i) {
            pusher->transform().SetPosition(pusher->transform().position() + glm::vec3(0.03f, 0, 0));
            Step();
        }
        uint64_t h = 1469598103934665603ull;
        // The hash depends on the order of the bodies, so both runs must also list them in the
        // same order.
        for (Rigidbody* rb : engine::FindObjectsOfType<Rigidbody>()) {
            glm::vec3 p = rb->transform().position(), v = rb->velocity(), w = rb->angularVelocity();
            glm::quat q = rb->transform().rotation();
            h = Mix(h, &p, sizeof p);
            h = Mix(h, &q, sizeof q);
            h = Mix(h, &v, sizeof v);
            h = Mix(h, &w, sizeof w);
        }
        return h;
    }
};

TEST_F(DeterminismTest, SameSceneSameStepsSameState) {
    uint64_t first = RunOnce();
    engine::Engine::Get().Reset();
    // The reset ends the first run's world, so the fixture's scene pointer is renewed before
    // building again.
    scene = engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
    uint64_t second = RunOnce();
    EXPECT_EQ(first, second);
    // With no bodies found RunOnce would return its start value, and two empty runs would match.
    // This rules that out.
    EXPECT_NE(first, 1469598103934665603ull);
}

TEST_F(PhysicsTest, EngineResetLeavesAnEmptyWorldWithDefaultGravity) {
    BodyBox("Box", {0, 0, 0}, {1, 1, 1});
    StaticBox("Ground", {0, -2, 0}, {5, 1, 5});
    // Gravity is changed first, so that the default seen after the reset must have been put back.
    engine::Physics::SetGravity({0, -1, 0});
    Step();
    engine::Engine::Get().Reset();
    EXPECT_EQ(engine::Physics::BodyCount(), 0);
    EXPECT_EQ(engine::Physics::ColliderObjectCount(), 0);
    EXPECT_EQ(engine::Physics::gravity(), glm::vec3(0, -9.81f, 0));
}

TEST_F(PhysicsTest, DebugLinesOutlineCollidersAndJoints) {
    StaticBox("Ground", {0, -0.5f, 0}, {4, 1, 4});
    EXPECT_GE(engine::Physics::DebugLines().size(), 12u) << "a box has 12 edges";
    auto lines = engine::Physics::DebugLines();
    // The start values lie far outside the scene, so the first line replaces both. The ground
    // spans y -1 to 0, which the extremes must match.
    float lowest = 1e9f, highest = -1e9f;
    for (auto& l : lines) {
        lowest = std::min({lowest, l.from.y, l.to.y});
        highest = std::max({highest, l.from.y, l.to.y});
    }
    EXPECT_NEAR(lowest, -1, 0.05f);
    EXPECT_NEAR(highest, 0, 0.05f);
}

TEST_F(PhysicsTest, SceneDataSetsEveryPhysicsField) {
    const char* text = R"({"objects": [
      {"id": "anchor", "name": "Anchor", "position": [0, 5, 0], "components": [
        {"type": "Rigidbody", "mass": 2, "isKinematic": true},
        {"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]},
      {"id": "bone", "name": "Bone", "position": [0, 4.5, 0], "components": [
        {"type": "Rigidbody", "mass": 0.5, "drag": 0.1, "angularDrag": 0.2, "useGravity": false,
         "constraints": ["FREEZE_ROTATION_X"]},
        {"type": "CapsuleCollider", "radius": 0.1, "height": 0.5, "direction": 1, "center": [0, 0.1, 0]},
        {"type": "CharacterJoint", "connectedBody": {"ref": "anchor"}, "anchor": [0, 0.25, 0],
         "autoConfigureConnectedAnchor": false, "connectedAnchor": [0, -0.25, 0],
         "lowTwistLimit": -5, "highTwistLimit": 15, "swing1Limit": 40, "swing2Limit": 30}]},
      {"id": "box", "name": "Box", "components": [
        {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 0, 0], "isTrigger": false, "friction": 0.6, "bounciness": 0.25}]},
      {"name": "Drum", "position": [5, 0, 0], "components": [
        {"type": "CylinderCollider", "radius": 0.4, "height": 1.5, "direction": 2, "friction": 0.3}]}
    ]})";
    std::string error;
    // ASSERT, because the lookups below dereference what Find returns and would crash if the scene
    // had not been built.
    ASSERT_TRUE(engine::SceneLoader::BuildFromText(text, *scene, "physics.json", error)) << error;
    auto* anchor = engine::GameObject::Find("Anchor")->GetComponent<Rigidbody>();
    auto* bone = engine::GameObject::Find("Bone");
    auto* rb = bone->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(anchor->mass(), 2);
    EXPECT_TRUE(anchor->isKinematic());
    EXPECT_TRUE(engine::GameObject::Find("Anchor")->GetComponent<engine::SphereCollider>()->isTrigger());
    EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 0.2f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FREEZE_ROTATION_X);
    auto* capsule = bone->GetComponent<engine::CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->height(), 0.5f);
    EXPECT_EQ(capsule->center(), glm::vec3(0, 0.1f, 0));
    auto* joint = bone->GetComponent<engine::CharacterJoint>();
    EXPECT_EQ(joint->connectedBody(), anchor);
    EXPECT_FLOAT_EQ(joint->lowTwistLimit(), -5);
    EXPECT_FLOAT_EQ(joint->swing2Limit(), 30);
    EXPECT_EQ(joint->connectedAnchor(), glm::vec3(0, -0.25f, 0));
    auto* box = engine::GameObject::Find("Box")->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(box->size(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(box->bounciness(), 0.25f);
    auto* drum = engine::GameObject::Find("Drum")->GetComponent<engine::CylinderCollider>();
    EXPECT_EQ(drum->direction(), 2);
    EXPECT_FLOAT_EQ(drum->radius(), 0.4f);
    EXPECT_FLOAT_EQ(drum->height(), 1.5f);
    glm::vec3 lo, hi;
    drum->GetBounds(lo, hi);
    EXPECT_NEAR(hi.z - lo.z, 1.5f, 1e-3f) << "the height runs along z";
    // Twice the radius of 0.4; x lies across the axis.
    EXPECT_NEAR(hi.x - lo.x, 0.8f, 1e-3f);
    Step();
    EXPECT_TRUE(joint->IsActive());
    // Both anchor points fall on y 4.75: the bone at 4.5 plus 0.25, and the anchor at 5 minus
    // 0.25. The bone ignores gravity, so the gap stays close to zero after the step.
    EXPECT_LT(joint->AnchorGap(), 1e-3f);
}

TEST_F(PhysicsTest, SceneDataRefusesBadPhysicsValues) {
    // A component with one bad value, and the text the error must contain: the field's name, or
    // the unknown constraint or reference itself.
    struct Case {
        const char* component;
        const char* mentions;
    } cases[] = {
        {R"({"type": "Rigidbody", "mass": 0})", "mass"},
        {R"({"type": "Rigidbody", "constraints": ["FREEZE_EVERYTHING"]})", "FREEZE_EVERYTHING"},
        {R"({"type": "Rigidbody", "constraints": 3})", "constraints"},
        {R"({"type": "SphereCollider", "radius": -1})", "radius"},
        {R"({"type": "BoxCollider", "size": [1, -1, 1]})", "size"},
        {R"({"type": "BoxCollider", "bounciness": 2})", "bounciness"},
        {R"({"type": "CapsuleCollider", "direction": 3})", "direction"},
        {R"({"type": "CylinderCollider", "direction": -1})", "direction"},
        {R"({"type": "CylinderCollider", "height": 0})", "height"},
        {R"({"type": "CylinderCollider", "radius": 0})", "radius"},
        {R"({"type": "CharacterJoint", "connectedBody": {"ref": "nobody"}})", "nobody"},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}";
        std::string error;
        EXPECT_FALSE(engine::SceneLoader::BuildFromText(text, *scene, "bad.json", error)) << c.component;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
    Step();
    // The cases share one scene, and several contain a Rigidbody, so a body left over from a
    // refused build would be counted here.
    EXPECT_EQ(engine::Physics::BodyCount(), 0) << "a refused file leaves nothing behind";
}
