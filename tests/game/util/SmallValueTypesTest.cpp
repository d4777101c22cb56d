/*
 * Checks small value types by themselves and as component fields filled from scene data. Int2 and
 * RandomValue are first used directly, with the random generator seeded so that runs repeat. The
 * probe component then carries them as registered fields, and Build sends JSON text through the
 * scene loader to show what is accepted and how a refusal names the mistake. The last test only
 * asks the component registry for the on-screen control.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Random.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/util/CommonOnScreenControl.h"
#include "game/util/Int2.h"
#include "game/util/RandomValue.h"
#include "support/EngineTest.h"

namespace {

// A component with value-type fields, to read them the way scene data does.
class ValueFieldsProbe : public engine::Component {
public:
    // The starting values differ from those in the scene test, so a field that was never read
    // would be noticed.
    Int2 cell{7, 7};
    std::vector<Int2> cells;
    RandomValue spread{9, 9};
};

}  // namespace

HAUL_COMPONENT(ValueFieldsProbe) {
    t.Field("cell", &ValueFieldsProbe::cell);
    t.Field("cells", &ValueFieldsProbe::cells);
    t.Field("spread", &ValueFieldsProbe::spread);
}

namespace {

TEST(Int2Test, DefaultsToZeroAndTakesBothNumbers) {
    EXPECT_EQ(Int2(), Int2(0, 0));
    Int2 p(3, -4);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -4);
}

TEST(RandomValueTest, EqualEndsGiveThatValue) {
    engine::Random::Seed(11);
    for (float v : {0.0f, 2.5f, -3.0f}) {
        RandomValue range(v, v);
        // An exact comparison: with equal ends no rounding may creep into the draw.
        for (int i = 0; i < 20; ++i) ASSERT_EQ(range.GetValue(), v);
    }
}

TEST(RandomValueTest, DrawsStayBetweenTheEndsInEitherOrder) {
    engine::Random::Seed(5);
    // The same range given both ways round, since min may be larger than max.
    for (RandomValue range : {RandomValue(-1.0f, 2.0f), RandomValue(2.0f, -1.0f)}) {
        // Both start outside the range of -1 to 2, so the first draw replaces them.
        float lowest = 10, highest = -10;
        for (int i = 0; i < 2000; ++i) {
            float v = range.GetValue();
            ASSERT_GE(v, -1.0f);
            ASSERT_LE(v, 2.0f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Uniform over the whole range, not stuck at one end.
        EXPECT_LT(lowest, -0.9f);
        // Each outer strip is 0.1 wide in a range of 3, so about 67 of 2000 even draws land in it.
        EXPECT_GT(highest, 1.9f);
    }
}

TEST(RandomValueTest, TheSameSeedGivesTheSameDraws) {
    RandomValue range(0.0f, 100.0f);
    // The generator is shared, so it is seeded right before each series; any draw in between would
    // shift the numbers. Braced lists are evaluated from left to right, which keeps the three
    // draws in order.
    engine::Random::Seed(42);
    std::vector<float> first{range.GetValue(), range.GetValue(), range.GetValue()};
    engine::Random::Seed(42);
    std::vector<float> second{range.GetValue(), range.GetValue(), range.GetValue()};
    EXPECT_EQ(first, second);
}

class ValueFieldsSceneTest : public EngineTest {
protected:
    // Builds one object with the probe component carrying `fields`; the probe, or nullptr with `error`.
    ValueFieldsProbe* Build(const std::string& fields, std::string& error) {
        // The fields are pasted after the type inside the component's braces, so they are bare
        // members without braces of their own.
        const std::string text = R"({"objects": [{"name": "probe", "components": [{"type": "ValueFieldsProbe", )" +
                                 fields + "}]}]}";
        auto& scene = engine::SceneManager::Get().KeepAliveScene();
        if (!engine::SceneLoader::BuildFromText(text, scene, "probe.json", error)) return nullptr;
        auto* go = engine::GameObject::Find("probe");
        return go ? go->GetComponent<ValueFieldsProbe>() : nullptr;
    }
};

TEST_F(ValueFieldsSceneTest, ValueTypesAreReadFromSceneData) {
    std::string error;
    auto* probe = Build(R"("cell": {"x": 2, "y": -3}, "cells": [{"x": 1}, {}], "spread": {"min": 0.5, "max": 4})", error);
    ASSERT_NE(probe, nullptr) << error;
    EXPECT_EQ(probe->cell, Int2(2, -3));
    // List elements start from zero, not from the probe's 7: {"x": 1} gives (1, 0) and {} gives
    // (0, 0).
    EXPECT_EQ(probe->cells, (std::vector<Int2>{Int2(1, 0), Int2(0, 0)}));
    EXPECT_FLOAT_EQ(probe->spread.min, 0.5f);
    EXPECT_FLOAT_EQ(probe->spread.max, 4.0f);
}

TEST_F(ValueFieldsSceneTest, MalformedValuesRefuseTheSceneNamingTheField) {
    // Nothing is converted: 1.5 is not cut to 1, "1" is not read as a number and true is not taken
    // for 1. Unknown members are refused too, which catches misspellings. Elements count from 0,
    // so "element 1" is the second one. A list or a bare number in place of the object is reported
    // by its field name.
    struct {
        const char* fields;
        const char* mentions;
    } const cases[] = {
        {R"("cell": [1, 2])", "field 'cell'"},
        {R"("cell": {"x": 1.5})", "'x'"},
        {R"("cell": {"x": "1"})", "'x'"},
        {R"("cell": {"z": 1})", "unknown member 'z'"},
        {R"("cells": [{"x": 1}, {"y": true}])", "element 1"},
        {R"("spread": {"min": "low"})", "'min'"},
        {R"("spread": {"min": 1, "mean": 2})", "unknown member 'mean'"},
        {R"("spread": 3)", "field 'spread'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        std::string error;
        EXPECT_EQ(Build(c.fields, error), nullptr);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(engine::GameObject::Find("probe"), nullptr);  // nothing is left behind
    }
}

TEST(CommonOnScreenControlTest, IsRegisteredForSceneData) {
    const engine::ComponentType* type = engine::ComponentRegistry::Get().Find("CommonOnScreenControl");
    ASSERT_NE(type, nullptr);
    auto control = type->create();
    // The cast gives nullptr for any other component type, so this proves that the name creates
    // the right class.
    EXPECT_NE(dynamic_cast<CommonOnScreenControl*>(control.get()), nullptr);
    // No fields are registered, so there is nothing for scene data to set on it.
    EXPECT_TRUE(type->fields.empty());
}

}  // namespace
