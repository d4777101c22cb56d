/*
 * Lets crates fall and checks how the game judges each landing: on an object tagged Connector a
 * crate is locked back into its container, inside the fall detector it sets the car's
 * removeParent, and on the ground it starts a delayed loss. The tests place objects by hand, run
 * fixed steps of 0.02 s and then read component state, the level state and the recorded sound
 * requests. Two tests load the level alone; the other three run the full game flow, since they
 * look at the level state.
 */
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/core/GameController.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/FallingObjectDetector.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/gameplay/StuffBehavior.h"

namespace {

// Records in which frame each cargo item first touched the object it sits on.
class TouchProbe : public engine::Component {
public:
    std::map<std::string, uint64_t> firstTouch;
    void OnCollisionEnter(const engine::Collision& c) override {
        // try_emplace leaves an existing entry alone, so a crate that bounces and lands again
        // keeps the frame of its first contact.
        if (c.gameObject && c.gameObject->CompareTag("Stuff")) firstTouch.try_emplace(c.gameObject->name, engine::Time::frameCount);
    }
};

class CargoJudgementTest : public GameplayTest {};

TEST_F(CargoJudgementTest, CargoLocksOnceOnItsFirstConnectorTouch) {
    LoadLevelOnly();
    Steps(1);
    auto& crate = Get<StuffBehavior>("Crate1");
    auto& container = Find("Car/Cargo").transform();
    EXPECT_EQ(crate.parent, &container);
    // A connector slab to fall on, away from the vehicle.
    engine::GameObject* slab = engine::GameObject::Create("Slab");
    slab->tag = "Connector";
    slab->layer = engine::LayerMask::NameToLayer("Default");
    slab->transform().SetPosition({10, 0, 0});
    slab->AddComponent<engine::BoxCollider>()->SetSize({4, 0.2f, 4});

    // The second pass starts with the crate that the first one left kinematic and inside its
    // container, so SetParent(nullptr) has to undo both before it can fall again. It then drops
    // from the same height onto the same slab, and the remembered first touch is what makes the
    // outcome differ.
    for (int drop = 0; drop < 2; ++drop) {
        crate.SetParent(nullptr);
        crate.transform().SetPosition({10, 1.5f, 0});
        crate.rigidbody->SetVelocity(glm::vec3(0));
        Steps(60);
        if (drop == 0) {
            EXPECT_TRUE(crate.setParent);
            EXPECT_TRUE(crate.rigidbody->isKinematic()) << "locked";
            EXPECT_EQ(crate.transform().parent(), &container) << "back in its container";
        } else {
            EXPECT_FALSE(crate.rigidbody->isKinematic()) << "a second touch locks nothing";
            EXPECT_EQ(crate.transform().parent(), nullptr);
        }
    }
}

TEST_F(CargoJudgementTest, TheFallDetectorLetsGoOnceAndOnlyForCargo) {
    LoadLevelOnly();
    Steps(1);
    auto& car = Get<CarController>("Car");
    auto& detector = Get<FallingObjectDetector>("Car/FallDetector");
    EXPECT_EQ(detector.carController, &car);
    const glm::vec3 inside = detector.transform().position();

    struct Case {
        const char* what;
        const char* object;
        bool fires;
    } cases[] = {
        {"a bone (not cargo) entering", nullptr, false},
        {"the first cargo item", "Crate1", true},
        {"a second cargo item later", "Crate2", false},
    };
    // The order of the cases matters: they share one detector, and Crate2 is ignored because
    // Crate1 has already fired it.
    for (auto& c : cases) {
        engine::GameObject* go = c.object ? &Find(c.object) : nullptr;
        if (!go) {
            go = engine::GameObject::Create("Stone");
            go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
            go->AddComponent<engine::SphereCollider>();
            // Parked 10 units above the detector for a step, so that the stone enters it by the
            // same move as the crates do.
            go->transform().SetPosition(inside + glm::vec3(0, 10, 0));
            Steps(1);
        }
        // Cleared before each case, so that a true left by Crate1 cannot pass for a reaction to
        // Crate2.
        car.removeParent = false;
        go->transform().SetParent(nullptr);
        go->transform().SetPosition(inside);
        Steps(2);
        EXPECT_EQ(car.removeParent, c.fires) << c.what;
    }
    EXPECT_TRUE(detector.falloutStuff);
}

TEST_F(CargoJudgementTest, TwoItemsOnTheGroundInOneStepStartOneLossReportedAfterOneAndAHalfSeconds) {
    auto& gc = StartGameFlow();
    auto& ground = Get<GroundBehavior>("Ground");
    auto* probe = Find("Ground").AddComponent<TouchProbe>();
    gc.StartGame();
    ASSERT_TRUE(ground.checking);
    // Both crates side by side in the air behind the vehicle, falling together.
    for (const char* name : {"Crate1", "Crate2"}) {
        auto& crate = Get<StuffBehavior>(name);
        crate.SetParent(nullptr);
        crate.transform().SetPosition({std::string(name) == "Crate1" ? -1.0f : 1.0f, 2, -30});
        crate.rigidbody->SetVelocity(glm::vec3(0));
    }
    // Both times are read after a whole step, so they come in units of 0.02 s, and the tolerance
    // of 0.021 below allows one step of difference. -1 means not seen yet, and 300 steps (6 s)
    // bound the wait.
    double breakAt = -1, lostAt = -1;
    for (int i = 0; i < 300 && lostAt < 0; ++i) {
        Steps(1);
        if (breakAt < 0 && SoundCount("Break") > 0) breakAt = engine::Time::timeAsDouble;
        if (gc.State() == LevelState::Lost) lostAt = engine::Time::timeAsDouble;
    }
    // Checked before the lookups, because operator[] would insert frame 0 for a crate that had not
    // landed, and two such zeros would compare equal.
    ASSERT_EQ(probe->firstTouch.size(), 2u);
    EXPECT_EQ(probe->firstTouch["Crate1"], probe->firstTouch["Crate2"]) << "both touched in the same step";
    EXPECT_EQ(SoundCount("Break"), 1);
    EXPECT_FALSE(ground.checking);
    ASSERT_GT(lostAt, 0);
    EXPECT_NEAR(lostAt - breakAt, 1.5, 0.021);
}

TEST_F(CargoJudgementTest, TheGroundIgnoresOtherObjectsAndContactsWhileNotChecking) {
    auto& gc = StartGameFlow();
    auto& ground = Get<GroundBehavior>("Ground");
    ground.Checking(true);
    engine::GameObject* stone = engine::GameObject::Create("Stone");
    stone->AddComponent<engine::Rigidbody>();
    stone->AddComponent<engine::SphereCollider>();
    stone->transform().SetPosition({0, 2, -30});
    Steps(60);
    EXPECT_EQ(SoundCount("Break"), 0) << "not cargo";

    ground.Checking(false);
    auto& crate = Get<StuffBehavior>("Crate1");
    crate.SetParent(nullptr);
    crate.transform().SetPosition({0, 2, -30});
    Steps(100);
    EXPECT_EQ(SoundCount("Break"), 0) << "not checking";
    EXPECT_NE(gc.State(), LevelState::Lost);
}

TEST_F(CargoJudgementTest, CargoLandingInTheLastSecondsLosesTheLevelAfterTheTime) {
    auto& gc = StartGameFlow();
    auto& ground = Get<GroundBehavior>("Ground");
    Find("Car/FallDetector").SetActive(false);  // the vehicle passes through the hanging crates
    gc.StartGame();
    Steps(1);
    // The crates hang where they were until the braking push frees them at 5.5 s; they land
    // less than 1.5 s before the time is up at 7 s: the win waits for the loss, which comes.
    for (const char* name : {"Crate1", "Crate2"}) Get<StuffBehavior>(name).rigidbody->SetIsKinematic(true);
    Steps(352);  // 7.04 s: the time is up, an item has landed
    EXPECT_EQ(SoundCount("Break"), 1);
    EXPECT_TRUE(ground.LossPending());
    EXPECT_EQ(gc.State(), LevelState::Driving) << "no win while a landed item's loss is pending";
    // At most 1.5 s of the delay can be left here, and 100 steps are 2 s, so the loss has come by
    // the end.
    Steps(100);
    EXPECT_EQ(gc.State(), LevelState::Lost);
    EXPECT_FALSE(ground.checking);
}

}  // namespace
