/*
 * Plays GameController through whole rounds: strapping, arming, driving, win or loss, then loading
 * and saving the next level. The flow tests begin with StartFlow, move time on with RunSeconds or
 * WaitReady, and read the outcome from the controller, from the objects around it and from the
 * event trace. The trace keeps growing, so a test that looks at one part of a round clears it
 * first. Options and replaced build lists must be in place before the flow starts, since the first
 * level is chosen and loaded there.
 */
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"
#include "game/gameplay/CarController.h"

using ::testing::ElementsAre;

HAUL_COMPONENT(RecordingCar) {}

namespace {

// Counts the loaded scenes with this build index. IsSceneLoaded answers just yes or no and could
// not reveal a scene that was loaded twice.
int LoadedCopies(int buildIndex) {
    auto& sm = engine::SceneManager::Get();
    int n = 0;
    for (int i = 0; i < sm.sceneCount(); ++i)
        if (sm.GetSceneAt(i)->buildIndex() == buildIndex) ++n;
    return n;
}

}  // namespace

// Levels 1 to 41 have their own scenes; later ones cycle through scenes 2 to 40. The expected
// values fit level % 39 + 2: level 42 gives 3 + 2 = 5, level 77 gives 38 + 2 = 40, and level 78
// wraps to 0 + 2 = 2.
TEST(GameControllerRules, LevelToScene) {
    const std::pair<int, int> table[] = {{1, 1},   {2, 2},   {40, 40}, {41, 41},  {42, 5},
                                         {77, 40}, {78, 2},  {79, 3},  {116, 40}, {117, 2}};
    for (auto [level, scene] : table) EXPECT_EQ(GameController::SceneOfLevel(level), scene) << "level " << level;
    // The table samples the borders of the cycle; this loop holds each later level up to 399
    // inside the range of reusable scenes.
    for (int level = SceneNumbers::MAIN_SCENE; level < 400; ++level) {
        int scene = GameController::SceneOfLevel(level);
        EXPECT_GE(scene, SceneNumbers::REPLAY_FIRST_SCENE);
        EXPECT_LE(scene, SceneNumbers::LEVEL_SCENES - 1);
    }
}

// Seconds are cut, not rounded: 75.6 shows as 01:15. A value within a hair of the next second
// counts as that second, so 59.9996 gives 01:00. Hours wrap after a day: 86405 is 24 hours and 5
// seconds and shows 00:00:05.
TEST(GameControllerRules, TimeFormat) {
    const std::pair<float, const char*> table[] = {
        {0, "00:00:00"},       {12.5f, "00:00:12"},        {59.9996f, "00:01:00"},
        {75.6f, "00:01:15"},   {3725.0f, "01:02:05"},      {86405.0f, "00:00:05"},
    };
    for (auto [seconds, text] : table) EXPECT_EQ(GameController::FormatTime(seconds), text) << seconds;
}

TEST_F(FlowTest, FreshInstallStartsOnLevelOneWithTheTutorial) {
    StartFlow();
    EXPECT_EQ(controller->currentLevel, 1);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(1));
    EXPECT_EQ(ui->tutorials, 1);
    EXPECT_THAT(ui->lobbies, ElementsAre(1));
    EXPECT_FALSE(ui->loadingScreen);
    EXPECT_TRUE(dragging->dragOn);
    EXPECT_TRUE(camera->chasing);
    EXPECT_TRUE(controller->playing);
    ASSERT_TRUE(controller->car);
    EXPECT_EQ(controller->car->tag, "Car");
    // The body is found by its position as the car's third child, so reordering the children in
    // the level scene breaks this lookup.
    auto* body = controller->car->transform().GetChild(2)->gameObject().GetComponent<engine::Renderer>();
    EXPECT_EQ(body->material, controller->carMat);
    EXPECT_FLOAT_EQ(engine::Physics::gravity().y, -20);
    EXPECT_TRUE(controller->soundOn && controller->musicOn && controller->vibrationOn);
    // Entries read "level:State". ElementsAre demands exactly this list, so a repeated or extra
    // state change fails too.
    EXPECT_THAT(States(), ElementsAre("1:Loading", "1:Ready"));

    // The next level does not show the tutorial again.
    Win();
    // QuitGame leaves the finished round, not the program: after a win it loads the next level.
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(controller->currentLevel, 2);
    EXPECT_EQ(ui->tutorials, 1);
}

