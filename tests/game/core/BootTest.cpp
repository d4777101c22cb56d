/*
 * Boots the splash scene with real managers and follows the handover to the main scene. Scene
 * loading is replaced by a preparer, which blocks on a gate, and a builder that fills scenes by
 * index. A trace listener and a memory purger write to one list of steps, so the order across
 * scene events, clean-up and banner can be compared in one go. Game time moves with RunSeconds and
 * Frames, while the background read runs in real time and needs real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdManager.h"
#include "game/core/GameManager.h"
#include "game/core/LoadingManager.h"
#include "game/core/SceneNumbers.h"
#include "game/core/SplashManager.h"

namespace {

// What happened during the boot, in order: "scene_loaded:N", "scene_unloaded:N", "tidy", "banner".
std::vector<std::string>* gSteps = nullptr;

// The static flag keeps this to one registration per process, since a second purger would record
// every tidy twice. The purger outlives each test, so it writes through gSteps and does nothing
// while that is null.
void InstallTidyProbe() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    engine::Application::AddMemoryPurger([] {
        if (gSteps) gSteps->push_back("tidy");
    });
}

class BootTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With a window the background read runs alongside the frames, which lets this test hold it.
        engine::Application::isHeadless = false;
        InstallTidyProbe();
        gSteps = &steps;
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        engine::Trace::SetListener([this](const std::string& line) {
            auto e = nlohmann::json::parse(line);
            if (e["event"] == "scene_loaded" || e["event"] == "scene_unloaded")
                steps.push_back(e["event"].get<std::string>() + ":" + std::to_string(e["scene"].get<int>()));
            if (e["event"] == "ad" && e["call"] == "ShowBanner") {
                steps.push_back("banner");
                EXPECT_EQ(e["id"], 1);
            }
        });
        auto& sm = engine::SceneManager::Get();
        // 43 entries make the indices 0 to 42 valid. The names are not used, because the preparer
        // and builder below go by index.
        sm.SetBuildList(std::vector<std::string>(43, "scene"));
        // The main scene's data is ready only once the test opens the gate.
        sm.SetPreparer([this](int buildIndex) -> std::shared_ptr<engine::PreparedScene> {
            // This runs on the background thread, which is why gate and prepareCalled are atomic.
            if (buildIndex == SceneNumbers::MAIN_SCENE) {
                prepareCalled = true;
                while (!gate.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::make_shared<engine::PreparedScene>();
        });
        // The splash scene brings its own managers, and any other scene gets just a marker object
        // that the test can look up.
        sm.SetBuilder([](int buildIndex, const engine::PreparedScene*, engine::Scene& scene) {
            if (buildIndex == 0) {
                scene.CreateObject("Splash")->AddComponent<SplashManager>();
                scene.CreateObject("GameManager")->AddComponent<GameManager>();
                scene.CreateObject("LoadingManager")->AddComponent<LoadingManager>();
                scene.CreateObject("Ads")->AddComponent<Corvane::Sdk::Services::Ads::AdManager>();
            } else {
                scene.CreateObject("MainMarker");
            }
            return true;
        });
    }
    void TearDown() override {
        // The gate must open before the base class tears down. A test that failed early would
        // otherwise leave the background thread looping on it, still using this fixture.
        gate = true;
        EngineTest::TearDown();
        // Cleared last, so a purge during teardown still has a list to write to, and before steps
        // is destroyed with the fixture.
        gSteps = nullptr;
    }

    std::vector<std::string> steps;
    std::atomic<bool> gate{false};
    std::atomic<bool> prepareCalled{false};
};

}  // namespace

TEST_F(BootTest, SplashHandsOverToTheMainSceneOnce) {
    auto& sm = engine::SceneManager::Get();
    ASSERT_NE(sm.LoadNow(0, engine::LoadSceneMode::Single), nullptr);
    GameManager* gm = GameManager::Instance();
    LoadingManager* loading = LoadingManager::Instance();
    EXPECT_EQ(loading->gameObject().name, "LoadingManager");  // the scene's own, not a created one

    // The pause before the load.
    RunSeconds(0.2);
    EXPECT_TRUE(gm->GameInited);
    // Real time passes here so that a read started too early would have the chance to set
    // prepareCalled.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(prepareCalled.load());
    // This brings game time to 0.3 seconds, past the pause, so the load begins.
    RunSeconds(0.1);
    // The read starts on another thread, so the wait is on the wall clock, with a limit of five
    // seconds to keep a failure from hanging.
    auto wallLimit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!prepareCalled.load() && std::chrono::steady_clock::now() < wallLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(prepareCalled.load());

    // While the data is not ready, the splash stays and nothing is activated.
    RunSeconds(1.0);
    EXPECT_TRUE(sm.IsSceneLoaded(0));
    EXPECT_FALSE(sm.IsSceneLoaded(SceneNumbers::MAIN_SCENE));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "tidy"), 0);

    gate = true;
    auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both halves of the loop are needed: the sleep lets the waiting thread notice the gate, and
    // the frame lets the engine activate the scene.
    while (!sm.IsSceneLoaded(SceneNumbers::MAIN_SCENE) && std::chrono::steady_clock::now() < wallEnd) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(sm.IsSceneLoaded(SceneNumbers::MAIN_SCENE));
    EXPECT_FALSE(sm.IsSceneLoaded(0));
    EXPECT_NE(engine::GameObject::Find("MainMarker"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Splash"), nullptr);
    // The managers survived the switch.
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(LoadingManager::Instance(), loading);

    // Five more seconds give a second tidy, banner or scene load time to appear, which the exact
    // comparison below would catch.
    RunSeconds(5);
    EXPECT_EQ(steps, (std::vector<std::string>{"scene_loaded:0", "scene_unloaded:0", "scene_loaded:" + std::to_string(SceneNumbers::MAIN_SCENE), "tidy", "banner"}));
}

TEST_F(BootTest, SceneActionsAreStoredPerScene) {
    // No scene is loaded in this test, so Instance() has to provide the manager itself.
    LoadingManager* loading = LoadingManager::Instance();
    int which = 0;
    loading->SetSceneAction(SCENE_INDEX::Cup, [&] { which = 1; });
    // A second action for the same scene replaces the first, which leaves two entries in the map
    // and makes the stored call set 2.
    loading->SetSceneAction(SCENE_INDEX::Cup, [&] { which = 2; });
    loading->SetSceneAction(SCENE_INDEX::Splash, [&] { which = 3; });
    ASSERT_EQ(loading->SceneLoadedSpecialAction.size(), 2u);
    loading->SceneLoadedSpecialAction.at(SCENE_INDEX::Cup)();
    EXPECT_EQ(which, 2);
    EXPECT_EQ(static_cast<int>(SCENE_INDEX::NONE), -1);
    EXPECT_EQ(static_cast<int>(SCENE_INDEX::TOTAL), 10);
}
