// The catch rule and the drawn strap as plane geometry, on small hand-made loads.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gameplay/StrapHold.h"

namespace {

using Shape = StrapHold::Shape;
constexpr float BONE = 0.1f, HALF = 0.065f;

// A square item standing on the deck (y = 1) and its catch reaching CATCH_HEIGHT above its top.
StrapHold::Item Crate(float left, float right, float top) {
    return {
        {Shape::Box(left, right, 1, top)}, Shape::Box(left, right, top - 0.05f, top + StrapHold::CATCH_HEIGHT), true};
}
StrapHold::Item Drum(float x, float radius) {
    const glm::vec2 c(x, 1 + radius);
    return {{Shape::Circle(c, radius)}, Shape::Circle(c, radius + StrapHold::CATCH_HEIGHT), true};
}

float GapOver(const std::vector<glm::vec2>& line, const std::vector<StrapHold::Item>& items,
              const StrapHold::Item& item) {
    float left, right, gap = 1e9f;
    StrapHold::Extent(item, left, right);
    for (int k = 0; k <= 50; ++k) {
        const float x = left + 0.005f + (right - left - 0.01f) * k / 50.0f;
        auto y = StrapHold::HeightAt(line, x);
        auto top = StrapHold::StackTopAt(items, x);
        if (y && top) gap = std::min(gap, *y - HALF - *top);
    }
    return gap;
}

TEST(StrapHoldGeometry, ARopeHoldsWhatItPassesWithinTheCatchOf) {
    const StrapHold::Item crate = Crate(-0.5f, 0.5f, 2.0f);
    struct Case {
        float ropeAbove;  // bone centres this far over the crate's top
        bool holds;
    } cases[] = {{BONE + 0.03f, true}, {BONE + 0.29f, true}, {BONE + 0.31f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        const std::vector<glm::vec2> path{{-1.5f, 2 + c.ropeAbove}, {1.5f, 2 + c.ropeAbove}};
        EXPECT_EQ(StrapHold::Meets(path, BONE, crate.catchShape), c.holds) << c.ropeAbove;
    }
    // A drum's catch reaches round it: a rope coming down past its shoulder holds it.
    const StrapHold::Item drum = Drum(0, 0.4f);
    EXPECT_TRUE(StrapHold::Meets({{-0.2f, 2.2f}, {1.0f, 1.0f}}, BONE, drum.catchShape));
    EXPECT_FALSE(StrapHold::Meets({{-1.5f, 3.0f}, {1.5f, 3.0f}}, BONE, drum.catchShape));
}

// A tall crate, a short box and a drum: the strap pressed onto each held item it passes over,
// clear of the rest by the catch's reach, and never below any item's top.
TEST(StrapHoldGeometry, TheDrawnStrapLiesOnWhatItHoldsAndClearsWhatItMisses) {
    // (The box ends exactly where the drum begins.)
    const std::vector<StrapHold::Item> items{Crate(-1.15f, -0.55f, 1.6f), Crate(-0.5f, 0.1f, 2.3f),
                                             Crate(0.2f, 0.7f, 2.0f), Drum(0.95f, 0.25f)};
    const glm::vec2 from(-1.5f, 3.2f), to(1.4f, 1.3f);
    struct Case {
        std::vector<bool> held;
    } cases[] = {{{false, true, true, true}},
                 {{false, true, false, true}},
                 {{true, true, true, false}},
                 {{false, false, false, false}}};
    for (const Case& c : cases) {
        const std::vector<glm::vec2> line = StrapHold::LyingPath(from, to, items, c.held, HALF);
        ASSERT_GE(line.size(), 2u);
        std::string drawn;
        for (const glm::vec2& p : line) drawn += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        SCOPED_TRACE(drawn);
        EXPECT_EQ(line.front(), from);
        EXPECT_EQ(line.back(), to);
        for (size_t i = 0; i < items.size(); ++i) {
            const float gap = GapOver(line, items, items[i]);
            EXPECT_GE(gap, -1e-3f) << "item " << i << " is never cut";
            if (c.held[i]) {
                EXPECT_LT(gap, 0.01f) << "held item " << i << " has the strap on it";
            } else {
                EXPECT_GT(gap, StrapHold::CATCH_HEIGHT - 0.01f) << "loose item " << i << " keeps its daylight";
            }
        }
    }
}

// A wide crate held with a drum on it that the rope misses: the strap lies on the crate's shoulders
// and arches over the drum instead of lying on it.
TEST(StrapHoldGeometry, ALooseItemOnAHeldOneKeepsItsDaylight) {
    const StrapHold::Item crate = Crate(-1.0f, 1.0f, 1.5f);
    StrapHold::Item drum = Drum(-0.6f, 0.35f);
    for (auto& shape : drum.solid) shape.centre.y += 0.5f, shape.top += 0.5f, shape.bottom += 0.5f;
    drum.catchShape.centre.y += 0.5f;
    const std::vector<StrapHold::Item> items{crate, drum};
    const std::vector<glm::vec2> line = StrapHold::LyingPath({1.5f, 1.35f}, {-1.4f, 3.8f}, items, {true, false}, HALF);
    float left, right;
    StrapHold::Extent(crate, left, right);
    float onCrate = 1e9f;
    for (float x = 0.0f; x < right; x += 0.02f)
        if (auto y = StrapHold::HeightAt(line, x)) onCrate = std::min(onCrate, *y - HALF - 1.5f);
    EXPECT_LT(onCrate, 0.01f) << "the strap lies on the crate's bare shoulder";
    EXPECT_GT(GapOver(line, items, drum), StrapHold::CATCH_HEIGHT - 0.01f);
}

}  // namespace