TEST_F(FlowTest, OtherLevelsShowNoTutorial) {
    StartFlow({.storedLevel = 2});
    EXPECT_EQ(ui->tutorials, 0);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(2));
}

// Lobby and state entries carry the level number 42, while the scene manager knows the level as
// scene 5. Mixing up the two numbers would show here.
TEST_F(FlowTest, LevelsBeyondTheirOwnScenesReuseTheCycle) {
    StartFlow({.storedLevel = 42});
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(5));
    EXPECT_THAT(ui->lobbies, ElementsAre(42));
    EXPECT_EQ(States().back(), "42:Ready");
}

TEST_F(FlowTest, FullRoundArmDriveWinContinue) {
    StartFlow({.storedLevel = 4});
    // These 12.5 seconds of strapping are the time the end screen must show later, cut to
    // 00:00:12.
    RunSeconds(12.5);
    controller->Playing();
    EXPECT_TRUE(ui->startButton);
    EXPECT_EQ(controller->State(), LevelState::Armed);

    controller->StartGame();
    EXPECT_EQ(controller->State(), LevelState::Driving);
    EXPECT_FALSE(controller->playing);
    EXPECT_TRUE(ground->armed);
    EXPECT_TRUE(controller->car->GetComponent<RecordingCar>()->moving);
    EXPECT_FALSE(dragging->dragOn);
    EXPECT_FALSE(ui->startButton);
    EXPECT_EQ(ui->countdowns, 1);

    // The two runs bracket the end of the drive: 0.1 seconds before it the level is still being
    // driven, and 0.2 seconds later, 0.1 past the end, it is won.
    RunSeconds(GameController::DRIVE_SECONDS - 0.1);
    EXPECT_EQ(controller->State(), LevelState::Driving);
    RunSeconds(0.2);
    EXPECT_EQ(controller->State(), LevelState::Won);
    EXPECT_FALSE(ground->armed);
    EXPECT_TRUE(camera->chasing);  // the camera keeps following after a win
    ASSERT_EQ(ui->endScreens.size(), 1u);
    EXPECT_TRUE(ui->endScreens[0].first);
    EXPECT_EQ(ui->endScreens[0].second, "00:00:12");  // ready to start, not the drive
    // The win raises the level in memory at once, but the stored record follows only when the next
    // level is ready.
    EXPECT_EQ(controller->currentLevel, 5);

    // Closing the game on the win screen keeps the old level.
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_TRUE(Events("save").empty());

    // Drops the events of level 4, so the counts and states below belong to the move to level 5
    // alone.
    trace.clear();
    controller->QuitGame();
    EXPECT_TRUE(ui->loadingScreen);
    WaitReady();
    EXPECT_EQ(StoredLevel(), 5) << "saved once the next level has loaded";
    EXPECT_EQ(Events("save", "key", "GameData").size(), 1u);
    EXPECT_FALSE(engine::SceneManager::Get().IsSceneLoaded(4));
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(5));
    EXPECT_THAT(States(), ElementsAre("5:Loading", "5:Ready"));
    // Two scenes remain: the main one and the current level's. A third would mean that an old
    // level was left behind.
    EXPECT_EQ(engine::SceneManager::Get().sceneCount(), 2);
}

