#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/app/Screen.h"
#include "engine/data/ProjectSettings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/ClipProperties.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/gameplay/TouchTargets.h"

namespace {

const char* CLIP1 = "Car/Straps/Strap1/Clip";
const char* CLIP2 = "Car/Straps/Strap2/Clip";
const char* ANCHOR1 = "Car/Straps/Strap1/Anchor";
const char* BUCKLE1 = "Car/Buckles/Buckle1";

// Angle in degrees between two rotations (0 when they are the same rotation).
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value: AboutZ(-270)
    // and AboutZ(90) have a dot product of -1 and still give 0 degrees.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // The dot product is the cosine of half the angle, so rotations 90 degrees apart give 0.7071,
    // acos 45 and doubled 90. Rounding can push the value just above 1, where acos would return
    // NaN, so it is capped.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}
glm::quat AboutZ(float degrees) { return engine::EulerToQuat({0, 0, degrees}); }

class DraggingSystemTest : public GameplayTest {
protected:
    // The base class has to put the assets and the headless system in place first. StartGameFlow()
    // then runs until the level is Ready, and only after that does the scene hold a DraggingSystem
    // to look up.
    void SetUp() override {
        GameplayTest::SetUp();
        StartGameFlow();
        dragging = &Get<DraggingSystem>("DraggingSystem");
    }
    DraggingSystem* dragging = nullptr;
};

TEST(DraggingAngle, SignedAngleFromUpAboutZ) {
    // Angles grow counterclockwise seen with x to the right and y up, so left is +90 and right is
    // -90. The sign follows the z part of up x v, which is -v.x: for (3, 0, 0) it is -3, giving
    // -90. Where it is 0, as straight below, the angle counts as positive, so the result there is
    // 180 and not -180.
    struct Case {
        const char* what;
        glm::vec3 v;
        float theta;
    } cases[] = {
        {"straight above", {0, 2, 0}, 0},
        {"straight right", {3, 0, 0}, -90},
        {"straight left", {-3, 0, 0}, 90},
        {"straight below", {0, -1, 0}, 180},
        {"at the pick-up point", {0, 0, 0}, 0},
        {"up and right", {1, 1, 0}, -45},
        {"along +z only (cross product zero is positive)", {0, 0, 1}, 90},
    };
    for (auto& c : cases) EXPECT_NEAR(DraggingSystem::AngleFromUp(c.v), c.theta, 1e-4) << c.what;
}

TEST_F(DraggingSystemTest, MovingTurnsTheAnchorToFaceTheClip) {
    // With theta as the signed angle of the offset from up, the table holds anchorZ = theta - 180
    // and clipZ = theta + 90. To the right theta is -90, which gives -270 and 0; straight below it
    // is 180, which gives 0 and 270.
    struct Case {
        const char* what;
        glm::vec3 offset;  // pointer position relative to the anchor, on the drag surface
        float anchorZ, clipZ;
    } cases[] = {
        {"above", {0, 1.5f, 0}, -180, 90},
        {"right", {2, 0, 0}, -270, 0},
        {"below", {0, -0.5f, 0}, 0, 270},
    };
    for (auto& c : cases) {
        auto& clip = Find(CLIP1).transform();
        auto& anchor = Find(ANCHOR1).transform();
        const glm::vec3 start = clip.position();
        PointerDown(start);
        ASSERT_TRUE(dragging->draggingClip) << c.what;
        EXPECT_EQ(clip.position(), start) << c.what << ": the clip does not move on the pick-up frame";
        // initPoint is read after the press, which sets the point that offsets are measured from
        // for this hold.
        glm::vec3 target = dragging->initPoint + c.offset;
        PointerMove(target);
        EXPECT_NEAR(glm::distance(clip.position(), target), 0, 1e-3) << c.what;
        EXPECT_LT(AngleBetween(anchor.rotation(), AboutZ(c.anchorZ)), 0.1f) << c.what;
        EXPECT_LT(AngleBetween(clip.rotation(), AboutZ(c.clipZ)), 0.1f) << c.what;
        PointerUp(target);  // over no buckle: back to the start
        Steps(15);          // which it travels to in a quarter of a second
        EXPECT_FALSE(dragging->draggingClip);
    }
}

// The held clip never leaves its strap: past the rope's reach it stops at the end of the rope, and
// where the pointer leaves the drag surface it waits at the surface's nearest edge (so a drag that
// passes below the surface over the load slides the clip along that edge, not across in one jump).
TEST_F(DraggingSystemTest, TheHeldClipKeepsToItsRopeAndToTheDragSurface) {
    auto& clip = Find(CLIP1).transform();
    const float reach = Get<SpringBoneSpawner>("Car/Straps/Strap1").Reach();
    // Makes sure the later target on the small surface, about 1.22 from the anchor, lies within
    // the rope's reach, so that there the surface edge is the one limit at work.
    ASSERT_GT(reach, 1.5f);
    PointerDown(clip.position());
    ASSERT_TRUE(dragging->draggingClip);
    const glm::vec3 anchor = dragging->initPoint;
    PointerMove(anchor + glm::vec3(reach + 2, 0, 0));
    EXPECT_NEAR(clip.position().x, anchor.x + reach, 1e-3) << "the clip stops where the rope ends";
    EXPECT_NEAR(clip.position().y, anchor.y, 1e-3);
    EXPECT_LT(AngleBetween(Find(ANCHOR1).transform().rotation(), AboutZ(-270)), 0.1f) << "the anchor still faces it";
    PointerMove(anchor + glm::vec3(0, reach * 0.5f, 0));
    EXPECT_NEAR(glm::distance(glm::vec2(clip.position()), glm::vec2(anchor) + glm::vec2(0, reach * 0.5f)), 0, 1e-3)
        << "within reach it follows the pointer again";
    PointerUp(clip.position());

    // A drag surface that ends 0.5 above the anchor.
    Find("DragSurface").SetActive(false);
    engine::GameObject* small = engine::GameObject::Create("SmallSurface");
    small->layer = engine::LayerMask::NameToLayer("RaycastCollider");
    // The box is 1 high and centred on the anchor, so its top edge is at anchor.y + 0.5. The
    // pointer goes to 1.2 above and 0.2 beside the anchor: y is held at 0.5, while x keeps its 0.2
    // because the box reaches 0.5 to each side.
    small->transform().SetPosition({anchor.x, anchor.y, 0.81f});
    small->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 0.02f});
    Steps(1);
    // Aims at where the clip is now and not at its default position: two steps (0.04 s) after the
    // release are less than the quarter second a return takes.
    PointerDown(clip.position());
    ASSERT_TRUE(dragging->draggingClip);
    PointerMove(anchor + glm::vec3(0.2f, 1.2f, 0));
    EXPECT_NEAR(clip.position().x, anchor.x + 0.2f, 0.01f) << "off the surface the clip waits at its nearest edge";
    EXPECT_NEAR(clip.position().y, anchor.y + 0.5f, 1e-3);
    EXPECT_NEAR(clip.position().z, 0.81f, 0.02f);
    PointerUp(clip.position());
}

