/*
 * Checks how configuration data reaches components: the serialization block that a ConfigManager
 * writes and reads back, and the BoxActionConfig and ObjectPoolConfig assets, read from text,
 * loaded by name or referenced from scene fields. Two probe components are registered by type name
 * so that scene text can create them. The block tests call the steps by hand: OnBeforeSerialize
 * fills the block, SetSerializationData hands it over and OnAfterDeserialize reads it into the
 * fields. The scene tests leave those steps to the scene loader. Refusals are judged by the
 * returned error or by a captured log, and several tests also check that refused data left nothing
 * changed.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/util/BoxActionConfig.h"
#include "game/util/ConfigManager.h"
#include "game/util/ObjectPoolConfig.h"
#include "support/EngineTest.h"

namespace {

// HIGH is 2 with no member at 1, so its value differs from its position in the list. A round trip
// that stored the position would not give HIGH back.
enum class Quality { LOW = 0, HIGH = 2 };

// A configuration with fields that only the object serializer keeps.
class TestConfig : public ConfigManager {
public:
    bool vibrate = false;
    int lives = 0;
    float volume = 0;
    double scale = 0;
    std::string title;
    Quality quality = Quality::LOW;
    std::vector<int> levels;
    std::vector<float> weights;
    std::vector<std::string> names;
    std::map<std::string, int> counts;
    std::map<std::string, float> speeds;
    std::map<std::string, std::string> labels;

protected:
    // This one list serves both writing and reading, so each name stays tied to the same field in
    // both directions. A field missing here would be neither stored nor restored.
    void SerializeFields(FieldVisitor& f) override {
        f.Field("vibrate", vibrate);
        f.Field("lives", lives);
        f.Field("volume", volume);
        f.Field("scale", scale);
        f.Field("title", title);
        f.Field("quality", quality);
        f.Field("levels", levels);
        f.Field("weights", weights);
        f.Field("names", names);
        f.Field("counts", counts);
        f.Field("speeds", speeds);
        f.Field("labels", labels);
    }
};

// A component holding references to the data assets, as a scene would.
class ConfigUserProbe : public engine::Component {
public:
    // Shared pointers to const: everyone who loads an asset by the same name gets the same object,
    // so no user may change it through its own reference.
    std::shared_ptr<const BoxActionConfig> boxActions;
    std::shared_ptr<const ObjectPoolConfig> pool;
};

}  // namespace

// Registers only what the base class offers to scene data. The fields above are not scene fields
// of their own; they travel inside the "serializationData" member, as the scene test below shows.
HAUL_COMPONENT(TestConfig) { ConfigManager::RegisterSerializationField(t); }

HAUL_COMPONENT(ConfigUserProbe) {
    t.Field("boxActions", &ConfigUserProbe::boxActions);
    t.Field("pool", &ConfigUserProbe::pool);
}

namespace {

class ConfigAssetsTest : public EngineTest {
protected:
    // Loaded assets are cached by name, so an entry left here would be handed to a later test that
    // asks for the same name with other contents.
    void TearDown() override {
        BoxActionConfig::PurgeCache();
        ObjectPoolConfig::PurgeCache();
        EngineTest::TearDown();
    }

    // The component belongs to its game object, so the caller gets a plain pointer and deletes
    // nothing. Several objects may carry the name "config", since the tests keep the pointer and
    // do not search by name.
    template <class T>
    T* Make() {
        return engine::GameObject::Create("config")->AddComponent<T>();
    }

    // Wraps one component in a scene with a single object named "holder" and returns the loader's
    // verdict. The component text is pasted in as it is, so it must be a whole JSON object, quotes
    // and braces included.
    bool BuildOne(const std::string& component, std::string& error) {
        const std::string text = R"({"objects": [{"name": "holder", "components": [)" + component + "]}]}";
        return engine::SceneLoader::BuildFromText(text, engine::SceneManager::Get().KeepAliveScene(), "test.json", error);
    }
};

TEST_F(ConfigAssetsTest, SerializationRoundTripRestoresEveryListedField) {
    auto* original = Make<TestConfig>();
    // Every value differs from its default, so a field that was skipped shows up. The title needs
    // escaping for its quotes and line break, and the empty name checks that an empty string is
    // not dropped from a list.
    original->vibrate = true;
    original->lives = -3;
    original->volume = 0.1f;
    original->scale = 1.0 / 3.0;
    original->title = "Tie \"it\" down\n";
    original->quality = Quality::HIGH;
    original->levels = {1, 2, 41};
    original->weights = {0.5f, 1e-7f};
    original->names = {"a", ""};
    original->counts = {{"x", 1}};
    original->speeds = {{"slow", 0.25f}};
    original->labels = {{"k", "v"}};
    // The block is only brought up to date here; the assignments above do not touch it.
    original->OnBeforeSerialize();
    ASSERT_FALSE(original->SerializationData().empty());

    auto* restored = Make<TestConfig>();
    restored->SetSerializationData(original->SerializationData());
    // Setting the block stores the text only. The fields change when it is deserialized, so this
    // call has to come second.
    restored->OnAfterDeserialize();
    EXPECT_EQ(restored->vibrate, true);
    EXPECT_EQ(restored->lives, -3);
    EXPECT_EQ(restored->volume, 0.1f);  // exact, not approximately
    // Equality needs enough digits in the text: cut to six, 1.0 / 3.0 would come back as 0.333333,
    // which is another double.
    EXPECT_EQ(restored->scale, 1.0 / 3.0);
    EXPECT_EQ(restored->title, original->title);
    EXPECT_EQ(restored->quality, Quality::HIGH);
    EXPECT_EQ(restored->levels, original->levels);
    EXPECT_EQ(restored->weights, original->weights);
    EXPECT_EQ(restored->names, original->names);
    EXPECT_EQ(restored->counts, original->counts);
    EXPECT_EQ(restored->speeds, original->speeds);
    EXPECT_EQ(restored->labels, original->labels);

    // Serializing the restored object gives the same block.
    restored->OnBeforeSerialize();
    EXPECT_EQ(restored->SerializationData(), original->SerializationData());
}

// The base class lists no fields of its own, so its block is an empty object rather than an empty
// string.
TEST_F(ConfigAssetsTest, PlainConfigManagerWritesAnEmptyBlock) {
    auto* config = Make<ConfigManager>();
    config->OnBeforeSerialize();
    EXPECT_EQ(config->SerializationData(), "{}");
    // A member that no field claims is skipped without an error, so a block written by another
    // class does no harm here.
    config->SetSerializationData(R"({"someone": "else"})");
    engine::LogCapture log;
    config->OnAfterDeserialize();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ConfigAssetsTest, UnreadableDataChangesNoFieldAndIsLogged) {
    // The types must match without conversion: 1.5 is not cut to an int, 1 is not taken for true,
    // and 9999999999 exceeds the int maximum of 2147483647. One wrong element spoils the whole
    // list or map.
    const char* bad[] = {
        "not json",
        "[1, 2]",
        R"({"lives": 2, "volume": "loud"})",  // lives is fine, but nothing may change
        R"({"lives": 1.5})",
        R"({"lives": 9999999999})",
        R"({"vibrate": 1})",
        R"({"levels": [1, "2"]})",
        R"({"counts": {"x": "one"}})",
        R"({"title": null})",
    };
    for (const char* data : bad) {
        SCOPED_TRACE(data);
        auto* config = Make<TestConfig>();
        // 5 and 0.75 differ both from the defaults and from the values in the data, so a reset to
        // zero is caught as well as a partial restore.
        config->lives = 5;
        config->volume = 0.75f;
        config->SetSerializationData(data);
        // A new capture for each case, so the message of an earlier case cannot satisfy the check.
        engine::LogCapture log;
        config->OnAfterDeserialize();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[ConfigManager] serialization data not restored"));
        EXPECT_EQ(config->lives, 5);
        EXPECT_EQ(config->volume, 0.75f);
        EXPECT_EQ(config->SerializationData(), data);  // the block itself is kept as given
    }
}

TEST_F(ConfigAssetsTest, MissingMembersKeepTheirValues) {
    auto* config = Make<TestConfig>();
    config->lives = 5;
    config->title = "kept";
    // "retired" matches no field and is ignored, and "title" is absent, so only lives moves from 5
    // to 7. Blocks therefore survive fields being added or removed.
    config->SetSerializationData(R"({"lives": 7, "retired": true})");
    config->OnAfterDeserialize();
    EXPECT_EQ(config->lives, 7);
    EXPECT_EQ(config->title, "kept");

    config->SetSerializationData("");  // nothing stored yet: nothing to restore
    config->OnAfterDeserialize();
    EXPECT_EQ(config->lives, 7);
}

TEST_F(ConfigAssetsTest, SceneDataRestoresTheBlockOrRefusesTheScene) {
    std::string error;
    // Scene data may give the block as a nested object, as here, or as a string holding JSON text,
    // as in the "{}" case below.
    ASSERT_TRUE(BuildOne(R"({"type": "TestConfig", "serializationData": {"lives": 4, "names": ["n"]}})", error)) << error;
    auto* config = engine::GameObject::Find("holder")->GetComponent<TestConfig>();
    EXPECT_EQ(config->lives, 4);
    EXPECT_EQ(config->names, std::vector<std::string>{"n"});

    ASSERT_TRUE(BuildOne(R"({"type": "ConfigManager", "serializationData": "{}"})", error)) << error;

    // Three ways to fail: a member of the wrong type, a string that is not JSON, and a number,
    // which is neither an object nor a string. Where a direct OnAfterDeserialize only logs, the
    // scene build fails and names the field.
    for (const char* block : {R"({"lives": "four"})", "\"{oops\"", "12"}) {
        SCOPED_TRACE(block);
        error.clear();
        EXPECT_FALSE(BuildOne(std::string(R"({"type": "TestConfig", "serializationData": )") + block + "}", error));
        EXPECT_NE(error.find("field 'serializationData'"), std::string::npos) << error;
    }
}

TEST_F(ConfigAssetsTest, BoxActionConfigReadsListsAndActionsByNameOrNumber) {
    std::string error;
    // "warning" shows that letter case does not matter, and 2 stands for TURN_OFF. Whole numbers
    // are accepted in float lists, so [0.5, 1] gives 0.5 and 1.0. Lists that the text leaves out
    // stay empty.
    auto config = BoxActionConfig::FromText(
        R"({"ListAction": ["OPEN_CAP", "warning", 2], "ListDuration": [0.5, 1], "ListDelay2": [3]})", &error);
    ASSERT_NE(config, nullptr) << error;
    EXPECT_EQ(config->ListAction,
              (std::vector<BOX_ACTION>{BOX_ACTION::OPEN_CAP, BOX_ACTION::WARNING, BOX_ACTION::TURN_OFF}));
    EXPECT_EQ(config->ListDuration, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_TRUE(config->ListDuration2.empty());
    EXPECT_TRUE(config->ListDelay.empty());
    EXPECT_EQ(config->ListDelay2, std::vector<float>{3.0f});

    BoxActionConfig fresh;  // every list starts empty
    EXPECT_TRUE(fresh.ListAction.empty() && fresh.ListDuration.empty() && fresh.ListDuration2.empty() &&
                fresh.ListDelay.empty() && fresh.ListDelay2.empty());
}

TEST_F(ConfigAssetsTest, BoxActionConfigRefusesBadData) {
    // Each text is paired with the part of the message that locates the mistake, with list
    // positions counted from 0. Unlike the serialization block, an asset refuses unknown fields,
    // so the misspelt ListActions is reported instead of leaving a list silently empty. An action
    // is a single one: two names joined by a comma are refused.
    struct {
        const char* text;
        const char* mentions;
    } const cases[] = {
        {"{", "not valid JSON"},
        {"[]", "expected a JSON object"},
        {R"({"ListActions": []})", "unknown field 'ListActions'"},
        {R"({"ListAction": "OPEN_CAP"})", "ListAction: expected a list"},
        {R"({"ListAction": ["OPEN_CAP", "CLOSE_CAP"]})", "ListAction[1]"},
        {R"({"ListAction": [3]})", "ListAction[0]"},
        {R"({"ListAction": ["OPEN_CAP,WARNING"]})", "ListAction[0]"},
        {R"({"ListDelay": [1, "2"]})", "ListDelay[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(BoxActionConfig::FromText(c.text, &error), nullptr);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(ConfigAssetsTest, ShippedAssetsLoad) {
    UseRealAssets();
    auto box = BoxActionConfig::Load("BoxActionConfig");
    ASSERT_NE(box, nullptr);
    // Comparing shared pointers compares addresses, so equal contents in two separate objects
    // would not pass.
    EXPECT_EQ(box, BoxActionConfig::Load("BoxActionConfig"));  // loaded once, shared
    EXPECT_NE(ObjectPoolConfig::Load("ObjectPoolConfig"), nullptr);
}

TEST_F(ConfigAssetsTest, AssetsAreReferencedFromSceneFieldsByName) {
    // Fields name an asset without folder or extension: "Box" finds config/Box.json, and "Spark"
    // inside the pool finds templates/Spark.json.
    UseAssets({
        {"templates/Spark.json", R"({"name": "Spark"})"},
        {"config/Pool.json", R"({"HitFx": "Spark", "DestructFx": null})"},
        {"config/Box.json", R"({"ListAction": ["TURN_OFF"]})"},
        {"config/BrokenPool.json", R"({"HitFx": "NoSuchTemplate"})"},
    });
    std::string error;
    ASSERT_TRUE(BuildOne(R"({"type": "ConfigUserProbe", "boxActions": "Box", "pool": "Pool"})", error)) << error;
    auto* probe = engine::GameObject::Find("holder")->GetComponent<ConfigUserProbe>();
    ASSERT_NE(probe->boxActions, nullptr);
    EXPECT_EQ(probe->boxActions->ListAction, std::vector<BOX_ACTION>{BOX_ACTION::TURN_OFF});
    ASSERT_NE(probe->pool, nullptr);
    ASSERT_NE(probe->pool->HitFx, nullptr);
    EXPECT_EQ(probe->pool->HitFx->name(), "Spark");
    // An explicit null and a member that is not mentioned, such as ChangeToolFx, both leave the
    // reference empty; neither is an error.
    EXPECT_EQ(probe->pool->DestructFx, nullptr);
    EXPECT_EQ(probe->pool->ChangeToolFx, nullptr);

    engine::LogCapture log;
    // "../config/Box" would lead back to the existing config/Box.json, so it is the form of the
    // name that is refused, not a missing file. BrokenPool exists, but the template it names does
    // not, and that fails the scene as well.
    for (const char* fields : {R"("pool": "BrokenPool")", R"("pool": "Missing")", R"("boxActions": "../config/Box")",
                               R"("boxActions": 3)"}) {
        SCOPED_TRACE(fields);
        error.clear();
        EXPECT_FALSE(BuildOne(std::string(R"({"type": "ConfigUserProbe", )") + fields + "}", error));
        EXPECT_NE(error.find("field '"), std::string::npos) << error;
    }
    // The scene error is only checked for the field; the cause one level down, the template that
    // did not load, is expected in the log.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "template 'NoSuchTemplate' could not be loaded"));
}

// What a message quotes of a value from outside is a short excerpt: a value nested 100,000 deep
// once overflowed the stack while it was written out whole, and a value of megabytes went whole into
// the log.
TEST_F(ConfigAssetsTest, HugeOrDeeplyNestedValuesAreRefusedWithAShortMessage) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = R"({"lives": )" + deep + "}";
    // 4 << 20 is 4194304 characters.
    const std::string huge(4 << 20, 'x');
    // The short label is what the trace prints, because the text itself can run to megabytes.
    struct Case {
        std::string what, text, mentions;
    };
    const std::vector<Case> boxCases = {
        {"a deep action", R"({"ListAction": [)" + deep + "]}", "ListAction[0]: expected a BOX_ACTION name or number, got [[[["},
        {"a huge action name", R"({"ListAction": [")" + huge + R"("]})", "ListAction[0]: 'xxxx"},
        {"a deep duration", R"({"ListDuration": [1, )" + deep + "]}", "ListDuration[1]: expected a number, got [[[["},
        {"a huge duration", R"({"ListDelay": [")" + huge + R"("]})", "ListDelay[0]: expected a number, got \"xxxx"},
        {"a huge field name", R"({")" + huge + R"(": []})", "unknown field 'xxxx"},
    };
    for (const Case& c : boxCases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(BoxActionConfig::FromText(c.text, &error), nullptr);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error.substr(0, 200);
        // The expected beginnings take up to about 70 characters, so the limit leaves room for a
        // short excerpt and no more.
        EXPECT_LT(error.size(), 200u);
    }

    // dump() turns the text into a quoted JSON string, so the block reaches the loader as text.
    // Nested directly, the deep value is refused for its depth; as text it gets as far as the type
    // check of 'lives'. In the last case title is wrong too, but the message has to be about
    // 'lives'.
    const std::vector<Case> sceneCases = {
        {"a deep block", deepObject, "nests deeper than"},
        {"a deep block as text", nlohmann::json(deepObject).dump(), "member 'lives' has the wrong type for its field: [[[["},
        {"a huge member as text", nlohmann::json(R"({"title": 5, "lives": ")" + huge + R"("})").dump(),
         "member 'lives' has the wrong type for its field: \"xxxx"},
    };
    for (const Case& c : sceneCases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(BuildOne(R"({"type": "TestConfig", "serializationData": )" + c.text + "}", error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error.substr(0, 200);
        EXPECT_LT(error.size(), 300u);
    }

    engine::LogCapture log;
    std::string error;
    EXPECT_FALSE(BuildOne(R"({"type": "ConfigUserProbe", "boxActions": ")" + huge + R"("})", error));
    EXPECT_LT(error.size(), 300u) << error.substr(0, 200);
    // Without an entry the loop below would pass without having checked anything.
    ASSERT_FALSE(log.Entries().empty());
    for (const auto& entry : log.Entries()) EXPECT_LT(entry.text.size(), 300u) << entry.text.substr(0, 200);
}

}  // namespace
