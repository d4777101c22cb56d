/*
 * Drives coroutines that a component starts and the engine resumes as frames go by. Small helper
 * routines record the clock, the frame number or a step count at each resume, and the tests run
 * frames by hand and compare what was recorded. Times go to a shared list, which the fixture
 * empties before each test; frame numbers and counts go through pointers that the test passes in.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Time.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineTest.h"

namespace {

class Host : public engine::Component {};

std::vector<double> marks;

// Gives count + 1 marks, the last one after the final wait. The wait is held by reference, so the
// caller's object must still exist whenever a co_await on it is reached.
engine::Routine Ticks(const engine::WaitForSeconds& wait, int count) {
    for (int i = 0; i < count; ++i) {
        marks.push_back(engine::Time::timeAsDouble);
        co_await wait;
    }
    marks.push_back(engine::Time::timeAsDouble);
}

engine::Routine EveryFixedStep(int* counter) {
    for (;;) {
        ++*counter;
        co_await engine::WaitForFixedUpdate{};
    }
}

// Started in frame N this records N, N+1, N+1, N+2: the second end-of-frame wait begins at the end
// of a frame and so can only finish with the next one.
engine::Routine FrameMarks(std::vector<uint64_t>* frames) {
    frames->push_back(engine::Time::frameCount);
    co_await engine::WaitForNextFrame{};
    frames->push_back(engine::Time::frameCount);
    co_await engine::WaitForEndOfFrame{};
    frames->push_back(engine::Time::frameCount);
    co_await engine::WaitForEndOfFrame{};
    frames->push_back(engine::Time::frameCount);
}

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        marks.clear();
        engine::SceneManager::Get().LoadNow(-2, engine::LoadSceneMode::Single);
        host = engine::GameObject::Create("Host")->AddComponent<Host>();
    }
    Host* host = nullptr;
};

TEST_F(RoutineTest, SecondsWaitsResumeOnTheFirstFrameAtOrAfterTheirTime) {
    engine::WaitForSeconds shared{0.25f};
    host->StartRoutine(Ticks(shared, 2));
    ASSERT_EQ(marks.size(), 1u) << "runs at once up to the first wait";
    RunSeconds(1.0, 0.1f);
    ASSERT_EQ(marks.size(), 3u);
    // The second wait counts from the resume at 0.3, not from the due time 0.25: 0.3 + 0.25 =
    // 0.55, so it ends on the 0.6 frame.
    EXPECT_NEAR(marks[1], 0.3, 1e-6);  // 0.25 s waited on 0.1 s frames
    EXPECT_NEAR(marks[2], 0.6, 1e-6);
}

TEST_F(RoutineTest, TimeScaleZeroPausesSecondsWaits) {
    host->StartRoutine(Ticks(engine::WaitForSeconds{0.1f}, 1));
    engine::Time::timeScale = 0;
    Frames(30);
    EXPECT_EQ(marks.size(), 1u);
    engine::Time::timeScale = 1;
    Frames(7);
    EXPECT_EQ(marks.size(), 2u);
}

TEST_F(RoutineTest, FrameAndEndOfFrameWaits) {
    std::vector<uint64_t> frames;
    Frames(1);
    host->StartRoutine(FrameMarks(&frames));
    Frames(2);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1], frames[0] + 1) << "next frame";
    EXPECT_EQ(frames[2], frames[1]) << "end of that same frame";
    EXPECT_EQ(frames[3], frames[2] + 1) << "end of the following frame";
}

TEST_F(RoutineTest, FixedStepRoutineAdvancesOncePerPhysicsStep) {
    int counter = 0;
    host->StartRoutine(EveryFixedStep(&counter));
    EXPECT_EQ(counter, 1);
    Frames(10, 0.02f);
    // One count on starting, then one for each of ten 0.02 s frames.
    EXPECT_EQ(counter, 11);
}

TEST_F(RoutineTest, StoppedByHandleByDeactivationAndByDestroy) {
    int a = 0, b = 0, c = 0;
    auto ha = host->StartRoutine(EveryFixedStep(&a));
    Frames(2, 0.02f);
    host->StopRoutine(ha);
    Frames(2, 0.02f);
    EXPECT_EQ(a, 3);
    host->StopRoutine(ha);  // a stale handle is harmless

    host->StartRoutine(EveryFixedStep(&b));
    host->gameObject().SetActive(false);
    Frames(2, 0.02f);
    EXPECT_EQ(b, 1);
    host->gameObject().SetActive(true);
    Frames(2, 0.02f);
    EXPECT_EQ(b, 1) << "deactivation ends routines for good";

    host->StartRoutine(EveryFixedStep(&c));
    engine::Object::Destroy(&host->gameObject());
    Frames(3, 0.02f);
    // One count on starting and one in the frame that ends with the destroy.
    EXPECT_EQ(c, 2) << "runs on until the destroy takes effect at the end of the first frame";
    EXPECT_EQ(engine::RoutineScheduler::Get().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndStartOthers) {
    struct Self : engine::Component {
        engine::RoutineHandle handle;
        int steps = 0;
        engine::Routine Run() {
            for (;;) {
                ++steps;
                // The stop comes from inside the running coroutine, whose frame must not be freed
                // before it suspends at the co_await below. The handle is assigned only after the
                // first step has run, so a stop at step 1 would not have it yet.
                if (steps == 3) StopRoutine(handle);
                co_await engine::WaitForNextFrame{};
            }
        }
    };
    auto* self = engine::GameObject::Create("S")->AddComponent<Self>();
    self->handle = self->StartRoutine(self->Run());
    Frames(5);
    EXPECT_EQ(self->steps, 3);
}

}  // namespace
