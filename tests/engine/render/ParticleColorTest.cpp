/*
 * Builds particle systems from scene JSON and checks that colours are read from hex text and from
 * number arrays, and that a colour name is refused.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/data/SceneLoader.h"
#include "support/EngineTest.h"

namespace {

class ParticleColorTest : public EngineTest {};

TEST_F(ParticleColorTest, ColoursComeAsArraysOrHexTextsAndBadOnesAreRefused) {
    engine::Scene* scene = engine::SceneManager::Get().SceneForNewObjects();
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::BuildFromText(
        R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "additive": false, "colors": ["#FF8000", [0, 0, 1, 0.5]]}]}]})",
        *scene, "fx.json", error))
        << error;
    auto* ps = engine::FindObjectOfType<engine::ParticleSystem>();
    // ASSERT, since the checks below read through the pointer.
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->additive);
    ASSERT_EQ(ps->colors.size(), 2u);
    // Hex 80 is 128, so green is 128 / 255, about 0.502.
    EXPECT_NEAR(ps->colors[0].g, 128.0f / 255.0f, 1e-3);
    EXPECT_FLOAT_EQ(ps->colors[1].a, 0.5f);
    EXPECT_FALSE(engine::SceneLoader::BuildFromText(
        R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "colors": ["orange"]}]}]})", *scene, "fx.json", error));
    // The message must give the field and the index of the bad entry, counted from 0.
    EXPECT_NE(error.find("field 'colors': colour 0"), std::string::npos) << error;
}

}  // namespace
