/*
 * Table-driven checks of how a renderer string picks the default quality tier, and of how tiers
 * and their names convert both ways.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderQuality.h"

using engine::QualityTier;
using engine::RenderQuality;

TEST(RenderQuality, SoftwareRasterisersGetTheLowTierAndGpusTheHighOne) {
    struct Case {
        const char* renderer;
        QualityTier tier;
    };
    // Finding "LLVM" in the string is not enough to call it a software rasteriser: the radeonsi
    // entry names LLVM 15.0.6 too, yet must get HIGH.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", QualityTier::LOW}, Case{"softpipe", QualityTier::LOW},
                          Case{"Google SwiftShader", QualityTier::LOW}, Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))", QualityTier::LOW},
                          Case{"Mali-G78", QualityTier::HIGH}, Case{"Adreno (TM) 650", QualityTier::HIGH},
                          Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", QualityTier::HIGH}, Case{"", QualityTier::HIGH}})
        EXPECT_EQ(RenderQuality::DefaultFor(c.renderer), c.tier) << c.renderer;
}

TEST(RenderQuality, TierNamesRoundTripAndOthersAreRefused) {
    for (QualityTier tier : {QualityTier::LOW, QualityTier::MEDIUM, QualityTier::HIGH}) {
        EXPECT_EQ(RenderQuality::Parse(RenderQuality::Name(tier)), tier);
        EXPECT_EQ(RenderQuality::Of(tier).tier, tier);
    }
    // Parsing is exact, so "LOW" fails on its case and "low " on its trailing space.
    for (const char* bad : {"ultra", "LOW", "", "low "}) EXPECT_FALSE(RenderQuality::Parse(bad)) << bad;
}