TEST_F(DraggingSystemTest, DropOnAFreeBuckleSnapsTheClipIn) {
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    // The snap point is one unit along the buckle's own x axis. Turned by 180 degrees that axis
    // points to world -x, so a buckle at x = 2.4 holds its clip at x = 1.4. The clip's rotation is
    // the buckle's plus 180, here 360, the same as 0.
    const glm::vec3 at = buckle.transform().position() + buckle.transform().right();
    Drag(CLIP1, at, {at + glm::vec3(0, 0.5f, 0)});
    auto& clip = Find(CLIP1).transform();
    EXPECT_NEAR(glm::distance(clip.position(), at), 0, 1e-4);
    EXPECT_NEAR(glm::distance(clip.position(), glm::vec3(1.4f, 1.3f, 0.8f)), 0, 1e-4)
        << "one unit along the buckle's local x (the buckle is turned 180 degrees)";
    EXPECT_LT(AngleBetween(clip.rotation(), AboutZ(buckle.transform().eulerAngles().z + 180)), 0.1f);
    EXPECT_LT(AngleBetween(clip.rotation(), AboutZ(0)), 0.1f);
    EXPECT_TRUE(buckle.Occupied());
    EXPECT_EQ(buckle.occupyBuckle, &clip);
    EXPECT_FALSE(dragging->draggingClip);
    EXPECT_EQ(SoundCount("BuckleUp"), 1);
    // It stays occupied while the clip sits there.
    Steps(10);
    EXPECT_TRUE(buckle.Occupied());
}

