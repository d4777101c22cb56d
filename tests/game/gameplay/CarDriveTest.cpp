/*
 * Tests the car's speed profile and the pushes its braking gives to the cargo. Each run loads the
 * level, starts the car with Move and advances fixed steps of 0.02 s, while the car and crates
 * count what happens to them. The expected numbers depend on one another: the profile fixes when
 * braking starts, and that fixes how many pushes the crates receive.
 */
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/StuffBehavior.h"

namespace {

class CarDriveTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Reload();
    }
    // Loads the level afresh, so the car and crate pointers have to be fetched again; the old ones
    // belong to the previous load.
    void Reload() {
        LoadLevelOnly();
        Find("Car/FallDetector").SetActive(false);  // the drive alone, whatever the cargo does
        Steps(1);
        car = &Get<CarController>("Car");
        crates = {&Get<StuffBehavior>("Car/Cargo/Crate1"), &Get<StuffBehavior>("Car/Cargo/Crate2")};
    }
    struct Profile {
        int speedingUp = 0, braking = 0, moving = 0;
        // A negative firstBrakeAt means that no braking step has been seen yet.
        float top = 0, last = 0, distance = 0, firstBrakeAt = -1;
    };
    // Drives until the vehicle stands still, counting the steps of each phase.
    Profile Drive() {
        Profile p;
        const float startZ = car->transform().position().z;
        car->Move();
        // The limit of 600 steps ends the loop even if the car never stops; a normal run takes
        // 361.
        for (int i = 0; i < 600 && car->move; ++i) {
            // The time is read before the step, so firstBrakeAt is the moment at which the braking
            // step begins.
            const float before = car->velocity, t = car->deltaTime;
            Steps(1);
            if (car->velocity > before) ++p.speedingUp;
            if (car->velocity < before) {
                ++p.braking;
                if (p.firstBrakeAt < 0) p.firstBrakeAt = t;
            }
            ++p.moving;
            p.top = std::max(p.top, car->velocity);
        }
        p.last = car->velocity;
        p.distance = car->transform().position().z - startZ;
        return p;
    }
    CarController* car = nullptr;
    std::vector<StuffBehavior*> crates;
};

TEST_F(CarDriveTest, SpeedProfileWithFixedStepsOfTwoHundredths) {
    EXPECT_EQ(car->accelaration, 100.0f);
    EXPECT_EQ(car->resistanceAccelaration, 120.0f);
    ASSERT_EQ(car->springBones.size(), 2u);
    ASSERT_EQ(car->stuffs.size(), 2u);
    Profile p = Drive();
    // Each step adds 100 * 0.02 = 2, so 101 steps give about 202. Braking takes off 120 * 0.02 =
    // 2.4 per step, and 85 steps remove 204, which is why the last speed is about -2 and not 0.
    EXPECT_EQ(p.speedingUp, 101);
    EXPECT_NEAR(p.top, 202.0001f, 1e-3);
    EXPECT_EQ(p.braking, 85);
    EXPECT_NEAR(p.firstBrakeAt, 5.52f, 0.011f);
    EXPECT_NEAR(p.last, -2.0f, 0.01f);
    // 101 steps speeding up, 175 at constant speed and 85 braking. Braking therefore starts after
    // 276 steps, or 5.52 s.
    EXPECT_EQ(p.moving, 361);
    // The phases add about 206 + 707 + 168 = 1081.
    EXPECT_NEAR(p.distance, 1081, 1.5);
    const glm::vec3 stopped = car->transform().position();
    Steps(5);
    EXPECT_EQ(car->transform().position(), stopped) << "no step moves it after the stop";
    for (auto* crate : crates) EXPECT_EQ(crate->pushesStarted, 85) << "one push per braking step";
}

TEST_F(CarDriveTest, LettingGoOfTheCargoStopsFurtherPushes) {
    struct Case {
        const char* what;
        int stepsBeforeLettingGo;  // from Move()
        int pushes;
    } cases[] = {
        {"while speeding up", 50, 0},
        {"after ten braking steps", 286, 10},
    };
    for (auto& c : cases) {
        Reload();
        car->Move();
        Steps(c.stepsBeforeLettingGo);
        car->RemoveStuffsParent();
        Steps(200);
        for (auto* crate : crates) EXPECT_EQ(crate->pushesStarted, c.pushes) << c.what;
        EXPECT_TRUE(car->removeParent);
    }
}

TEST_F(CarDriveTest, ASecondMoveRestartsTheProfile) {
    Drive();
    car->RemoveStuffsParent();
    Profile again = Drive();
    EXPECT_FALSE(car->removeParent) << "Move clears it";
    // Equal counts show that Move also resets speed and time, not just the flag.
    EXPECT_EQ(again.speedingUp, 101);
    EXPECT_EQ(again.moving, 361);
}

TEST_F(CarDriveTest, EachPushFadesOverOneHundredFortyOneSteps) {
    auto* crate = crates[0];
    crate->SetParent(nullptr);
    crate->rigidbody->SetUseGravity(false);
    // Detached, weightless and high above the ground, the crate gains speed from the pushes alone.
    crate->transform().SetPosition({0, 50, 0});
    Steps(1);
    const float v0 = crate->rigidbody->velocity().z;
    crate->SimulateInertia();
    EXPECT_EQ(crate->forcesApplied, 1) << "the first push comes at once";
    EXPECT_EQ(crate->rigidbody->constraints(), engine::RigidbodyConstraints::FREEZE_ROTATION_X);
    Steps(200);
    // The force drops by 0.005 per step from 0.7 and reaches zero after 140 drops, which makes 141
    // pushes. They sum to 49.35, and times 0.02 s this gives 0.987.
    EXPECT_EQ(crate->forcesApplied, 141);
    // Sum of 0.7, 0.695, ... over 141 steps of 0.02 s on a mass of 1.
    EXPECT_NEAR(crate->rigidbody->velocity().z - v0, 0.987f, 0.002f);
}

}  // namespace