TEST_F(FlowTest, RetryAfterALossReloadsTheSameScene) {
    StartFlow({.storedLevel = 3});
    // This reference must turn false once the reload has destroyed the car, which proves that the
    // retry builds a new one instead of reusing the old.
    engine::Ref<engine::GameObject> oldCar = controller->car;
    controller->StartGame();
    RunSeconds(2);
    // The loss comes 2 seconds into the drive, so the timed win is still pending. The full drive
    // length that runs below would let it fire if the loss had not cancelled it.
    controller->EndGame(false);
    EXPECT_EQ(controller->State(), LevelState::Lost);
    EXPECT_FALSE(camera->chasing);
    EXPECT_FALSE(ground->armed);
    ASSERT_EQ(ui->endScreens.size(), 1u);
    EXPECT_FALSE(ui->endScreens[0].first);
    RunSeconds(GameController::DRIVE_SECONDS);  // the drive's own end was cancelled
    EXPECT_EQ(controller->State(), LevelState::Lost);
    EXPECT_EQ(controller->currentLevel, 3);

    trace.clear();
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(controller->currentLevel, 3);
    EXPECT_EQ(StoredLevel(), 3);
    EXPECT_EQ(LoadedCopies(3), 1);
    EXPECT_FALSE(oldCar);
    ASSERT_TRUE(controller->car);
    auto unloaded = Events("scene_unloaded", "scene", 3);
    auto loaded = Events("scene_loaded", "scene", 3);
    ASSERT_EQ(unloaded.size(), 1u);
    ASSERT_EQ(loaded.size(), 1u);
    // Old and new copy share build index 3. The unload may fall in the same frame as the load but
    // not in a later one.
    EXPECT_LE(unloaded[0]["frame"].get<int>(), loaded[0]["frame"].get<int>());
    EXPECT_THAT(States(), ElementsAre("3:Loading", "3:Ready"));
}

// EndGame must have no effect when the level is already won, while the next one loads, or when
// that one is ready but not yet driving.
TEST_F(FlowTest, ALevelEndsOnce) {
    StartFlow({.storedLevel = 6});
    Win();
    // The ground's delayed loss arriving after the win changes nothing.
    controller->EndGame(false);
    // A second win counted here would raise the level from 7 to 8 and skip one the player has
    // never seen.
    controller->EndGame(true);
    EXPECT_EQ(controller->State(), LevelState::Won);
    EXPECT_EQ(controller->currentLevel, 7);
    EXPECT_EQ(ui->endScreens.size(), 1u);
    EXPECT_TRUE(camera->chasing);

    // Nor does it once the player has moved on to the next level.
    controller->QuitGame();
    // This call arrives during the load, the one after WaitReady in the Ready state; the two have
    // to be ignored separately.
    controller->EndGame(false);
    WaitReady();
    controller->EndGame(false);
    EXPECT_EQ(controller->State(), LevelState::Ready);
    EXPECT_EQ(ui->endScreens.size(), 1u);
    EXPECT_THAT(States(), ElementsAre("6:Loading", "6:Ready", "6:Driving", "6:Won", "7:Loading", "7:Ready"));
}

TEST_F(FlowTest, DoublePressesDoNotStartTwoDrivesOrTwoLoads) {
    StartFlow({.storedLevel = 2});
    controller->StartGame();
    controller->StartGame();
    RunSeconds(GameController::DRIVE_SECONDS + 0.1);
    EXPECT_EQ(Events("level_state", "state", "Driving").size(), 1u);
    controller->QuitGame();
    controller->QuitGame();
    WaitReady();
    // The extra half second gives a wrongly started second load time to show up before the copies
    // are counted.
    RunSeconds(0.5);
    EXPECT_EQ(LoadedCopies(3), 1);
    // One Ready belongs to level 2 at the start and one to level 3; a double load would add a
    // third.
    EXPECT_EQ(Events("level_state", "state", "Ready").size(), 2u);
}

