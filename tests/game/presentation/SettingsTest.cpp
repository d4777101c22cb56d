// The settings panel's three switches on the level flow with the real sound table, the real
// preference store and the Android bridge's fake: what each one silences or stops, how it is kept,
// and that a restart on the same data folder shows and applies what the player chose.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/SceneLoader.h"
#include "game/core/FlowFixture.h"
#include "game/presentation/AndroidManager.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/SoundBank.h"
#include "sdk/android/AndroidBridge.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/FakeAndroidBridge.h"

namespace {

class SettingsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        engine::AudioDevice::ResetForTests();  // headless: silent, every channel's state kept
        AndroidManager::ResetForTests();
        bridge = sdk::FakeAndroidBridge::WithHaptics();
        sdk::AndroidBridge::Install(bridge);
    }
    void TearDown() override {
        AndroidManager::ResetForTests();
        sdk::AndroidBridge::Install(nullptr);
        FlowTest::TearDown();
        engine::AudioDevice::ResetForTests();
    }

    // The sound table as the splash scene has it (every effect, and the music), then the flow.
    void Boot() {
        auto* go = engine::GameObject::Create("AudioController");
        audio = go->AddComponent<AudioController>();
        for (const std::string& name : SoundBank::Names()) {
            Sound s;
            s.name = name;
            s.clip = SoundBank::Get(name);
            s.loop = SoundBank::IsLoop(name);
            s.music = name == "Music";
            audio->sounds.push_back(s);
        }
        StartFlow();
    }
    // A new process on the same data folder: nothing of the old run is left but the saved files.
    void Restart() {
        engine::Engine::Get().Reset();
        AndroidManager::ResetForTests();
        engine::SceneLoader::Install();
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        trace.clear();
        Boot();
    }

    engine::AudioSource* Channel(const std::string& name) { return audio->Find(name)->source.Get(); }
    // What a listener hears of a channel: it plays and is not muted.
    bool Heard(const std::string& name) { return Channel(name)->isPlaying() && !Channel(name)->mute(); }
    // The member of the preference file as it is on disk.
    nlohmann::json Stored(const std::string& key) {
        std::ifstream file(tempDir / "data" / "prefs.json");
        nlohmann::json all = nlohmann::json::parse(file, nullptr, false);
        return all.is_object() && all.contains(key) ? all[key] : nlohmann::json();
    }
    static std::string Record(int sound, int vibrate) {
        return R"({"Money":0,"Level":1,"Name":"Player","LevelDifficult":1,"CurrentTheme":1,"SceneUnlockIndex":0,"Sound":)" +
               std::to_string(sound) + R"(,"Vibrate":)" + std::to_string(vibrate) + R"(,"HighPerformance":1})";
    }

    AudioController* audio = nullptr;
    std::shared_ptr<sdk::FakeAndroidBridge> bridge;
};

TEST_F(SettingsTest, MusicPlaysInTheLobbyAndOnThroughTheDriveAndTheNextLevel) {
    Boot();
    EXPECT_TRUE(Heard("Music"));
    controller->Playing();
    controller->StartGame();
    EXPECT_TRUE(Heard("Music"));
    RunSeconds(GameController::DRIVE_SECONDS + 0.1);
    controller->QuitGame();
    WaitReady();
    EXPECT_TRUE(Heard("Music"));
    EXPECT_EQ(Events("sound", "name", "Music").size(), 1u) << "the tune carries on, it does not start over";
}

TEST_F(SettingsTest, SoundOffSilencesEveryEffectWhileTheMusicPlaysOn) {
    Boot();
    controller->ToggleSound();
    EXPECT_FALSE(controller->soundOn);
    EXPECT_FALSE(ui->soundIcon);
    controller->Playing();
    controller->StartGame();
    for (const std::string& name : SoundBank::Names()) {
        if (name == "Music") continue;
        EXPECT_TRUE(Channel(name)->mute()) << name;
    }
    EXPECT_TRUE(Channel("CarGo")->isPlaying()) << "effects go on playing, silently";
    EXPECT_TRUE(Heard("Music"));

    // Music off and on again leaves the effects as the Sound switch has them.
    controller->ToggleMusic();
    EXPECT_FALSE(Heard("Music"));
    controller->ToggleMusic();
    EXPECT_TRUE(Heard("Music"));
    EXPECT_TRUE(Channel("CarGo")->mute());

    controller->ToggleSound();
    EXPECT_TRUE(Heard("CarGo"));
    EXPECT_TRUE(Heard("Music"));
}

TEST_F(SettingsTest, MusicOffSilencesEverything) {
    Boot();
    controller->Playing();
    controller->ToggleMusic();
    EXPECT_FALSE(controller->musicOn);
    EXPECT_FALSE(ui->musicIcon);
    controller->StartGame();
    for (const std::string& name : SoundBank::Names()) EXPECT_FALSE(Heard(name)) << name;
    EXPECT_TRUE(Channel("Music")->isPlaying()) << "muted, not stopped: it comes back where it is";
    EXPECT_TRUE(Channel("CarGo")->isPlaying());
}