TEST_F(DraggingSystemTest, DropOnNothingOrOnAnOccupiedBuckleSendsClipAndAnchorBack) {
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    const glm::vec3 snap = buckle.transform().position() + buckle.transform().right();
    Drag(CLIP2, snap);  // clip 2 takes buckle 1
    ASSERT_TRUE(buckle.Occupied());
    // Counted after clip 2 has snapped in, so that the comparison at the end sees only sounds
    // caused by the returning clip.
    const int snaps = SoundCount("BuckleUp");

    struct Case {
        const char* what;
        glm::vec3 dropAt;
    } cases[] = {
        {"no buckle under the pointer", {0, 3.5f, 0.8f}},
        {"an occupied buckle", snap},
    };
    auto& props = Get<ClipProperties>(CLIP1);
    auto& clip = Find(CLIP1).transform();
    auto& anchor = Find(ANCHOR1).transform();
    for (auto& c : cases) {
        Drag(CLIP1, c.dropAt, {glm::vec3(0.5f, 2.5f, 0.8f)});
        // Drag() ends one step after the release, when the clip has barely started back. A
        // distance above 0.2 shows that it was not put there at once; 15 steps (0.3 s) then cover
        // the whole journey.
        EXPECT_GT(glm::distance(clip.position(), props.defaultPosition), 0.2f) << c.what << ": it travels back, no jump";
        EXPECT_TRUE(props.Returning()) << c.what;
        Steps(15);
        EXPECT_FALSE(props.Returning()) << c.what;
        EXPECT_NEAR(glm::distance(clip.position(), props.defaultPosition), 0, 1e-4) << c.what;
        EXPECT_LT(AngleBetween(clip.rotation(), engine::EulerToQuat(props.defaultEulerAngle)), 0.1f) << c.what;
        EXPECT_LT(AngleBetween(anchor.rotation(), engine::EulerToQuat(props.defaultAnchorEulerAngle)), 0.1f) << c.what;
        EXPECT_FALSE(dragging->draggingClip) << c.what;
    }
    EXPECT_EQ(SoundCount("BuckleUp"), snaps) << "a returned clip plays nothing";
    EXPECT_EQ(buckle.occupyBuckle, &Find(CLIP2).transform()) << "the occupied buckle keeps its clip";
}

TEST_F(DraggingSystemTest, PlayingIsCalledOncePerEnablingOfDragging) {
    const glm::vec3 away(0, 3.5f, 0.8f);
    Drag(CLIP1, away);
    Drag(CLIP2, away);
    Steps(15);  // both back at rest
    EXPECT_EQ(SoundCount("CarStart"), 1) << "Playing() arms the level once";
    EXPECT_TRUE(dragging->playing);
    // Switching off clears playing, and the next drag after switching on arms the level again, so
    // the count goes from 1 to 2. Without the reset the third drag would be silent like the
    // second.
    dragging->CanDrag(false);
    EXPECT_FALSE(dragging->playing);
    dragging->CanDrag(true);
    Drag(CLIP1, away);
    EXPECT_EQ(SoundCount("CarStart"), 2) << "after dragging was switched off and on again";
}

TEST_F(DraggingSystemTest, APressOverAnOnScreenControlPicksNothing) {
    LoadOverlay();
    auto& clip = Find(CLIP1).transform();
    const glm::vec3 start = clip.position();
    PointerDown(start);
    EXPECT_FALSE(dragging->draggingClip);
    // A press that the overlay takes must not leave a hold behind, so the move after it is tested
    // too, along with the absence of the sound that arms the level.
    PointerMove(start + glm::vec3(1, 1, 0));
    EXPECT_EQ(clip.position(), start);
    EXPECT_EQ(SoundCount("CarStart"), 0);
}

TEST_F(DraggingSystemTest, ABuckleIsFreedOnlyWhenItsOwnClipLeaves) {
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    const glm::vec3 snap = buckle.transform().position() + buckle.transform().right();
    Drag(CLIP1, snap);
    ASSERT_TRUE(buckle.Occupied());

    // Another clip dragged through the buckle and out again.
    Drag(CLIP2, glm::vec3(0, 3.5f, 0.8f), {snap + glm::vec3(0.2f, 0, 0), snap, glm::vec3(0, 3, 0.8f)});
    EXPECT_TRUE(buckle.Occupied()) << "a passing clip does not free it";

    // The occupying clip dragged out.
    Drag(CLIP1, glm::vec3(0, 3.5f, 0.8f), {glm::vec3(0, 3, 0.8f)});
    Steps(1);
    EXPECT_FALSE(buckle.Occupied());
}

TEST_F(DraggingSystemTest, ResetAllPutsClipsBackAndTheirBucklesFreeThemselves) {
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    Drag(CLIP1, buckle.transform().position() + buckle.transform().right());
    ASSERT_TRUE(buckle.Occupied());
    dragging->ResetAll();
    EXPECT_EQ(dragging->clips.size(), 2u);
    // Read without a step in between: unlike a failed drop, ResetAll() places the clips at once.
    EXPECT_NEAR(glm::distance(Find(CLIP1).transform().position(), Get<ClipProperties>(CLIP1).defaultPosition), 0, 1e-5);
    Steps(2);  // the step that moves the clip still sees it at the buckle; the next reports the exit
    EXPECT_FALSE(buckle.Occupied()) << "freed through the trigger exit";
}

