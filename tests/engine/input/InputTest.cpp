/*
 * Feeds pointer events to the static Input interface and checks which state of button 0 and which
 * position come out of each sampled frame. The parameterized suite replays scripted sequences: a
 * frame's events are queued, BeginFrame folds them into state, and the getters are read
 * afterwards. The injection tests follow the same order by hand, going through InjectPointer or a
 * button other than 0. Each fixture owns an EngineContext, so a sequence starts with its own
 * context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/EngineContext.h"

using namespace engine;

namespace {

struct FrameExpect {
    std::vector<PointerEvent> events;  // queued before this frame's sampling
    // State after the whole frame has been folded. down and up are edges and held is the final
    // level, so a press and release in one frame gives true, false, true.
    bool down, held, up;
    glm::vec2 position;
};

// Leaves fingerId at its default. Button 0 is the one the getters in these cases are asked about.
PointerEvent Mouse(PointerAction a, float x, float y, int button = 0) {
    PointerEvent e;
    e.action = a;
    e.position = {x, y};
    e.source = PointerSource::MOUSE;
    e.button = button;
    return e;
}

PointerEvent Touch(PointerAction a, int64_t finger, float x, float y) {
    PointerEvent e;
    e.action = a;
    e.position = {x, y};
    e.source = PointerSource::TOUCH;
    e.fingerId = finger;
    return e;
}

struct Case {
    std::string name;
    std::vector<FrameExpect> frames;
};

class InputFolding : public ::testing::TestWithParam<Case> {
protected:
    EngineContext context;
};

class InputInjection : public ::testing::Test {
protected:
    EngineContext context;
};

TEST_P(InputFolding, PrimaryPointerStatePerFrame) {
    int frame = 0;
    for (const FrameExpect& f : GetParam().frames) {
        // Everything is queued before BeginFrame, since the getters show only what the last
        // sampling has folded in.
        for (const auto& e : f.events) Input::QueueEvent(e);
        Input::BeginFrame();
        // Names the zero-based frame in failure messages, as a sequence checks the same five
        // expressions again and again.
        SCOPED_TRACE("frame " + std::to_string(frame++));
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
        EXPECT_EQ(Input::GetMouseButton(0), f.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
        EXPECT_EQ(Input::mousePosition(), f.position);
    }
}

using A = PointerAction;
// Position and buttons are folded separately: in the second frame of the other-button case, a
// plain move sets (8, 9) while all three flags stay false. In the finger case, finger 2 is ignored
// while finger 1 is down, yet becomes the pointer when it goes down anew after finger 1 was
// lifted.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InputFolding,
    ::testing::Values(
        Case{"MousePressHoldRelease",
             {{{Mouse(A::DOWN, 10, 20)}, true, true, false, {10, 20}},
              {{Mouse(A::MOVE, 30, 40)}, false, true, false, {30, 40}},
              {{}, false, true, false, {30, 40}},
              {{Mouse(A::UP, 35, 45)}, false, false, true, {35, 45}},
              {{}, false, false, false, {35, 45}}}},
        Case{"PressAndReleaseInOneFrame",
             {{{Mouse(A::DOWN, 5, 5), Mouse(A::UP, 6, 6)}, true, false, true, {6, 6}},
              {{}, false, false, false, {6, 6}}}},
        Case{"OtherMouseButtonsDoNotDriveThePrimaryPointer",
             {{{Mouse(A::DOWN, 5, 5, 1)}, false, false, false, {0, 0}},
              {{Mouse(A::UP, 5, 5, 1), Mouse(A::MOVE, 8, 9)}, false, false, false, {8, 9}}}},
        Case{"FirstFingerIsThePointerAndLaterFingersAreIgnored",
             {{{Touch(A::DOWN, 1, 100, 100)}, true, true, false, {100, 100}},
              {{Touch(A::DOWN, 2, 300, 300), Touch(A::MOVE, 2, 310, 310)}, false, true, false, {100, 100}},
              {{Touch(A::UP, 2, 310, 310), Touch(A::MOVE, 1, 120, 110)}, false, true, false, {120, 110}},
              {{Touch(A::UP, 1, 125, 115)}, false, false, true, {125, 115}},
              {{Touch(A::DOWN, 2, 50, 60)}, true, true, false, {50, 60}}}},
        Case{"RepeatedDownWithoutUpIsOnePress",
             {{{Mouse(A::DOWN, 1, 1)}, true, true, false, {1, 1}},
              {{Mouse(A::DOWN, 2, 2)}, false, true, false, {2, 2}},
              {{Mouse(A::UP, 2, 2), Mouse(A::UP, 2, 2)}, false, false, true, {2, 2}}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Walks one press, drag and release through three samplings, with the down edge gone by the
// second.
TEST_F(InputInjection, InjectedActionsWaitForTheNextSamplingAndActLikeAMouse) {
    Input::InjectPointer(PointerAction::DOWN, 270, 600);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "applied only when the frame samples input";
    EXPECT_FALSE(Input::pointerKnown());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::pressPosition(), glm::vec2(270, 600));
    Input::InjectPointer(PointerAction::MOVE, 280, 610);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(280, 610));
    Input::InjectPointer(PointerAction::UP, 280, 610);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputInjection, OutOfRangeButtonsReadFalse) {
    // Button 7 really is pressed here, so a false reading for it is not just the idle state, and
    // the press must not leak into button 0.
    Input::QueueEvent(Mouse(PointerAction::DOWN, 1, 1, 7));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