// With the loading system off, the stored level 1 is ignored in favour of the start level 3.
// Saving still works: the win moves on to level 4, and that is written.
TEST_F(FlowTest, WithoutTheLoadingSystemTheSceneLevelIsUsed) {
    StartFlow({.storedLevel = 1, .enableLoadingSystem = false, .startLevel = 3});
    EXPECT_EQ(controller->currentLevel, 3);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(3));
    Win();
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(StoredLevel(), 4);
}

// The command line's level 8 beats the stored 2 without overwriting it. With a limit of one level,
// a loss is enough to request the quit, so the limit counts ended levels and not wins.
TEST_F(FlowTest, CommandLineLevelAndLevelsPlayed) {
    GameOptions::levelOverride = 8;
    GameOptions::levelsPlayedLimit = 1;
    StartFlow({.storedLevel = 2});
    EXPECT_EQ(controller->currentLevel, 8);
    EXPECT_EQ(StoredLevel(), 2);  // untouched until the game saves
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    controller->StartGame();
    controller->EndGame(false);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    EXPECT_EQ(GameOptions::levelsEnded, 1);
}

// The request falls due at 60 seconds: none at 59.9, one at 60.1. Arming in between must not stop
// the clock, and a further 90 seconds, well past a second minute, must not bring another request
// in the same level.
TEST_F(FlowTest, PlayTimeInterstitialOnceAfterAMinuteOfStrapping) {
    StartFlow({.storedLevel = 2});
    RunSeconds(59.9);
    EXPECT_EQ(PlayEnoughRequests(), 0);
    controller->Playing();  // armed still counts
    RunSeconds(0.2);
    EXPECT_EQ(PlayEnoughRequests(), 1);
    RunSeconds(90);
    EXPECT_EQ(PlayEnoughRequests(), 1);
    EXPECT_TRUE(controller->showAdsThisLevel);
    auto ad = Events("ad", "call", "ShowInterstitial").at(0);
    EXPECT_EQ(ad["id"], 1);
}

// Strapping lasts 55 seconds, short of the minute. The solve clock passes 120 afterwards, so it
// must be the state of the level, not a stopped clock, that holds the request back.
TEST_F(FlowTest, NoPlayTimeInterstitialOnceStarted) {
    StartFlow({.storedLevel = 2});
    RunSeconds(55);
    Win();
    RunSeconds(120);  // sitting on the win screen
    EXPECT_EQ(PlayEnoughRequests(), 0);
    EXPECT_GT(controller->timeToSolve, 120);
    EXPECT_GT(gm->FreeTime, 120);  // the pacing clock keeps running on end screens
}

TEST_F(FlowTest, IntervalInterstitialCarriesTheTimeOver) {
    StartFlow();
    gm->TimeToShowAds = 25;

    // Exactly the interval is not enough: at 25 nothing is shown and the clock stays as it is. At
    // 40 the ad is shown and 40 - 25 = 15 is carried over to the next interval.
    gm->FreeTime = 25;
    controller->ShowInterAds(true);
    EXPECT_FLOAT_EQ(gm->FreeTime, 25);
    EXPECT_TRUE(Events("ad").empty());

    gm->FreeTime = 40;
    controller->ShowInterAds(true);
    EXPECT_FLOAT_EQ(gm->FreeTime, 15);
    ASSERT_EQ(Events("ad").size(), 1u);
    EXPECT_EQ(Events("ad")[0]["placement"], "Play enough");
    EXPECT_EQ(Events("analytics", "name", "Inter: Play enough").size(), 1u);

    // A loss asks for its ad although only 3 of the 25 seconds have passed, and the clock ends at
    // 0 rather than at 3 - 25 = -22.
    gm->FreeTime = 3;
    controller->ShowInterAds(false);
    EXPECT_FLOAT_EQ(gm->FreeTime, 0);
    EXPECT_EQ(Events("ad", "placement", "Lose").size(), 1u);
    EXPECT_EQ(Events("analytics", "name", "Inter: Lose").size(), 1u);
}

