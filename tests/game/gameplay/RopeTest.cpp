/*
 * Builds a strap from scene text and checks the rope that its spawner makes of it: a chain of
 * jointed bones from the anchor to the pivot, drawn as a line through some of them. The tests
 * follow the rope through its life, from spawning over riding on the vehicle and being let go to
 * being destroyed with its strap. The last two cover bad lengths, which are stopped in two places:
 * the component refuses -1 and logs it, while the scene loader rejects far larger values outright.
 */
#include <string>

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/app/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/MyLineRenderer.h"
#include "game/gameplay/SpringBoneSpawner.h"

namespace {

// One strap (anchor, pivot) under a parent standing in for the vehicle, with the given length.
std::string StrapScene(int length, float ropeOffset) {
    // The length goes into the text unchecked, which lets the tests pass negative and huge values
    // on to the loader. The pivot's joint names no connected body; once the rope is spawned it is
    // expected to hang on the last bone.
    return R"({"objects": [{"id": "car", "name": "Car", "components": [{"type": "Rigidbody", "isKinematic": true}],
      "children": [{"name": "Strap", "position": [0, 2, 0],
        "components": [{"type": "SpringBoneSpawner", "connector": "connector", "length": )" +
           std::to_string(length) + R"(, "ropeOffset": )" + std::to_string(ropeOffset) + R"(},
                       {"type": "LineRenderer"}, {"type": "MyLineRenderer"}],
        "children": [
          {"name": "Anchor", "components": [{"type": "Rigidbody", "isKinematic": true}]},
          {"name": "Pivot", "position": [1.5, 0, 0],
           "components": [{"type": "Rigidbody", "isKinematic": true},
                          {"type": "CharacterJoint", "anchor": [-0.1, 0, 0], "connectedAnchor": [0.1, 0, 0],
                           "autoConfigureConnectedAnchor": false}]}]}]}]})";
}

class RopeTest : public GameplayTest {};

TEST_F(RopeTest, BonesAreChainedAndTheLineRunsThroughEverySecondBoneToTheLast) {
    // There are length + 2 bones, and the expected line has length / 2 + 1 points in integer
    // division: point k is bone 2k, except that the last point is the last bone. Length 5 gives 7
    // bones and 3 points, 0, 2 and then 6 in place of 4. Length 0 gives 2 bones and a single
    // point, bone 1.
    struct Case {
        int length;
        float sceneOffset;       // a value in the scene is replaced by 1
        std::vector<int> line;   // indices into bones of the drawn points
    } cases[] = {
        {4, 3.0f, {0, 2, 5}},
        {5, 1.0f, {0, 2, 6}},
        {0, 1.0f, {1}},
    };
    for (auto& c : cases) {
        LoadSceneText(StrapScene(c.length, c.sceneOffset));
        auto& rope = Get<SpringBoneSpawner>("Car/Strap");
        SCOPED_TRACE("length " + std::to_string(c.length));
        EXPECT_EQ(rope.ropeOffset, 1.0f);
        ASSERT_EQ(rope.bones.size(), static_cast<size_t>(c.length) + 2);
        ASSERT_EQ(rope.pos.size(), c.line.size());
        EXPECT_EQ(rope.bones[0], &Find("Car/Strap/Anchor"));
        for (size_t i = 1; i < rope.bones.size(); ++i) {
            ASSERT_TRUE(rope.bones[i]);
            EXPECT_EQ(rope.bones[i]->transform().parent(), nullptr) << "bones are top-level objects";
            EXPECT_EQ(rope.bones[i]->tag, "Connector");
            EXPECT_EQ(rope.bones[i]->GetComponent<engine::CharacterJoint>()->connectedBody(),
                      rope.bones[i - 1]->GetComponent<engine::Rigidbody>())
                << "bone " << i << " hangs on the one before";
        }
        EXPECT_EQ(Find("Car/Strap/Pivot").GetComponent<engine::CharacterJoint>()->connectedBody(),
                  rope.bones.back()->GetComponent<engine::Rigidbody>());

        // The points of a step are the bones where that step found them, 1 along -z.
        std::vector<glm::vec3> before;
        // Taken before the step, because the spawner records the bones as it finds them and
        // physics may move them later in the same step.
        for (auto& b : rope.bones) before.push_back(b->transform().position());
        Steps(1);
        for (size_t k = 0; k < c.line.size(); ++k)
            EXPECT_NEAR(glm::distance(rope.pos[k], before[static_cast<size_t>(c.line[k])] + glm::vec3(0, 0, -1)), 0, 1e-5)
                << "point " << k;
        // The drawn line gets the points of the step before it, or of this one.
        Steps(1);
        auto& line = Get<engine::LineRenderer>("Car/Strap");
        // Only the number of points is compared, since the line may be one step behind and its
        // positions are then not those now in rope.pos.
        ASSERT_EQ(line.positionCount(), static_cast<int>(rope.pos.size()));
    }
}