TEST_F(SettingsTest, VibrationOffStopsEveryHapticWithoutTouchingTheBridge) {
    Boot();
    controller->ToggleVibration();
    EXPECT_FALSE(controller->vibrationOn);
    EXPECT_FALSE(ui->vibrationIcon);
    EXPECT_EQ(gm->Data.Vibrate, 0);
    EXPECT_FALSE(AndroidManager::HapticFeedback());
    EXPECT_FALSE(AndroidManager::SuccessFeedback());
    EXPECT_FALSE(AndroidManager::RejectFeedback());
    EXPECT_FALSE(AndroidManager::InteractFeedback());
    // The moments of the game too: a win and a loss.
    controller->StartGame();
    RunSeconds(GameController::DRIVE_SECONDS + 0.1);
    EXPECT_EQ(bridge->TotalTouches(), 0);

    controller->ToggleVibration();
    EXPECT_TRUE(AndroidManager::HapticFeedback());
    EXPECT_EQ(bridge->HapticRequests().size(), 1u);
}

TEST_F(SettingsTest, AWinConfirmsAndALossRejects) {
    Boot();
    controller->StartGame();
    RunSeconds(GameController::DRIVE_SECONDS + 0.1);
    controller->QuitGame();
    WaitReady();
    controller->StartGame();
    controller->EndGame(false);
    EXPECT_EQ(bridge->HapticRequests(), (std::vector<int>{sdk::HapticFeedbackConstants::CONTEXT_CLICK,
                                                          sdk::HapticFeedbackConstants::LONG_PRESS}));
}

TEST_F(SettingsTest, EachSwitchIsSavedAtOnceAndComesBackAfterARestart) {
    Boot();
    // Each press is on disk by the end of its frame.
    controller->ToggleSound();
    Frames(1);
    EXPECT_EQ(Stored("GameData"), Record(0, 1)) << "the record keeps its stored form";
    controller->ToggleVibration();
    Frames(1);
    EXPECT_EQ(Stored("GameData"), Record(0, 0));
    controller->ToggleMusic();
    Frames(1);
    EXPECT_EQ(Stored(PlayerSettings::MUSIC_KEY), 0) << "an integer of its own";
    auto musicSaves = Events("save", "key", PlayerSettings::MUSIC_KEY);
    ASSERT_EQ(musicSaves.size(), 1u);
    EXPECT_EQ(musicSaves[0]["ok"], true);

    Restart();
    EXPECT_FALSE(controller->soundOn);
    EXPECT_FALSE(controller->musicOn);
    EXPECT_FALSE(controller->vibrationOn);
    EXPECT_FALSE(ui->soundIcon);
    EXPECT_FALSE(ui->musicIcon);
    EXPECT_FALSE(ui->vibrationIcon);
    EXPECT_TRUE(audio->effectsMuted());
    EXPECT_TRUE(audio->soundMuted());
    EXPECT_TRUE(Channel("Music")->isPlaying());
    EXPECT_FALSE(Heard("Music"));
    controller->Playing();
    EXPECT_FALSE(Heard("CarStart"));
    EXPECT_FALSE(AndroidManager::RejectFeedback());
    EXPECT_EQ(bridge->TotalTouches(), 0);

    // Back on, one by one, and kept on.
    controller->ToggleMusic();
    EXPECT_TRUE(Heard("Music"));
    EXPECT_FALSE(Heard("CarStart")) << "Sound is still off";
    controller->ToggleSound();
    controller->ToggleVibration();
    Restart();
    EXPECT_TRUE(controller->soundOn && controller->musicOn && controller->vibrationOn);
    EXPECT_TRUE(Heard("Music"));
    EXPECT_FALSE(audio->effectsMuted() || audio->soundMuted());
    EXPECT_EQ(Events("sound", "action", "mute").size(), 0u) << "nothing to silence at start";
    EXPECT_TRUE(AndroidManager::InteractFeedback());
}

TEST_F(SettingsTest, AnOldRecordWithoutTheSwitchesStartsWithEverythingOn) {
    // Written before the switches were kept: no Sound, Vibrate or Music anywhere.
    FlowSetup old;
    old.storedLevel = 4;
    auto* go = engine::GameObject::Create("AudioController");
    audio = go->AddComponent<AudioController>();
    audio->sounds.push_back({"Music", SoundBank::Get("Music"), 1, 1, true, false, true, {}});
    StartFlow(old);
    EXPECT_EQ(controller->currentLevel, 4);
    EXPECT_TRUE(controller->soundOn && controller->musicOn && controller->vibrationOn);
    EXPECT_TRUE(ui->soundIcon && ui->musicIcon && ui->vibrationIcon);
    EXPECT_TRUE(Heard("Music"));
    EXPECT_TRUE(AndroidManager::HapticFeedback());

    // A Music value that is not a number is read as on, not as a failure.
    engine::PreferenceStore::Get().SetString(PlayerSettings::MUSIC_KEY, "loud");
    EXPECT_TRUE(PlayerSettings::MusicOn());
}

}  // namespace