TEST_F(FlowTest, ALevelNumberBelowOneStartsOnLevelOne) {
    // Level 0 would load the splash scene over the main one and boot again, forever.
    StartFlow({.storedLevel = 0});
    EXPECT_EQ(controller->currentLevel, 1);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(1));
    EXPECT_FALSE(engine::SceneManager::Get().IsSceneLoaded(0));
    // Adding one to the largest int would overflow, which is undefined for signed numbers, so the
    // highest level is its own successor.
    EXPECT_EQ(GameController::NextLevel(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST_F(FlowTest, ASkipOutsideStrappingIsIgnored) {
    StartFlow({.storedLevel = 4});
    controller->StartGame();
    controller->EndGame(true);
    ASSERT_EQ(controller->State(), LevelState::Won);
    controller->SkipLevel();  // a late reward on the win screen
    EXPECT_EQ(controller->currentLevel, 5) << "raised once by the win, not again";
    controller->QuitGame();
    controller->SkipLevel();  // and one during the load
    WaitReady();
    EXPECT_EQ(controller->currentLevel, 5);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(5));
}

// ShowRewardAds merely sends the request; the level moves on when SkipLevel is called. Without
// that call the player stays on level 9, still Ready.
TEST_F(FlowTest, SkipGoesToTheNextLevelAndUnansweredRewardChangesNothing) {
    StartFlow({.storedLevel = 9});
    controller->ShowRewardAds();
    auto reward = Events("ad", "call", "ShowAdsReward");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0]["placement"], "Skiplevel");
    RunSeconds(1);
    EXPECT_EQ(controller->currentLevel, 9);
    EXPECT_EQ(controller->State(), LevelState::Ready);

    // Arms the level first, so the skip has a visible start button to hide as well as the dragging
    // to switch off.
    controller->Playing();
    controller->SkipLevel();
    EXPECT_FALSE(dragging->dragOn);
    EXPECT_FALSE(ui->startButton);
    WaitReady();
    EXPECT_EQ(StoredLevel(), 10);
    EXPECT_EQ(controller->currentLevel, 10);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(10));
    EXPECT_FALSE(engine::SceneManager::Get().IsSceneLoaded(9));
}

// Runs the flow against a build list in which chosen level scenes fail to load. BreakScenes has to
// come before StartFlow, which already loads a level.
class BrokenLevelTest : public FlowTest {
protected:
    // The fixture's build list with the given scenes replaced by a file that does not load.
    void BreakScenes(const std::function<bool(int)>& broken) {
        // A scene's place in the list is its build index, so all 43 entries from 0 to 42 are
        // written. Numbers 0 and 42 stay loadable whatever the predicate says; it decides only
        // about the level scenes 1 to 41. The doubled comma makes broken.json invalid JSON.
        nlohmann::json build = nlohmann::json::object();
        build["scenes"] = nlohmann::json::array();
        for (int i = 0; i <= 42; ++i)
            build["scenes"].push_back(i == 0 || i == 42 ? "empty.json" : broken(i) ? "broken.json" : "level.json");
        UseAssets({{"scenes/build.json", build.dump()}, {"scenes/broken.json", R"({"objects": [{"name": "A",, }]})"}});
    }
};

// Level 5 gets a Loading entry but no Ready one, and the flow goes straight on to 6. The single
// save then holds 6, so a relaunch does not return to the level that cannot be loaded.
TEST_F(BrokenLevelTest, ALevelThatDoesNotLoadIsPassedOverAndNeverSaved) {
    BreakScenes([](int scene) { return scene == 5; });
    StartFlow({.storedLevel = 4});
    Win();
    engine::LogCapture log;
    trace.clear();
    controller->QuitGame();
    WaitReady();
    EXPECT_EQ(controller->currentLevel, 6);
    EXPECT_TRUE(engine::SceneManager::Get().IsSceneLoaded(6));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Level 5 (scene 5) could not be loaded; going on to level 6"));
    EXPECT_THAT(States(), ElementsAre("5:Loading", "6:Loading", "6:Ready"));
    ASSERT_EQ(Events("save", "key", "GameData").size(), 1u) << "level 5 was never saved";
    EXPECT_EQ(StoredLevel(), 6);
}