TEST_F(RopeTest, RidingAndLettingGoKeepsTheAnchorOnTheVehicle) {
    LoadSceneText(StrapScene(3, 1));
    // Gives the free rope 0.4 s to move under physics, so that it is picked up from a pose other
    // than the one it was spawned in.
    Steps(20);
    auto& rope = Get<SpringBoneSpawner>("Car/Strap");
    auto& car = Find("Car").transform();
    rope.SetKinematicSpringBone(&car);
    for (auto& b : rope.bones) {
        EXPECT_TRUE(b->GetComponent<engine::Rigidbody>()->isKinematic());
        EXPECT_EQ(b->transform().parent(), &car);
    }
    // The car stands at the origin until now, so moving it to z = 5 must shift a bone in the
    // middle of the rope by exactly that much.
    const glm::vec3 riding = rope.bones[2]->transform().position();
    car.SetPosition({0, 0, 5});
    Steps(1);
    EXPECT_NEAR(glm::distance(rope.bones[2]->transform().position(), riding + glm::vec3(0, 0, 5)), 0, 1e-4)
        << "the rope rides rigidly";

    rope.SetKinematicSpringBone(nullptr);
    EXPECT_TRUE(rope.bones[0]->GetComponent<engine::Rigidbody>()->isKinematic()) << "the anchor stays kinematic";
    EXPECT_EQ(rope.bones[0]->transform().parent(), &car) << "and on the vehicle";
    // Starts at 1 because bone 0 is the anchor, which must stay behind on the vehicle when the
    // others are let go.
    for (size_t i = 1; i < rope.bones.size(); ++i) {
        EXPECT_FALSE(rope.bones[i]->GetComponent<engine::Rigidbody>()->isKinematic());
        EXPECT_EQ(rope.bones[i]->transform().parent(), nullptr);
    }
    // A freed rope hangs from the anchor on the driving vehicle and goes along with it.
    for (int i = 0; i < 50; ++i) {
        car.SetPosition(car.position() + glm::vec3(0, 0, 0.2f));
        Steps(1);
    }
    float gap = glm::distance(rope.bones.back()->transform().position(), rope.bones[0]->transform().position());
    EXPECT_LT(gap, 3.0f) << "the bones stayed behind";
}

TEST_F(RopeTest, DestroyingTheStrapDestroysItsBonesAndAnchor) {
    LoadSceneText(StrapScene(4, 1));
    auto& rope = Get<SpringBoneSpawner>("Car/Strap");
    // A copy, because the spawner that owns the list is destroyed with the strap. The bones are
    // top-level objects and would outlive their strap unless the spawner destroyed them; the
    // copied entries have to turn null once that has happened.
    auto bones = rope.bones;
    Steps(1);
    engine::Object::Destroy(&Find("Car/Strap"));
    Steps(1);
    for (auto& b : bones) EXPECT_EQ(b, nullptr);
}

TEST_F(RopeTest, ANegativeLengthBuildsNoRopeAndSaysWhy) {
    // Starts capturing before the scene is built, so the message is caught whether it is logged
    // while building or in the first steps.
    engine::LogCapture log;
    LoadSceneText(StrapScene(-1, 1));
    Steps(2);
    auto& rope = Get<SpringBoneSpawner>("Car/Strap");
    EXPECT_TRUE(rope.bones.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "length -1"));
}

TEST_F(RopeTest, AnAbsurdLengthIsRefusedWithTheFileObjectAndField) {
    // 2147483647 is the largest 32-bit int, where length + 2 would overflow, so the value has to
    // be turned down before bones are counted. The loading steps are written out here because
    // LoadSceneText() treats a refused scene as a failure.
    for (int length : {20000, 2147483647, -20000}) {
        auto& scenes = engine::SceneManager::Get();
        scenes.SetBuilder(nullptr);
        scenes.SetPreparer(nullptr);
        engine::Scene* scene = scenes.LoadNow(-2, engine::LoadSceneMode::Single);
        ASSERT_NE(scene, nullptr);
        engine::SceneLoader::Install();
        std::string error;
        EXPECT_FALSE(engine::SceneLoader::BuildFromText(StrapScene(length, 1), *scene, "fixture.json", error)) << length;
        EXPECT_NE(error.find("fixture.json: object 'Car/Strap': component 'SpringBoneSpawner', field 'length': " +
                             std::to_string(length) + " is outside"),
                  std::string::npos)
            << error;
        // A refusal must leave nothing half built: the car and strap that come before the bad
        // field are not in the scene either.
        EXPECT_TRUE(scene->Objects().empty());
    }
}

}  // namespace
