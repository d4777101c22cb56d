/*
 * Checks the arithmetic that turns layout units into screen pixels, and how text is broken, placed
 * and shrunk inside the result. The canvas is designed for 1080 x 1920 units and most tests run at
 * 540 x 960, so sizes and offsets are halved; y grows downwards. Rectangles are read straight
 * after a change, without running a frame in between.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// The two ratios are blended as logarithms, so opposite misfits cancel. At 1920 x 1080 the width
// ratio is 1.778 and the height ratio 0.5625; halfway between their logarithms gives 1.0, where a
// plain average would give about 1.17.
TEST(CanvasScale, BlendsWidthAndHeightFitInLogSpace) {
    struct Row {
        glm::vec2 screen;
        float match, expected;
    } rows[] = {
        {{540, 960}, 0.5f, 0.5f},      {{1080, 1920}, 0.0f, 1.0f},  {{1920, 1080}, 0.0f, 1920.0f / 1080},
        {{1920, 1080}, 1.0f, 1080.0f / 1920}, {{1920, 1080}, 0.5f, 1.0f}, {{720, 1920}, 1.0f, 1.0f},
        {{0, 960}, 0.5f, 1.0f},
    };
    // The last row has no width, for which a logarithm has no finite value, so a scale of 1 is
    // expected instead.
    for (const Row& r : rows)
        EXPECT_NEAR(Canvas::ScaleFor(r.screen, {1080, 1920}, r.match), r.expected, 1e-4f)
            << r.screen.x << "x" << r.screen.y << " match " << r.match;
}

class LayoutTest : public UiTest {};

// The pivot is placed on the anchor point plus the offset. For the raised bottom row the anchor is
// (270, 960), the offset -100 lifts it to y = 910, and 560 x 170 units become 280 x 85 pixels,
// giving x 130 to 410 and y 825 to 910. Where the anchors span the parent, sizeDelta is added to
// the parent's size: 540 - 50 = 490 pixels wide for the insets row.
TEST_F(LayoutTest, AnchorsPivotSizeAndOffsetPlaceRectanglesInScreenPixels) {
    struct Row {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, offset;
        UIRect expected;  // at 540 x 960, half the reference scale
    } rows[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {{220, 455}, {320, 505}}},
        {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {300, 120}, {40, 60}, {{20, 30}, {170, 90}}},
        {"bottom centre, raised", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {560, 170}, {0, -100}, {{130, 825}, {410, 910}}},
        {"right edge, pivot right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {100, 100}, {-20, 0}, {{480, 455}, {530, 505}}},
        {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {{25, 50}, {515, 910}}},
        {"top band", {0, 0}, {1, 0}, {0.5f, 0}, {0, 200}, {0, 0}, {{0, 0}, {540, 100}}},
    };
    for (const Row& r : rows) {
        GameObject* go = GameObject::Create(r.name);
        go->transform().SetParent(&canvas->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = r.anchorMin;
        rt->anchorMax = r.anchorMax;
        rt->pivot = r.pivot;
        rt->sizeDelta = r.sizeDelta;
        rt->anchoredPosition = r.offset;
        UIRect got = rt->ScreenRect();
        EXPECT_NEAR(got.min.x, r.expected.min.x, 1e-3f) << r.name;
        EXPECT_NEAR(got.min.y, r.expected.min.y, 1e-3f) << r.name;
        EXPECT_NEAR(got.max.x, r.expected.max.x, 1e-3f) << r.name;
        EXPECT_NEAR(got.max.y, r.expected.max.y, 1e-3f) << r.name;
    }
}

TEST_F(LayoutTest, ChildrenFollowTheirParentItsScaleAndTheScreenSize) {
    // 400 x 300 pixels centred on (270, 480), so its corner is at (70, 330). The inner object
    // hangs from that corner, with its offset (10, 20) counting as 5 and 10 pixels.
    GameObject* panel = Child("Panel", canvas, {0.5f, 0.5f}, {800, 600});
    GameObject* inner = Child("Inner", panel, {0, 0}, {100, 50}, {10, 20}, {0, 0});
    GameObject* plain = GameObject::Create("NoRect");
    plain->transform().SetParent(&panel->transform(), false);
    UIRect p = panel->GetComponent<RectTransform>()->ScreenRect();
    UIRect i = inner->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(p.min, glm::vec2(70, 330));
    EXPECT_EQ(i.min, glm::vec2(75, 340));
    EXPECT_EQ(i.size(), glm::vec2(50, 25));
    RectTransform::Frame f;
    ASSERT_TRUE(RectTransform::Resolve(*plain, f));
    EXPECT_EQ(f.rect.min, p.min) << "an object without a rectangle fills its parent";

    panel->transform().SetLocalScale({2, 2, 1});
    p = panel->GetComponent<RectTransform>()->ScreenRect();
    i = inner->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(p.center(), glm::vec2(270, 480)) << "scaled about the pivot";
    EXPECT_EQ(p.size(), glm::vec2(800, 600));
    EXPECT_EQ(i.size(), glm::vec2(100, 50)) << "children scale with their parent";

    Screen::width = 1080;
    Screen::height = 1920;
    // Back to 1 so that the screen alone explains the size: at 1080 x 1920 a unit is one pixel and
    // the panel measures its full 800 x 600.
    panel->transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(panel->GetComponent<RectTransform>()->ScreenRect().size(), glm::vec2(800, 600));
}

TEST_F(LayoutTest, ObjectsOutsideACanvasHaveNoLayout) {
    GameObject* loose = GameObject::Create("Loose");
    auto* rt = loose->AddComponent<RectTransform>();
    RectTransform::Frame f;
    EXPECT_FALSE(RectTransform::Resolve(*loose, f));
    // Without a canvas there is no scale to apply, so the rectangle comes out with no size instead
    // of holding raw units.
    EXPECT_EQ(rt->ScreenRect().size(), glm::vec2(0));
}

TEST_F(LayoutTest, TextWrapsInsideItsRectangleAndHonoursAlignment) {
    GameObject* go = Child("Caption", canvas, {0.5f, 0.5f}, {400, 400});
    auto* text = go->AddComponent<Text>();
    text->text = "strap the cargo down tight";
    text->fontSize = 40;
    std::vector<float> widths;
    auto lines = text->BreakLines(20, 120, &widths);
    ASSERT_GE(lines.size(), 2u);
    for (float w : widths) EXPECT_LE(w, 120.0f);
    // With the same 120-pixel limit the text now stays on one line, so the limit counts only while
    // wrapping is on. The newline in the next text still breaks it.
    text->wrap = false;
    EXPECT_EQ(text->BreakLines(20, 120).size(), 1u);
    text->text = "a\nb";
    EXPECT_EQ(text->BreakLines(20, 1000).size(), 2u);

    text->text = "Level 12";
    UIRect r = go->GetComponent<RectTransform>()->ScreenRect();
    auto centred = text->Layout(r, 20);
    ASSERT_FALSE(centred.empty());
    // The text is a single line, so its first and last glyphs mark its two ends. The 3-pixel
    // tolerance allows for the space around glyph images.
    float left = centred.front().min.x, right = centred.back().max.x;
    EXPECT_NEAR((left + right) / 2, r.center().x, 3.0f);
    text->alignment = TextAnchor::UPPER_LEFT;
    auto upperLeft = text->Layout(r, 20);
    EXPECT_NEAR(upperLeft.front().min.x, r.min.x, 3.0f);
    // The rectangle is 200 pixels high, so text still centred vertically would start far lower
    // than one 20-pixel line from the top.
    EXPECT_LT(upperLeft.front().min.y, r.min.y + 20);
}

TEST_F(LayoutTest, ShrinkToFitMakesTheLongestLineFitAndNeverGrows) {
    GameObject* go = Child("Caption", canvas, {0.5f, 0.5f}, {400, 100});
    auto* text = go->AddComponent<Text>();
    const UIRect r = go->GetComponent<RectTransform>()->ScreenRect();  // 200 pixels wide at 540x960
    text->text = "Level 2147483647";
    text->wrap = false;
    EXPECT_FLOAT_EQ(text->FittedPixelSize(r, 40), 40) << "off unless asked for";
    text->shrinkToFit = true;
    const float fitted = text->FittedPixelSize(r, 40);
    EXPECT_LT(fitted, 40);
    std::vector<float> widths;
    // Wrapping is off, so the 0 is no limit and widths receives the line's natural width at the
    // fitted size.
    text->BreakLines(fitted, 0, &widths);
    ASSERT_EQ(widths.size(), 1u);
    // Checked from both sides, because a size that was merely small enough would pass a plain
    // upper bound.
    EXPECT_NEAR(widths[0], r.size().x, 1.0f) << "as large as fits";
    auto glyphs = text->Layout(r, 40);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_GE(glyphs.front().min.x, r.min.x - 2);  // glyph images carry a pixel or so of edge
    EXPECT_LE(glyphs.back().max.x, r.max.x + 2);

    text->text = "Level 1";
    EXPECT_FLOAT_EQ(text->FittedPixelSize(r, 20), 20) << "a short text keeps its size";
    // The first line is the longer one; fitting the size to the last line would let it run past
    // the edge.
    text->text = "Level 1000\nLevel 7";
    text->BreakLines(text->FittedPixelSize(r, 40), 0, &widths);
    EXPECT_LE(std::max(widths[0], widths[1]), r.size().x + 0.5f) << "the longest line decides";
}

}  // namespace