// Passing over a level at launch is not progress: the game plays level 8 while the record keeps 7.
// In the test above the player had won and moved on, so there the new level was saved.
TEST_F(BrokenLevelTest, ARelaunchOnALevelThatNoLongerLoadsGoesOnWithoutHanging) {
    BreakScenes([](int scene) { return scene == 7; });
    StartFlow({.storedLevel = 7});
    EXPECT_EQ(controller->currentLevel, 8);
    EXPECT_EQ(StoredLevel(), 7) << "the record changes only when the player moves on";
}

// No level becomes ready here, so the test creates the controller itself and waits for the quit
// request. The loading system is switched off before RunUntil advances the game, so no stored
// level plays a part.
TEST_F(BrokenLevelTest, WhenNoLevelLoadsTheGameQuitsInsteadOfLoadingForever) {
    BreakScenes([](int) { return true; });
    engine::LogCapture log;
    engine::SceneManager::Get().LoadNow(42, engine::LoadSceneMode::Single);
    engine::GameObject::Create("GameController")->AddComponent<GameController>()->EnableLoadingSystem = false;
    ASSERT_TRUE(RunUntil([] { return engine::Application::IsQuitRequested(); }, 60));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nor any level before it; quitting"));
    EXPECT_NE(engine::Application::exitCode(), 0) << "a run with nothing to play ends as a failure";
}

// Buttons find these operations by name through the registry, so renaming one breaks its button
// without a compile error. Call returns whether it succeeded, hence the check on each result.
TEST_F(FlowTest, ButtonsCallTheOperationsByName) {
    StartFlow();
    auto& registry = engine::ComponentRegistry::Get();
    EXPECT_TRUE(registry.Call(*controller, "ToggleSetting", true));
    EXPECT_TRUE(ui->settings);
    EXPECT_TRUE(registry.Call(*controller, "ResetAll"));
    EXPECT_EQ(dragging->resets, 1);

    EXPECT_TRUE(registry.Call(*controller, "ToggleSound"));
    EXPECT_FALSE(controller->soundOn);
    EXPECT_FALSE(ui->soundIcon);
    EXPECT_TRUE(registry.Call(*controller, "ToggleVibration"));
    EXPECT_FALSE(controller->vibrationOn);
    EXPECT_FALSE(ui->vibrationIcon);
    EXPECT_TRUE(registry.Call(*controller, "ToggleMusic"));
    EXPECT_FALSE(controller->musicOn);
    EXPECT_FALSE(ui->musicIcon);
    EXPECT_EQ(Events("sound", "action", "mute").size(), 2u) << "the effects, then everything";
    EXPECT_EQ(Events("sound", "action", "mute").back()["name"], "all");
    EXPECT_TRUE(registry.Call(*controller, "ToggleMusic"));
    EXPECT_TRUE(controller->musicOn);
    // Turning the music back on lifts the mute once, although the sound effects are still switched
    // off at this point.
    EXPECT_EQ(Events("sound", "action", "unmute").size(), 1u);

    EXPECT_TRUE(registry.Call(*controller, "StartGame"));
    EXPECT_EQ(controller->State(), LevelState::Driving);
    // These are only looked up, not called, because running them would change the level or request
    // ads in the middle of the drive.
    for (const char* name : {"QuitGame", "SkipLevel", "LoadLevel", "ShowRewardAds", "Playing"})
        EXPECT_NE(registry.TypeOf(*controller)->methods.count(name), 0u) << name;
    EXPECT_NE(registry.TypeOf(*controller)->methods.count("ShowInterAds"), 0u);
}
