/*
 * Loads small scenes from JSON text and checks components that change what is shown: the following
 * camera, timed removal, trail clearing and the cursor. Each test moves or switches objects
 * itself, advances the engine with Steps or Frames, then reads the resulting state back from the
 * components. The camera tests let one step pass after loading and then call ResetCam, which picks
 * the vehicle and places the camera before any movement is measured.
 */
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/app/Time.h"
#include "engine/render/Cursor.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/AutoDestroy.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CursorOveride.h"
#include "game/gameplay/FixTrailEffect.h"

namespace {

class SceneEffectsTest : public GameplayTest {};

// The share is limited to the range 0 to 1: -0.5 leaves the camera still like 0, and 2.5 lands on
// the target like 1 instead of overshooting it.
TEST_F(SceneEffectsTest, CameraCoversTheFractionSmoothOfTheWayEachStep) {
    struct Case {
        float smooth;
        float expectedFraction;  // of the remaining distance per step
    } cases[] = {{1, 1}, {0, 0}, {-0.5f, 0}, {2.5f, 1}, {0.5f, 0.5f}};
    for (auto& c : cases) {
        LoadSceneText(R"({"objects": [
            {"name": "Cam", "components": [{"type": "CameraFollow", "offset": [0, 3, -7], "smooth": )" +
                      std::to_string(c.smooth) + R"(}]},
            {"name": "Car", "tag": "Car", "position": [1, 0, 2]}]})");
        // Fetched anew for each case, since each one loads its own scene.
        auto& follow = Get<CameraFollow>("Cam");
        auto& car = Find("Car").transform();
        Steps(1);
        follow.ResetCam();
        EXPECT_EQ(follow.transform().position(), glm::vec3(1, 3, -5)) << "jumps to the vehicle";
        // With smooth 0.5 the camera starts at z -5. The car moves to z 6, so the target is z -1
        // and the camera reaches -3; the next targets, 3 and 7, bring it to 0 and then 3.5. The
        // gap never closes while the car keeps moving.
        for (int i = 0; i < 3; ++i) {
            car.SetPosition(car.position() + glm::vec3(0, 0, 4));
            // Read after the car has moved but before the step, so the remaining distance includes
            // this move.
            const glm::vec3 before = follow.transform().position();
            const glm::vec3 target = car.position() + glm::vec3(0, 3, -7);
            Steps(1);
            EXPECT_NEAR(glm::distance(follow.transform().position(), before + (target - before) * c.expectedFraction), 0, 1e-4)
                << "smooth " << c.smooth;
        }
    }
}

TEST_F(SceneEffectsTest, ResetCamKeepsALivingVehicleAndStopChasingFreezesTheCamera) {
    LoadSceneText(R"({"objects": [
        {"name": "Cam", "components": [{"type": "CameraFollow", "offset": [0, 3, -7], "smooth": 1}]},
        {"name": "Car", "tag": "Car"}, {"name": "Other", "tag": "Car", "position": [50, 0, 0]}]})");
    auto& follow = Get<CameraFollow>("Cam");
    Steps(1);
    follow.ResetCam();
    auto* first = follow.car.Get();
    // A spot no offset from either vehicle gives, so a jump by the second ResetCam would show.
    follow.transform().SetPosition({9, 9, 9});
    follow.ResetCam();
    EXPECT_EQ(follow.car.Get(), first);
    EXPECT_EQ(follow.transform().position(), glm::vec3(9, 9, 9)) << "no jump while following";

    follow.StopChasing();
    Steps(1);
    // With smooth 1, a camera still chasing would be at (0, 3, 93) after one step.
    first->transform().SetPosition({0, 0, 100});
    Steps(3);
    EXPECT_EQ(follow.transform().position(), glm::vec3(9, 9, 9));

    engine::Object::Destroy(first);
    Steps(1);
    follow.ResetCam();
    EXPECT_EQ(follow.car, &Find("Other")) << "a destroyed vehicle counts as none";
}

// Cargo on the road: the camera leaves the vehicle for the item, the loss leaves it where it is,
// and the next level's vehicle is followed again.
TEST_F(SceneEffectsTest, TheCameraHoldsAFallenItemUntilTheLossAndThenStays) {
    LoadSceneText(R"({"objects": [
        {"name": "Cam", "components": [{"type": "CameraFollow", "offset": [0, 3, -7], "smooth": 1,
                                        "holdOffset": [0, 2, -10]}]},
        {"name": "Car", "tag": "Car"}, {"name": "Item", "position": [1, 0, -4]}]})");
    auto& follow = Get<CameraFollow>("Cam");
    auto& car = Find("Car").transform();
    auto& item = Find("Item").transform();
    Steps(1);
    follow.ResetCam();
    follow.HoldInView(item);
    glm::vec3 before = follow.transform().position();
    // This pulls the two possible targets apart: the item's is at z -14, the vehicle's at z 23,
    // and the camera starts from z -7.
    car.SetPosition({0, 0, 30});  // the vehicle drives on
    Steps(1);
    const glm::vec3 target = item.position() + glm::vec3(0, 2, -10);
    EXPECT_NEAR(glm::distance(follow.transform().position(), before + (target - before) * CameraFollow::HOLD_SMOOTH), 0, 1e-4)
        << "it eases over to the item, not to the vehicle";
    // Each step leaves the same fraction of the gap, so the camera closes in on the item gradually
    // and needs many steps to come within the tolerance.
    Steps(60);
    EXPECT_NEAR(glm::distance(follow.transform().position(), target), 0, 1e-3);

    follow.StopChasing();
    before = follow.transform().position();
    // Both objects move, so following either one would shift the camera.
    item.SetPosition({1, 0, 5});
    car.SetPosition({0, 0, 60});
    Steps(5);
    EXPECT_EQ(follow.transform().position(), before) << "after the loss the camera stays";
    EXPECT_EQ(follow.Held(), nullptr);

    follow.HoldInView(item);
    // No step follows: ResetCam itself must drop the held item and jump to (0, 3, 53), because
    // chasing had been stopped.
    follow.ResetCam();  // the next level
    EXPECT_EQ(follow.Held(), nullptr);
    EXPECT_EQ(follow.transform().position(), car.position() + glm::vec3(0, 3, -7)) << "a new level follows its vehicle";
}

