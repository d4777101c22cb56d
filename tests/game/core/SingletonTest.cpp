/*
 * Tests the three singleton bases, the component base that looks up shared managers, and the
 * silent debug facade. An accessor returns the registered instance, or else finds one in the scene
 * or creates it, and the variants differ in whether their object survives a scene load. Instances
 * and quit flags are static per type, so they outlast a single call and can affect later tests.
 * Scene loads and destruction take effect over the following frames, which is why the tests run
 * frames before checking.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/app/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/LoadingManager.h"
#include "game/core/Singleton.h"
#include "game/core/SingletonDestroy.h"
#include "game/core/SingletonDontDestroy.h"
#include "game/core/VnDebug.h"
#include "game/core/VnMonobehavior.h"

namespace {

class PaintShop : public Singleton<PaintShop> {
public:
    int awakeCount = 0;
    // The base version runs first because it registers the instance. The counter shows that
    // creation through the accessor wakes the component exactly once.
    void Awake() override {
        Singleton<PaintShop>::Awake();
        ++awakeCount;
    }
};
class LocalBoard : public SingletonDestroy<LocalBoard> {};
class KeptBoard : public SingletonDontDestroy<KeptBoard> {};
class Probe : public VnMonobehavior {};

// Both messages are matched literally, including the double space before the dash in the second
// one.
const std::string QUIT_WARNING =
    "[Singleton] Instance 'PaintShop' already destroyed on application quit. Won't create again - returning null.";
const std::string DUPLICATE_ERROR =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the scene "
    "might fix it.";

class SingletonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SceneManager::Get().SetPreparer(nullptr);
        engine::SceneManager::Get().SetBuilder(nullptr);
        engine::SceneManager::Get().LoadNow(1, engine::LoadSceneMode::Single);
    }
    // The quit flag is static, so a test that sets it would make the accessor return null in the
    // next test unless it is cleared here.
    void TearDown() override {
        Singleton<PaintShop>::applicationIsQuitting = false;
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(SingletonTest, AccessorCreatesNamedObjectThatSurvivesSceneLoads) {
    engine::LogCapture log;
    PaintShop* first = PaintShop::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "(singleton) PaintShop");
    EXPECT_EQ(first->awakeCount, 1);
    // Living in the keep-alive scene is what lets the object outlast the single-mode load below.
    EXPECT_EQ(&first->gameObject().scene(), &engine::SceneManager::Get().KeepAliveScene());
    EXPECT_EQ(PaintShop::Instance(), first);

    // The load is only requested here, and the two frames let it finish.
    engine::SceneManager::Get().LoadScene(2, engine::LoadSceneMode::Single);
    Frames(2);
    EXPECT_EQ(PaintShop::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<PaintShop>().size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);

    // The name is the plain class name, also for the game's own managers.
    EXPECT_EQ(LoadingManager::Instance()->gameObject().name, "(singleton) LoadingManager");
}

TEST_F(SingletonTest, ComponentInTheSceneIsFoundAndKeptAlive) {
    auto* go = engine::GameObject::Create("Shop");
    auto* shop = go->AddComponent<PaintShop>();
    Singleton<PaintShop>::applicationIsQuitting = false;
    EXPECT_EQ(PaintShop::Instance(), shop);
    // The accessor moves the existing object to the keep-alive scene instead of creating a second
    // one.
    EXPECT_EQ(&go->scene(), &engine::SceneManager::Get().KeepAliveScene());
}

TEST_F(SingletonTest, DuplicatesAreReportedAndNothingIsCreated) {
    // Two copies in the scene, created while the scene is built so neither registers itself.
    engine::Scene* scene = engine::SceneManager::Get().GetActiveScene();
    // While the build is open the copies have not registered, so the accessor has to search the
    // scene and comes across both.
    scene->BeginBuild();
    scene->CreateObject("A")->AddComponent<PaintShop>();
    scene->CreateObject("B")->AddComponent<PaintShop>();
    engine::LogCapture log;
    PaintShop* found = PaintShop::Instance();
    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, DUPLICATE_ERROR));
    EXPECT_EQ(engine::FindObjectsOfType<PaintShop>(true).size(), 2u);
    // Finding no object with the generated name proves that the accessor created nothing; it
    // reported the error and still returned a component.
    EXPECT_EQ(engine::GameObject::Find("(singleton) PaintShop"), nullptr);
    scene->EndBuild();
}

TEST_F(SingletonTest, AfterQuitNothingIsHandedOutAndEachCallWarns) {
    PaintShop* shop = PaintShop::Instance();
    ASSERT_NE(shop, nullptr);
    // Calling the handler directly sets the flag without ending the application.
    shop->OnApplicationQuit();
    engine::LogCapture log;
    // Two calls are made to show that the warning is repeated and not limited to the first one.
    EXPECT_EQ(PaintShop::Instance(), nullptr);
    EXPECT_EQ(PaintShop::Instance(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, QUIT_WARNING));
    EXPECT_TRUE(shop->IsAlive());  // the component still exists
    // The flag belongs to that type only.
    EXPECT_NE(LoadingManager::Instance(), nullptr);
}

// A component that wakes outside a scene build registers itself over the earlier one. The first
// copy stays alive but is no longer handed out.
TEST_F(SingletonTest, LaterCopyThatWakesUpReplacesTheInstance) {
    PaintShop* first = PaintShop::Instance();
    auto* second = engine::GameObject::Create("Second")->AddComponent<PaintShop>();
    EXPECT_NE(first, second);
    EXPECT_EQ(PaintShop::Instance(), second);
    EXPECT_TRUE(first->IsAlive());
}

TEST_F(SingletonTest, DestroyedInstanceIsRecreated) {
    PaintShop* first = PaintShop::Instance();
    engine::Object::Destroy(&first->gameObject());
    Frames(1);
    // The new pointer is not compared with the old one, since the allocator may reuse the same
    // address.
    PaintShop* again = PaintShop::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsAlive());
}

TEST_F(SingletonTest, LightVariants) {
    LocalBoard* local = LocalBoard::Instance();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(LocalBoard::Instance(), local);
    // This variant stays in the ordinary scene, so a single-mode load takes it away and the next
    // access creates another.
    EXPECT_NE(&local->gameObject().scene(), &engine::SceneManager::Get().KeepAliveScene());

    KeptBoard* kept = KeptBoard::Instance();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(&kept->gameObject().scene(), &engine::SceneManager::Get().KeepAliveScene());

    engine::SceneManager::Get().LoadScene(2, engine::LoadSceneMode::Single);
    Frames(2);
    EXPECT_EQ(KeptBoard::Instance(), kept);
    LocalBoard* fresh = LocalBoard::Instance();  // the old one went with its scene
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());

    // Writing the instance simply replaces it.
    auto* other = engine::GameObject::Create("Other")->AddComponent<KeptBoard>();
    // The former instance is not consulted; the accessor simply returns what was set last.
    KeptBoard::SetInstance(other);
    EXPECT_EQ(KeptBoard::Instance(), other);
}

TEST_F(SingletonTest, BaseComponentCachesItsLookups) {
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
    EXPECT_EQ(probe->Transform(), &probe->transform());
    GameManager* gm = probe->GM();
    ASSERT_NE(gm, nullptr);
    // The second call must return the same manager, and the count below confirms that the lookup
    // did not create another.
    EXPECT_EQ(probe->GM(), gm);
    EXPECT_EQ(engine::FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_NE(probe->Cfg(), nullptr);
}

TEST_F(SingletonTest, DebugFacadeIsSilent) {
    engine::LogCapture log;
    // Text, numbers, strings and the two-argument form are all covered, so each has to compile as
    // well as stay silent.
    VnDebug::Log("hello");
    VnDebug::LogWarning(42);
    VnDebug::LogError(std::string("bad"));
    VnDebug::Log(1.5, "red");
    EXPECT_TRUE(log.Entries().empty());
}
