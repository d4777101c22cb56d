#include <cstdio>

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/StuffBehavior.h"

namespace {

// The whole game on the test level: strap (or not), start, and see what the drive does to the cargo.
class StrapHoldTest : public GameplayTest {
protected:
    void StrapFirstStrap() {
        auto& buckle = Get<BuckleBehavior>("Car/Buckles/Buckle1");
        const glm::vec3 snap = buckle.transform().position() + buckle.transform().right();
        Drag("Car/Straps/Strap1/Clip", snap, {glm::vec3(-0.5f, 2.2f, 0.8f), glm::vec3(0.8f, 1.8f, 0.8f)});
        ASSERT_TRUE(buckle.Occupied());
        Steps(100);  // the rope settles
    }
    // Runs the drive to its end; true if every crate is still on the vehicle's deck.
    bool DriveAndCheckCargo(GameController& gc) {
        gc.StartGame();
        auto& car = Find("Car").transform();
        for (int i = 0; i < 500; ++i) Steps(1);
        bool allOn = true;
        for (const char* name : {"Crate1", "Crate2"}) {
            engine::GameObject* crate = engine::GameObject::Find(name);
            if (!crate) return false;
            glm::vec3 local = car.InverseTransformPoint(crate->transform().position());
            std::printf("%s at (%.2f, %.2f, %.2f) from the vehicle\n", name, local.x, local.y, local.z);
            allOn &= local.y > 1.0f && local.y < 2.5f && std::abs(local.z) < 3 && std::abs(local.x) < 1.5f;
        }
        return allOn;
    }
};

TEST_F(StrapHoldTest, StrappedCargoRidesThroughTheBrakingPush) {
    auto& gc = StartGameFlow();
    auto& crate = Get<StuffBehavior>("Car/Cargo/Crate1");
    StrapFirstStrap();
    EXPECT_TRUE(DriveAndCheckCargo(gc));
    EXPECT_EQ(gc.State(), LevelState::Won);
    EXPECT_EQ(SoundCount("Break"), 0);
    EXPECT_TRUE(crate.setParent) << "locked by the rope's touch";
    EXPECT_EQ(crate.pushesStarted, 85);
}

// A vehicle with an open front holds what a strap holds through the braking: the crates stay locked
// on and no push starts; an item locked by anything else is still let loose (the level tests show it
// with the stop bar of the open-front levels).
TEST_F(StrapHoldTest, OnAnOpenFrontStrappedCargoStaysLockedThroughTheBraking) {
    auto& gc = StartGameFlow();
    Get<CarController>("Car").holdStrappedAtBraking = true;
    StrapFirstStrap();
    EXPECT_TRUE(DriveAndCheckCargo(gc));
    EXPECT_EQ(gc.State(), LevelState::Won);
    for (const char* name : {"Car/Cargo/Crate1", "Car/Cargo/Crate2"}) {
        auto& crate = Get<StuffBehavior>(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(crate.lockedByStrap) << "locked by the rope's touch";
        EXPECT_EQ(crate.pushesStarted, 0);
        EXPECT_TRUE(crate.rigidbody->isKinematic());
    }
}

TEST_F(StrapHoldTest, UnstrappedCargoFallsOffAndTheLevelIsLost) {
    auto& gc = StartGameFlow();
    Steps(100);
    EXPECT_FALSE(DriveAndCheckCargo(gc));
    EXPECT_EQ(gc.State(), LevelState::Lost);
    EXPECT_EQ(SoundCount("Break"), 1);
}

}  // namespace