// Type 0 switches the object off, type 1 leaves it alone and type 2 destroys it.
TEST_F(SceneEffectsTest, AutoDestroyActsOnTheFirstFrameAfterItsLifetime) {
    struct Case {
        int type;
        bool activeAfter, aliveAfter;
    } cases[] = {{0, false, true}, {1, true, true}, {2, false, false}};
    for (auto& c : cases) {
        LoadSceneText(R"({"objects": [{"name": "Spark", "active": false,
            "components": [{"type": "AutoDestroy", "typeDestroy": )" + std::to_string(c.type) + "}]}]}");
        auto& spark = Find("Spark");
        // Turns false once the object is destroyed, which the plain reference above cannot show.
        engine::Ref<engine::GameObject> ref(&spark);
        while (engine::Time::time < 10.0f) Frames(1);
        // Activated late on purpose: a lifetime counted from time zero would already be over.
        spark.SetActive(true);
        const float start = spark.GetComponent<AutoDestroy>()->timeStart;
        EXPECT_EQ(start, engine::Time::time);
        while (engine::Time::time - start <= 0.5f) {
            Frames(1);
            // Checked again because the frame just run may be the one that passes the lifetime,
            // when the object may already be gone.
            if (engine::Time::time - start <= 0.5f) {
                ASSERT_TRUE(ref && ref->activeSelf()) << "type " << c.type << " at " << engine::Time::time;
            }
        }
        Frames(1);  // deferred destroys finish at the end of the frame
        EXPECT_EQ(static_cast<bool>(ref), c.aliveAfter) << "type " << c.type;
        if (ref) {
            EXPECT_EQ(ref->activeSelf(), c.activeAfter) << "type " << c.type;
        }
        if (c.type == 0) {
            ref->SetActive(true);
            const float again = engine::Time::time;
            // The first activation is more than 0.5 s old by now, so the object stays on only if
            // its start time was renewed.
            Frames(10);
            EXPECT_TRUE(ref->activeSelf()) << "a new lifetime from the new activation";
            while (engine::Time::time - again <= 0.5f) Frames(1);
            Frames(1);
            EXPECT_FALSE(ref->activeSelf());
        }
    }
}

TEST_F(SceneEffectsTest, SwitchingOffClearsTheTrails) {
    // Trail points last 10 s here, so they do not expire by themselves during the short run.
    LoadSceneText(R"({"objects": [
        {"id": "fx", "name": "Fx", "components": [{"type": "FixTrailEffect", "trails": [{"ref": "a"}, {"ref": "b"}]}],
         "children": [{"id": "a", "name": "A", "components": [{"type": "TrailRenderer", "time": 10}]},
                      {"id": "b", "name": "B", "components": [{"type": "TrailRenderer", "time": 10}]}]},
        {"name": "Empty", "components": [{"type": "FixTrailEffect", "trails": []}]}]})");
    auto& fx = Find("Fx");
    for (int i = 0; i < 10; ++i) {
        // Only the parent moves; the children carrying the trails are drawn along with it.
        fx.transform().SetPosition({0, 0, float(i)});
        Frames(1);
    }
    auto& a = Get<engine::TrailRenderer>("Fx/A");
    // Makes sure there is something to clear, or the zero counts below would prove nothing.
    ASSERT_GT(a.positionCount(), 2);
    fx.SetActive(false);
    EXPECT_EQ(a.positionCount(), 0);
    EXPECT_EQ(Get<engine::TrailRenderer>("Fx/B").positionCount(), 0);
    Find("Empty").SetActive(false);  // nothing to clear, nothing happens
}

TEST_F(SceneEffectsTest, CursorOverideSetsASoftwareCursorWithItsHotspotTopLeft) {
    LoadSceneText(R"({"objects": [{"name": "Pointer", "components": [{"type": "CursorOveride"}]}]})");
    auto texture = engine::Texture::Solid({1, 0, 0, 1}, 8);
    // Set before the first frame runs; the cursor is checked only after that frame.
    Get<CursorOveride>("Pointer").cursor = texture;
    Frames(1);
    EXPECT_EQ(engine::Cursor::texture(), texture);
    EXPECT_EQ(engine::Cursor::hotspot(), glm::vec2(0, 0));
    EXPECT_EQ(engine::Cursor::mode(), engine::CursorMode::FORCE_SOFTWARE);
}

}  // namespace
