// The stars of a win: the straps fastened when the drive starts against the level's par, passed
// to the win card, traced, and kept as the level's best for its lobby; the record is untouched.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/scene/SceneQueries.h"
#include "game/core/StarRecord.h"
#include "game/gameplay/BuckleBehavior.h"

namespace {

class StarsUI : public RecordingUI {
public:
    void RenderStars(int stars) override { starCards.push_back(stars); }
    void RenderBestResult(int stars) override { bests.push_back(stars); }
    std::vector<int> starCards, bests;
};

class WinStarsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The flow's level with five buckles and a par of two.
        std::string buckles;
        for (int i = 1; i <= 5; ++i)
            buckles += std::string(i > 1 ? "," : "") + R"({"name": "Buckle)" + std::to_string(i) +
                       R"(", "components": [{"type": "BuckleBehavior"}]})";
        UseAssets({{"scenes/level.json", R"({"par": 2, "objects": [
                {"id": "car", "name": "Car", "tag": "Car", "components": [{"type": "RecordingCar"}], "children": [
                    {"name": "Straps"}, {"name": "Wheels"},
                    {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
                    {"name": "FallDetector"}, {"name": "Cargo", "children": [{"name": "Crate", "tag": "Stuff"}]},
                    {"name": "Buckles", "children": [)" +
                                             buckles + "]}]}]}"}});
    }
    // Fastens `straps` buckles, drives and wins.
    void WinWith(int straps) {
        int n = 0;
        for (BuckleBehavior* b : engine::FindObjectsOfType<BuckleBehavior>()) b->occupied = n++ < straps;
        controller->Playing();
        controller->StartGame();
        RunSeconds(GameController::DRIVE_SECONDS + 0.2);
        ASSERT_EQ(controller->State(), LevelState::Won);
    }
};

TEST_F(WinStarsTest, TheWinCardShowsTheStarsOfTheStrapsFastenedAgainstParAndTheLobbyTheBest) {
    StartFlow({.storedLevel = 3});
    // The flow's recording UI, with the two star calls recorded as well.
    auto* stars = engine::GameObject::Create("StarsUI")->AddComponent<StarsUI>();
    controller->UI = engine::Ref<UIController>(stars);
    struct Case {
        int level, straps, stars, best;
    } cases[] = {
        {3, 2, 3, 3},  // at par
        {4, 3, 2, 2},  // one strap more
        {5, 5, 1, 1},  // beyond
        {6, 1, 3, 3},  // under par (the par is the fewest the search found)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.straps) + " straps");
        ASSERT_EQ(controller->currentLevel, c.level);
        if (c.level > 3) {  // the first lobby came before the recording UI
            ASSERT_FALSE(stars->bests.empty());
            EXPECT_EQ(stars->bests.back(), 0) << "the lobby of a level never won shows no best";
        }
        trace.clear();
        WinWith(c.straps);
        ASSERT_EQ(stars->starCards.size(), 1u);
        EXPECT_EQ(stars->starCards[0], c.stars);
        auto traced = Events("stars");
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0]["level"], c.level);
        EXPECT_EQ(traced[0]["stars"], c.stars);
        EXPECT_EQ(traced[0]["straps"], c.straps);
        EXPECT_EQ(traced[0]["par"], 2);
        EXPECT_EQ(StarRecord::Best(c.level), c.best);
        EXPECT_EQ(StoredLevel(), c.level) << "the record is saved only when the player goes on";
        stars->starCards.clear();
        controller->QuitGame();
        WaitReady();
    }

    // Level 4 again with a better plan: the best rises and its lobby shows it; a worse one keeps it.
    controller->currentLevel = 4;
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(stars->bests.back(), 2);
    WinWith(2);
    EXPECT_EQ(StarRecord::Best(4), 3);
    controller->currentLevel = 4;
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(stars->bests.back(), 3);
    WinWith(5);
    EXPECT_EQ(StarRecord::Best(4), 3);
}

}  // namespace
