// Loading and unloading scenes by build number: when loads complete, background loads held at 90%,
// asynchronous unloads, and a broken scene file refused without stopping the game.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineTest.h"

namespace {

class LoadProbe : public engine::Component {
public:
    int count = 0;
};

}  // namespace

// Registration lets scene JSON name this type and set its count. The field being an int is what
// makes the 1.5 in the broken scene an error.
HAUL_COMPONENT(LoadProbe) { t.Field("count", &LoadProbe::count); }

namespace {

class SceneLoadingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The order in build.json gives the build numbers the tests use: zero.json is 0, one.json
        // is 1, two.json is 2.
        UseAssets({{"project.json", R"({"tags": [], "layers": ["Default"]})"},
                   {"scenes/build.json", R"({"scenes": ["zero.json", "one.json", "two.json"]})"},
                   {"scenes/zero.json", R"({"objects": [{"name": "Zero"}, {"name": "Keeper"}]})"},
                   {"scenes/one.json", R"({"objects": [{"name": "One"}]})"},
                   {"scenes/two.json", R"({"objects": [{"name": "Two", "components": [{"type": "LoadProbe"}]}]})"}});
    }
    engine::SceneManager& sm = engine::SceneManager::Get();
};

TEST_F(SceneLoadingTest, AdditiveLoadCompletesAtTheStartOfTheNextFrame) {
    sm.LoadNow(0, engine::LoadSceneMode::Single);
    // Unlike LoadNow, which is done when it returns, this only queues the load.
    sm.LoadScene(1, engine::LoadSceneMode::Additive);
    EXPECT_FALSE(sm.IsSceneLoaded(1));
    Frames(1);
    EXPECT_TRUE(sm.IsSceneLoaded(1));
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_EQ(sm.GetSceneAt(0)->buildIndex(), 0);
    EXPECT_EQ(sm.GetSceneAt(1)->buildIndex(), 1);
    EXPECT_NE(engine::GameObject::Find("Zero"), nullptr);
    EXPECT_NE(engine::GameObject::Find("One"), nullptr);
}

TEST_F(SceneLoadingTest, HeldBackgroundLoadStopsAtNinetyPercentUntilActivationThenReplacesAllButKeepAlive) {
    sm.LoadNow(0, engine::LoadSceneMode::Single);
    sm.DontDestroyOnLoad(engine::GameObject::Find("Keeper"));
    sm.LoadScene(1, engine::LoadSceneMode::Additive);
    Frames(1);
    auto op = sm.LoadSceneAsync(2, engine::LoadSceneMode::Single);
    // Has to be set before the next frame runs, or the load could finish and activate on its own.
    op->allowSceneActivation = false;
    // The file is read on a background thread: give it real time.
    for (int i = 0; i < 5000 && op->progress() < 0.9f; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 0.9 means read but held. The loop gives up after 5000 polls of at least 1 ms each, so a
    // stuck load fails here instead of hanging the test.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // Extra frames show that the load is truly held and not merely slow.
    Frames(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(sm.IsSceneLoaded(2));
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(sm.IsSceneLoaded(2));
    // The keep-alive scene holding Keeper is not part of this count.
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(engine::GameObject::Find("Zero"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("One"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Keeper"), nullptr) << "kept alive across the load";
    EXPECT_NE(engine::GameObject::Find("Two"), nullptr);
}

TEST_F(SceneLoadingTest, UnloadIsAsynchronousAndDestroysTheScenesObjectsNextFrame) {
    sm.LoadNow(0, engine::LoadSceneMode::Single);
    sm.LoadNow(2, engine::LoadSceneMode::Additive);
    engine::Ref<LoadProbe> probe(engine::FindObjectOfType<LoadProbe>());
    ASSERT_TRUE(probe != nullptr);
    // GetSceneAt takes a position among the loaded scenes, not a build number: build number 2 was
    // loaded second and sits at position 1.
    auto op = sm.UnloadSceneAsync(sm.GetSceneAt(1));
    EXPECT_TRUE(probe != nullptr);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(probe == nullptr);
    EXPECT_FALSE(sm.IsSceneLoaded(2));
    EXPECT_EQ(sm.sceneCount(), 1);
}

TEST_F(SceneLoadingTest, ABrokenSceneIsRefusedAndTheGameGoesOn) {
    // Replaces the good file from SetUp, so it must be written before scene 1 is loaded.
    WriteFile("assets/scenes/one.json", R"({"objects": [{"name": "One", "components": [{"type": "LoadProbe", "count": 1.5}]}]})");
    sm.LoadNow(0, engine::LoadSceneMode::Single);
    // Must exist before the load runs in order to catch its error.
    engine::LogCapture log;
    sm.LoadScene(1, engine::LoadSceneMode::Additive);
    Frames(2);
    EXPECT_FALSE(sm.IsSceneLoaded(1));
    // The message leads from the file through object and component down to the field, and one bad
    // field refuses the whole scene.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "one.json: object 'One': component 'LoadProbe', field 'count'"));
    EXPECT_NE(engine::GameObject::Find("Zero"), nullptr);
}

}  // namespace
