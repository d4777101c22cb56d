// The fail card's replay: still copies moved along recorded placements end exactly on the
// picture the loss left, and the camera looks down on an item thrown forward (from its side when it
// lies beside the cab) and back up after.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/LossReplay.h"

namespace {

class LossReplayTest : public GameplayTest {};

TEST_F(LossReplayTest, TheCopiesFollowTheRecordAndEndWhereTheObjectsAre) {
    LoadSceneText(R"({"objects": [
        {"name": "Item", "children": [{"name": "Part", "position": [0.5, 0, 0]}]},
        {"name": "Copy", "children": [{"name": "Part"}]}]})");
    engine::GameObject& item = Find("Item");
    engine::GameObject& copy = Find("Copy");
    LossReplay replay;
    replay.Begin({&item});
    // The item slides along z and turns about y, for longer than the replay keeps.
    const float step = 0.02f;
    auto placeAt = [&](int k) {
        item.transform().SetPosition({0, 1, 0.1f * k});
        item.transform().SetRotation(glm::angleAxis(glm::radians(0.3f * k), glm::vec3(0, 1, 0)));
    };
    const int last = int(2 * LossReplay::SECONDS / step);
    for (int k = 0; k <= last; ++k) {
        placeAt(k);
        replay.Record(step);
    }
    // The copy's part stands where the item's part is now.
    copy.transform().GetChild(0)->SetPosition(item.transform().GetChild(0)->position());
    replay.Freeze({&copy}, {});
    ASSERT_NEAR(replay.Length(), LossReplay::SECONDS, step);
    const int kept = int(replay.Length() / step + 0.5f);
    for (int back : {kept - 1, kept / 2, 10, 1}) {
        SCOPED_TRACE(back);
        const float t = replay.Length() - float(back) * step - step;  // `back` steps before the end
        ASSERT_TRUE(replay.Show(t));
        EXPECT_TRUE(replay.Playing());
        const glm::vec3 drawn = copy.transform().GetChild(0)->position();
        placeAt(last - back);
        EXPECT_NEAR(glm::distance(drawn, item.transform().GetChild(0)->position()), 0, 1e-3f);
        placeAt(last);
    }
    ASSERT_TRUE(replay.Show(replay.Length() + 0.1f));
    EXPECT_FALSE(replay.Playing()) << "it holds the last picture";
    EXPECT_EQ(copy.transform().position(), glm::vec3(0));
    EXPECT_NEAR(glm::distance(copy.transform().GetChild(0)->position(), item.transform().GetChild(0)->position()), 0,
                1e-4f);
    EXPECT_TRUE(replay.Show(replay.Length() + LossReplay::HOLD_SECONDS + 0.01f));
    EXPECT_TRUE(replay.Playing()) << "and plays again";

    engine::Object::Destroy(&copy);
    Steps(1);
    EXPECT_FALSE(replay.Show(0)) << "nothing to show once the copies are gone";
}

TEST_F(LossReplayTest, TheCameraLooksDownOnAnItemThrownForwardAndUpAgainForTheNextLevel) {
    LoadSceneText(R"({"objects": [
        {"name": "Cam", "rotation": [27, -7, 0], "components": [{"type": "CameraFollow", "offset": [0, 3, -7], "smooth": 1}]},
        {"name": "Car", "tag": "Car"}, {"name": "Item", "position": [1, 0, 40]}]})");
    auto& follow = Get<CameraFollow>("Cam");
    auto& item = Find("Item").transform();
    Steps(1);
    follow.ResetCam();
    const glm::quat usual = follow.transform().rotation();
    follow.HoldInView(item, true);
    Steps(1);
    EXPECT_NEAR(glm::distance(follow.transform().position(), item.position() + CameraFollow::ABOVE_OFFSET), 0, 1e-4f)
        << "it cuts to the item at once";
    EXPECT_NEAR(follow.transform().eulerAngles().x, CameraFollow::ABOVE_PITCH, 1e-3f);
    item.SetPosition({1, 0, 43});
    follow.SnapToHeld();
    EXPECT_NEAR(glm::distance(follow.transform().position(), item.position() + CameraFollow::ABOVE_OFFSET), 0, 1e-4f);
    follow.ResetCam();
    EXPECT_NEAR(glm::dot(follow.transform().rotation(), usual), 1, 1e-5f) << "the next level is seen as before";

    // Beside the cab, from further out on the item's own side, turned to look at it.
    for (int side : {1, -1}) {
        SCOPED_TRACE(side);
        follow.HoldInView(item, true, side);
        Steps(1);
        const glm::vec3 eye = follow.transform().position();
        EXPECT_EQ((eye.x - item.position().x) * float(side) > 0, true) << "out on the item's side";
        EXPECT_GT(eye.y, item.position().y + 1) << "above it";
        const glm::vec3 toItem = glm::normalize(item.position() - eye);
        EXPECT_GT(glm::dot(follow.transform().forward(), toItem), 0.95f) << "looking at it";
        follow.ResetCam();
        EXPECT_NEAR(glm::dot(follow.transform().rotation(), usual), 1, 1e-5f);
    }
}

}  // namespace
