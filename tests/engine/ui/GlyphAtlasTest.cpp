#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestScene.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

TEST(GlyphAtlas, PreparedTextReportsTheRowsItsGlyphsWentIntoOnce) {
    Font* font = Font::Bold();
    ASSERT_NE(font, nullptr);
    int top = 0, bottom = 0;
    font->TakeChangedRows(top, bottom);  // whatever earlier tests added
    uint64_t before = font->atlasVersion;

    font->Prepare("\xC3\x85\xC3\x98 \xE2\x82\xAC\n\xC3\x9F");  // Å Ø € ß: glyphs no other test draws
    ASSERT_GT(font->atlasVersion, before);
    ASSERT_TRUE(font->TakeChangedRows(top, bottom));
    ASSERT_LT(top, bottom);
    ASSERT_LE(bottom, Font::ATLAS_SIZE);
    // Every new glyph's image lies inside the reported rows; outside them nothing changed.
    for (uint32_t cp : {0xC5u, 0xD8u, 0x20ACu, 0xDFu}) {
        const Font::Glyph& g = font->GetGlyph(cp);
        ASSERT_TRUE(g.hasImage) << cp;
        EXPECT_GE(g.uvMin.y * Font::ATLAS_SIZE, float(top) - 1e-3f) << cp;
        EXPECT_LE(g.uvMax.y * Font::ATLAS_SIZE, float(bottom) + 1e-3f) << cp;
    }
    // Drawing the same text again renders nothing and reports nothing.
    uint64_t prepared = font->atlasVersion;
    font->Prepare("\xC3\x98\xC3\x85\xE2\x82\xAC \xC3\x9F");
    EXPECT_EQ(font->atlasVersion, prepared);
    EXPECT_FALSE(font->TakeChangedRows(top, bottom));
}

class NewGraphicsTest : public UiTest {};

TEST_F(NewGraphicsTest, HiddenGraphicsAreListedOnceAndDestroyedOnesNotAtAll) {
    Graphic::TakeNew();  // the canvas fixture's own
    GameObject* panel = Child("Panel", canvas, {0.5f, 0.5f}, {400, 300});
    panel->SetActive(false);
    auto* image = panel->AddComponent<Image>();
    auto* label = Child("Label", panel, {0.5f, 0.5f}, {400, 100})->AddComponent<Text>();
    GameObject* gone = Child("Gone", canvas, {0.5f, 0.5f}, {100, 100});
    gone->AddComponent<Text>();
    Object::Destroy(gone);
    Frames(1);  // freed at the end of the frame

    std::vector<Graphic*> listed = Graphic::TakeNew();
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), image), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), label), listed.end());
    EXPECT_TRUE(Graphic::TakeNew().empty());
}

}  // namespace
