// The first-time player's plan: each strap, top anchor first, across the vehicle's middle to the
// free buckle nearest its anchor's height.
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"
#include "game/autoplay/BotPlayer.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/GameplayFixture.h"

namespace {

class NaivePlanTest : public GameplayTest {
protected:
    // The test level: Strap1 (anchor at height 1.3) and Strap2 (1.75) on the left, Buckle1 and
    // Buckle2 on the right.
    void Place(const char* buckle, float x, float y) {
        engine::Transform& t = Find(std::string("Car/Buckles/") + buckle).transform();
        t.SetPosition({x, y, t.position().z});
    }
    std::string Plan() {
        std::string out;
        for (auto& step : BotPlayer::NaivePlan()) out += (out.empty() ? "" : " ") + step.clip + ">" + step.buckle;
        return out;
    }
};

TEST_F(NaivePlanTest, TopAnchorFirstAcrossToTheFreeBuckleNearestItsHeight) {
    LoadLevelOnly();
    Steps(1);  // the clips find their anchors
    EXPECT_EQ(Plan(), "Strap2/Clip>Buckle2 Strap1/Clip>Buckle1") << "as the level lies";

    Place("Buckle1", 2.4f, 1.8f);
    Place("Buckle2", 2.4f, 1.2f);
    EXPECT_EQ(Plan(), "Strap2/Clip>Buckle1 Strap1/Clip>Buckle2") << "buckles swapped in height";

    Place("Buckle2", 2.4f, 1.73f);
    EXPECT_EQ(Plan(), "Strap2/Clip>Buckle2 Strap1/Clip>Buckle1")
        << "the top strap takes the nearer; the next one what is left";

    Place("Buckle1", -2.4f, 1.75f);
    EXPECT_EQ(Plan(), "Strap2/Clip>Buckle2") << "a buckle on the anchors' own side is never taken";

    Place("Buckle1", 2.4f, 1.75f);
    Get<BuckleBehavior>("Car/Buckles/Buckle2").occupied = true;
    EXPECT_EQ(Plan(), "Strap2/Clip>Buckle1") << "an occupied buckle is not free";
}

}  // namespace