// The hold never outlives its clip.
TEST_F(DraggingSystemTest, AHoldLeftFromBeforeIsDroppedNotTouched) {
    auto& clip = Find(CLIP1).transform();
    PointerDown(clip.position());
    ASSERT_TRUE(dragging->draggingClip);
    dragging->CanDrag(false);  // start pressed mid-drag
    // This release arrives while dragging is off, so it cannot be relied on to end the hold;
    // CanDrag(true) has to clear draggingClip and currentClip itself.
    PointerUp(glm::vec3(0, 3, 0.8f));
    dragging->CanDrag(true);
    EXPECT_FALSE(dragging->draggingClip) << "switching dragging on forgets the old hold";
    EXPECT_EQ(dragging->currentClip, nullptr);
    PointerDown(glm::vec3(0, 3, 0.8f));  // a press beside every clip moves nothing
    PointerMove(glm::vec3(0.5f, 3, 0.8f));
    // Exact equality works because the earlier press did not move the clip: on the pick-up frame
    // it stays where it is.
    EXPECT_EQ(clip.position(), Get<ClipProperties>(CLIP1).defaultPosition);
    PointerUp(glm::vec3(0.5f, 3, 0.8f));

    PointerDown(clip.position());
    ASSERT_TRUE(dragging->draggingClip);
    // Destroys the clip together with its strap while it is held. The clip reference above must
    // not be used from here on, and the next pointer move has to notice that its target is gone.
    engine::Object::Destroy(&Find("Car/Straps/Strap1"));
    Steps(1);
    PointerMove(glm::vec3(0, 3, 0.8f));
    EXPECT_FALSE(dragging->draggingClip) << "a destroyed clip is let go";
    PointerUp(glm::vec3(0, 3, 0.8f));
}

}  // namespace

namespace {

// The hit area of the object at `path` as the dragging system sees it: its collider's drawn
// rectangle and the fingertip side on this screen.
struct Area {
    TouchTargets::Target drawn;
    float minSide = 0;
};
Area AreaOf(engine::GameObject& object) {
    Area a;
    engine::Camera* camera = engine::Camera::main();
    auto* collider = object.GetComponent<engine::Collider>();
    EXPECT_TRUE(camera && collider && TouchTargets::OnScreen(*collider, *camera, a.drawn)) << object.name;
    a.minSide = TouchTargets::MinSidePixels(engine::Screen::width, engine::Screen::height);
    return a;
}

void Pointer(engine::PointerAction action, glm::vec2 at) { engine::Input::InjectPointer(action, at.x, at.y); }

}  // namespace

// A fingertip that lands beside a small clip, off what is drawn but within a fingertip of its
// centre, still takes it; one further off takes nothing. The same for the buckle it is let go on.
TEST_F(DraggingSystemTest, APressWithinAFingertipOfASmallClipOrBuckleTakesIt) {
    Area clip = AreaOf(Find(CLIP1));
    ASSERT_LT(clip.drawn.halfSize.y * 2, clip.minSide) << "the clip is drawn smaller than a fingertip";
    const float inside = (clip.drawn.halfSize.y + clip.minSide * 0.5f) * 0.5f;  // between the two
    const glm::vec2 below = clip.drawn.centre + glm::vec2(0, clip.minSide * 0.5f + 4);
    Pointer(engine::PointerAction::DOWN, below);
    Steps(1);
    EXPECT_FALSE(dragging->draggingClip) << "beyond a fingertip";
    Pointer(engine::PointerAction::UP, below);
    Steps(1);

    Pointer(engine::PointerAction::DOWN, clip.drawn.centre + glm::vec2(0, inside));
    Steps(1);
    ASSERT_TRUE(dragging->draggingClip) << "off the drawn clip, within a fingertip";
    EXPECT_EQ(&dragging->currentClip->gameObject(), &Find(CLIP1));

    // A buckle whose catch is a thin strip, as a small buckle on a phone is.
    auto& buckle = Get<BuckleBehavior>(BUCKLE1);
    auto& catchBox = Get<engine::BoxCollider>(BUCKLE1);
    catchBox.SetSize({catchBox.size().x, 0.1f, catchBox.size().z});
    Area b = AreaOf(buckle.gameObject());
    ASSERT_LT(b.drawn.halfSize.y * 2, b.minSide) << "the buckle is drawn lower than a fingertip";
    const glm::vec2 beside = b.drawn.centre + glm::vec2(0, (b.drawn.halfSize.y + b.minSide * 0.5f) * 0.5f);
    Pointer(engine::PointerAction::MOVE, beside);
    Steps(1);
    Pointer(engine::PointerAction::UP, beside);
    Steps(1);
    EXPECT_TRUE(buckle.Occupied()) << "let go within a fingertip of the buckle";
    EXPECT_FALSE(dragging->draggingClip);
}
