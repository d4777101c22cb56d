// What the fail card says and the trace records about a loss, from the facts alone: the gap
// between an item and the straps over it, the part of the drive, and the sentence.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gameplay/LossCause.h"

namespace {

using Rope = std::vector<glm::vec3>;

// A 1 x 0.5 x 1 box on the bed: x -0.5..0.5, top at y 1, z 0..1.
const LossCause::Box BOX{{-0.5f, 0.5f, 0}, {0.5f, 1, 1}};
// Half the rope's thickness: rope points run along its centre, so this comes off their height
// before the gap to the box's top is taken. A centre at y 1.6 gives 1.6 - 0.1 - 1 = 0.5.
constexpr float RADIUS = 0.1f;

struct GapCase {
    const char* what;
    // Each rope is a chain of centre points joined by straight pieces, so the lowest place over
    // the box may lie between two points.
    std::vector<Rope> ropes;
    // Empty when no rope crosses the box's footprint in x and z, which differs from 0, a rope that
    // touches the top.
    std::optional<float> gap;
};

// Height counts only inside the footprint. The slanted rope climbs one unit per unit of x, so it
// is at 1.1 where it enters at x -0.5, giving a gap of 0; its far lower end at y 0.1 must not
// count. The rope at z 1.5 would also give 0 if z were ignored.
TEST(LossCauseTest, TheGapIsTheLowestBuckledRopeOverTheItemsFootprint) {
    const GapCase cases[] = {
        {"no rope at all", {}, std::nullopt},
        {"a rope in another plane (z) misses it", {{{-2, 1.1f, 1.5f}, {2, 1.1f, 1.5f}}}, std::nullopt},
        {"a rope that ends before the item's x", {{{-3, 1.5f, 0.5f}, {-1, 1.5f, 0.5f}}}, std::nullopt},
        {"a rope lying on it", {{{-2, 1.1f, 0.5f}, {2, 1.1f, 0.5f}}}, 0.0f},
        {"a level rope with its centre 0.6 above: 0.5 of daylight", {{{-2, 1.6f, 0.5f}, {2, 1.6f, 0.5f}}}, 0.5f},
        // From y 1.1 at x -0.5 up to 2.1 at x 0.5: lowest where it enters the footprint.
        {"a slanted rope is as low as where it crosses the footprint",
         {{{-1.5f, 0.1f, 0.5f}, {1.5f, 3.1f, 0.5f}}},
         0.0f},
        {"a bone inside the footprint dips lower than both ends",
         {{{-2, 2.1f, 0.5f}, {0, 1.3f, 0.5f}, {2, 2.1f, 0.5f}}},
         0.2f},
        {"the nearest of two ropes counts",
         {{{-2, 2.1f, 0.2f}, {2, 2.1f, 0.2f}}, {{-2, 1.4f, 0.8f}, {2, 1.4f, 0.8f}}},
         0.3f},
        {"a rope pulled into it gives a negative gap", {{{-2, 0.9f, 0.5f}, {2, 0.9f, 0.5f}}}, -0.2f},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto gap = LossCause::GapAbove(BOX, c.ropes, RADIUS);
        // Stops the test when only one side has a value, so the expected gap below is never read
        // while empty.
        ASSERT_EQ(gap.has_value(), c.gap.has_value());
        if (gap) {
            EXPECT_NEAR(*gap, *c.gap, 1e-4f);
        }
    }
}

// The last two arguments are the lengths of the speed-up and the cruise, so braking begins after
// 2.0 + 3.5 = 5.5 s. The edges differ: exactly 2.0 is already cruise, while exactly 5.5 is still
// cruise.
TEST(LossCauseTest, ThePhaseFollowsTheDriveClock) {
    using P = LossCause::Phase;
    const struct {
        float t;
        P phase;
    } cases[] = {{0, P::SPEED_UP}, {1.99f, P::SPEED_UP}, {2.0f, P::CRUISE}, {5.5f, P::CRUISE}, {5.52f, P::BRAKING}};
    for (const auto& c : cases) EXPECT_EQ(LossCause::PhaseAt(c.t, 2.0f, 3.5f), c.phase) << c.t;
    EXPECT_STREQ(LossCause::PhaseName(P::SPEED_UP), "speed-up");
    EXPECT_STREQ(LossCause::PhaseName(P::CRUISE), "cruise");
    EXPECT_STREQ(LossCause::PhaseName(P::BRAKING), "braking");
}

// An empty `gap` stands for no strap over the item. `plural` is not a parameter, so a test that
// needs it sets it on the result.
LossCause Cause(const char* words, LossCause::Phase phase, bool held, std::optional<float> gap, bool allFastened,
                bool openFront = false, bool round = false) {
    LossCause c;
    c.item = "Cargo1";
    c.words = words;
    c.phase = phase;
    c.held = held;
    c.gap = gap;
    c.allFastened = allFastened;
    c.openFront = openFront;
    c.round = round;
    return c;
}

// A strap that passes too high gets the advice about a lower buckle whether or not all are
// fastened. Without such a gap, `allFastened` decides between buckling another strap and trying
// other buckles. `round` turns "slid" into "rolled".
TEST(LossCauseTest, TheSentenceSaysWhatHappenedAndNeverAsksForMoreStrapsWhenAllAreFastened) {
    using P = LossCause::Phase;
    const struct {
        LossCause cause;
        const char* says;
    } cases[] = {
        {Cause("yellow drum", P::SPEED_UP, false, std::nullopt, false, false, true),
         "The yellow drum wasn't under a strap - it rolled off as the truck sped up.\nBuckle a strap that runs over "
         "it."},
        {Cause("brown box", P::BRAKING, false, std::nullopt, false, true),
         "Braking threw the loose brown box over the open front.\nBuckle a strap that runs over it."},
        {Cause("red crate", P::SPEED_UP, false, 0.8f, true),
         "The strap passed too high over the red crate to hold it - it slid off as the truck sped up.\n"
         "Try a buckle that pulls the strap down onto it."},
        {Cause("red crate", P::CRUISE, false, 0.8f, false),
         "The strap passed too high over the red crate to hold it - it slid off as the truck drove along.\n"
         "Try a buckle that pulls the strap down onto it."},
        {Cause("hay bale", P::BRAKING, false, std::nullopt, true, true),
         "Braking threw the loose hay bale over the open front.\nTry the straps on other buckles."},
        {Cause("grey case", P::BRAKING, true, 0.0f, true),
         "The grey case was strapped, but it came loose when the truck braked.\nTry the straps on other buckles."},
    };
    for (const auto& c : cases) {
        const std::string said = c.cause.Sentence();
        EXPECT_EQ(said, c.says);
        // The exact match covers today's rows; this keeps the rule itself, so a row whose expected
        // text is reworded to ask for another strap still fails.
        if (c.cause.allFastened) {
            EXPECT_EQ(said.find("Buckle a strap"), std::string::npos) << said;
        }
    }
    LossCause pipes = Cause("grey pipes", P::SPEED_UP, false, std::nullopt, false, false, true);
    // Changes the verb and both pronouns: "weren't", "they" and "over them".
    pipes.plural = true;
    EXPECT_EQ(pipes.Sentence(),
              "The grey pipes weren't under a strap - they rolled off as the truck sped up.\nBuckle a strap that runs "
              "over them.");
}

// Hue alone does not settle the name: orange, brown and yellow all have red above green above
// blue, but the channels of this orange span 0.83 and those of the brown only 0.38. The grey leans
// slightly to blue, with a span of 0.07, and must still be called grey.
TEST(LossCauseTest, ColoursAreNamedAsAPlayerWouldSayThem) {
    const struct {
        glm::vec3 rgb;
        const char* name;
    } cases[] = {{{0.82f, 0.2f, 0.16f}, "red"},     {{0.95f, 0.5f, 0.12f}, "orange"}, {{0.78f, 0.6f, 0.4f}, "brown"},
                 {{0.95f, 0.82f, 0.15f}, "yellow"}, {{0.26f, 0.62f, 0.3f}, "green"},  {{0.15f, 0.6f, 0.62f}, "teal"},
                 {{0.2f, 0.42f, 0.78f}, "blue"},    {{0.5f, 0.32f, 0.66f}, "purple"}, {{0.6f, 0.63f, 0.67f}, "grey"},
                 {{0.95f, 0.95f, 0.95f}, "white"},  {{0.1f, 0.1f, 0.12f}, "black"}};
    for (const auto& c : cases) EXPECT_EQ(LossCause::ColourName(c.rgb), c.name);
}

}  // namespace
