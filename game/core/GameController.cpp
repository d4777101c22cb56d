/*
 * Takes one level at a time through a state machine. The load routine adds the level's scene and
 * ends in Ready, the first grab makes it Armed, and the drive routine runs for a fixed time before
 * EndGame settles Won or Lost. QuitGame then unloads the scene and starts the load routine again
 * for currentLevel, which a win has already raised. Buttons and late callbacks can call in at a
 * bad moment, so StartGame, EndGame, QuitGame and SkipLevel check the state first and ignore calls
 * out of turn.
 */
#include "game/core/GameController.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "game/ads/AdManager.h"
#include "game/ads/RewardUnavailableNotice.h"
#include "game/core/Database.h"
#include "game/core/GameManager.h"
#include "game/core/GameOptions.h"
#include "game/core/LevelPar.h"
#include "game/core/StarRecord.h"
#include "game/core/Yielders.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/presentation/AndroidManager.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/UIController.h"

using Corvane::Sdk::Services::Ads::AdManager;

// The strings are the names by which scene data and buttons reach these members, so changing one
// here breaks whatever refers to it.
HAUL_COMPONENT(GameController) {
    t.Field("startLevel", &GameController::startLevel);
    t.Field("gravityScale", &GameController::gravityScale);
    t.Field("UI", &GameController::UI);
    t.Field("cameraFollow", &GameController::cameraFollow);
    t.Field("draggingSystem", &GameController::draggingSystem);
    t.Field("ground", &GameController::ground);
    t.Field("EnableLoadingSystem", &GameController::EnableLoadingSystem);
    t.Field("carMat", &GameController::carMat);
    t.Method("Playing", &GameController::Playing);
    t.Method("StartGame", &GameController::StartGame);
    t.Method("EndGame", &GameController::EndGame);
    t.Method("QuitGame", &GameController::QuitGame);
    t.Method("SkipLevel", &GameController::SkipLevel);
    t.Method("LoadLevel", &GameController::LoadLevel);
    t.Method("ShowRewardAds", &GameController::ShowRewardAds);
    t.Method("ShowInterAds", &GameController::ShowInterAds);
    t.Method("ResetAll", &GameController::ResetAll);
    t.Method("ToggleSetting", &GameController::ToggleSetting);
    t.Method("ToggleSound", &GameController::ToggleSound);
    t.Method("ToggleMusic", &GameController::ToggleMusic);
    t.Method("ToggleVibration", &GameController::ToggleVibration);
}

const char* ToString(LevelState state) {
    switch (state) {
        case LevelState::Loading: return "Loading";
        case LevelState::Ready: return "Ready";
        case LevelState::Armed: return "Armed";
        case LevelState::Driving: return "Driving";
        case LevelState::Won: return "Won";
        case LevelState::Lost: return "Lost";
    }
    return "";
}

int GameController::SceneOfLevel(int level) { return SceneNumbers::OfLevel(level); }

std::string GameController::FormatTime(float seconds) {
    // Rounding to whole milliseconds first keeps float error from losing a second: 7.9999 s
    // becomes 8000 ms and shows 00:00:08, while 7.9 s is 7900 ms and shows 00:00:07. Negative
    // durations show as zero.
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    if (ms < 0) ms = 0;
    // Hours wrap at a day: 90000 s is 25 hours and shows 01:00:00. The remainders keep each part
    // to two digits, so the text fits the buffer.
    long long hours = (ms / 3600000) % 24;
    long long minutes = (ms / 60000) % 60;
    long long secs = (ms / 1000) % 60;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
    return text;
}

AudioController* GameController::Audio() { return AudioController::Instance(); }

int GameController::NextLevel(int level) { return level < std::numeric_limits<int>::max() ? level + 1 : level; }

void GameController::SetState(LevelState next, int level) {
    state = next;
    engine::Trace::Emit("level_state", {{"level", level}, {"state", ToString(next)}});
}

void GameController::Start() {
    // Each later source wins over the earlier one: the scene's startLevel, then the saved level if
    // loading is enabled and a game manager exists, then the override. The range check comes last
    // so that it covers all three.
    currentLevel = startLevel;
    if (EnableLoadingSystem)
        if (GameManager* gm = GameManager::Instance()) currentLevel = gm->Data.Level;
    if (GameOptions::levelOverride) currentLevel = *GameOptions::levelOverride;
    if (currentLevel < 1) {
        // Level 0 would load the splash scene over the main one, a negative one nothing at all.
        engine::Log::Warning("Level " + std::to_string(currentLevel) + " does not exist; starting on level 1");
        currentLevel = 1;
    }

    engine::Physics::SetGravity(glm::vec3(0, -1, 0) * gravityScale);

    // The switches have to be read before ApplySettings, which passes these members on to the
    // panel and the audio.
    soundOn = PlayerSettings::SoundOn();
    musicOn = PlayerSettings::MusicOn();
    vibrationOn = PlayerSettings::VibrationOn();
    ApplySettings();

    SetState(LevelState::Loading, currentLevel);
    loadLevel = StartRoutine(LoadRoutine());
}

void GameController::Update() {
    // The clock runs in every state. It measures strapping time only because LoadRoutine zeroes it
    // when the level becomes ready and DriveRoutine copies it when the drive starts.
    timeToSolve += engine::Time::deltaTime;
    // `playing` is false during loads and from the start of the drive, so the ad can only come
    // while the player is strapping. The flag is set even without an ad manager, which limits this
    // to one attempt per level.
    if (timeToSolve > PLAY_ENOUGH_SECONDS && playing && !showAdsThisLevel) {
        if (AdManager* ads = AdManager::Instance()) ads->ShowInterstitial("Play enough", 1);
        showAdsThisLevel = true;
    }
}

bool GameController::LevelSceneLoaded() const {
    // While the previous copy is being unloaded it must not be taken for the new one.
    if (unloading && !unloading->isDone()) return false;
    // Replaying a lost level asks for the same scene number again, which is why the pending unload
    // has to be ruled out first.
    return engine::SceneManager::Get().IsSceneLoaded(SceneOfLevel(currentLevel));
}

engine::Routine GameController::LoadRoutine() {
    // A level whose scene does not load is passed over for the next one, so a broken or missing
    // level never leaves the player on the loading screen; each level scene is tried at most once.
    constexpr int LEVEL_SCENES = 41;
    // The loop is left with the level's scene loaded, or by co_return once the attempts are used
    // up.
    for (int attempt = 1;; ++attempt) {
        auto load = engine::SceneManager::Get().LoadSceneAsync(SceneOfLevel(currentLevel), engine::LoadSceneMode::Additive);
        while (!LevelSceneLoaded() && !load->isDone()) co_await Yielders::Get(0.1f);
        // The wait also ends when the operation finishes without the scene being there; this check
        // tells the two cases apart, and the second one counts as a broken level.
        if (LevelSceneLoaded()) break;
        std::string broken = "Level " + std::to_string(currentLevel) + " (scene " + std::to_string(SceneOfLevel(currentLevel)) + ")";
        if (attempt >= LEVEL_SCENES) {
            engine::Log::Error(broken + " could not be loaded, nor any level before it; quitting");
            // The state stays Loading here, so StartGame, SkipLevel and QuitGame are still refused
            // while the application quits.
            engine::Application::QuitWithError(1);
            co_return;
        }
        // The raised number is the one saved below: if level 5 fails and 6 loads, the record says
        // 6.
        currentLevel = NextLevel(currentLevel);
        engine::Log::Error(broken + " could not be loaded; going on to level " + std::to_string(currentLevel));
        SetState(LevelState::Loading, currentLevel);
    }
    // The new copy is in place, so the handle of the old unload is no longer needed to tell them
    // apart.
    unloading.reset();
    // Only QuitGame sets this, so the first load after Start writes nothing. Data.Level has to be
    // set before SaveData, which serializes the manager's Data as it stands.
    if (saveWhenLoaded) {
        saveWhenLoaded = false;
        if (GameManager* gm = GameManager::Instance()) {
            gm->Data.Level = currentLevel;
            Database::SaveData();
        }
    }

    if (currentLevel == 1 && UI) UI->EnableTutorial();

    // Looked up anew after each load, because the car comes with the level's scene. A level
    // without one is logged and still goes on; DriveRoutine then has nothing to move.
    car = engine::Ref<engine::GameObject>(engine::GameObject::FindWithTag("Car"));
    if (!car) {
        engine::Log::Error("Level " + std::to_string(currentLevel) + " (scene " +
                           std::to_string(SceneOfLevel(currentLevel)) + ") has no object tagged \"Car\"");
    } else if (carMat) {
        engine::Transform* body = CarController::Part(car->transform(), CarController::BODY_PART);
        if (auto* renderer = body ? body->gameObject().GetComponent<engine::Renderer>() : nullptr)
            renderer->SetMaterial(carMat);
    }

    if (cameraFollow) cameraFollow->ResetCam();
    if (draggingSystem) draggingSystem->CanDrag(true);
    // Needs the final currentLevel, so it comes after the loop that may have passed over broken
    // levels.
    ReadPar();
    if (UI) UI->RenderLobby(currentLevel);
    if (UI) UI->RenderBestResult(StarRecord::Best(currentLevel));
    if (AudioController* audio = Audio()) audio->PlayMusic();

    co_await Yielders::Get(0.2f);

    // Reset after the pause, so that neither the load nor the pause counts towards the player's
    // time or the ad limit in Update.
    timeToSolve = 0;
    showAdsThisLevel = false;
    playing = true;
    if (UI) UI->EnableLoadingScreen(false);
    // Set last: from here on StartGame and SkipLevel are accepted, so the car, the par and the
    // clock must be in place.
    SetState(LevelState::Ready, currentLevel);
}

// Unlike QuitGame, this neither unloads the present level scene nor asks for the level to be
// saved.
void GameController::LoadLevel() {
    SetState(LevelState::Loading, currentLevel);
    loadLevel = StartRoutine(LoadRoutine());
}

void GameController::Playing() {
    if (UI) UI->EnableStartButton(true);
    if (AudioController* audio = Audio()) {
        audio->Play("CarStart");
        audio->Play("CarIdle", 1.8f);
    }
    // Only the first grab changes the state; later calls leave Armed, or a drive under way, as it
    // is.
    if (state == LevelState::Ready) SetState(LevelState::Armed, currentLevel);
}

void GameController::StartGame() {
    if (state != LevelState::Ready && state != LevelState::Armed) {
        engine::Log::Info(std::string("StartGame ignored: the level is ") + ToString(state));
        return;
    }
    // The handle is kept so that EndGame and QuitGame can stop the drive before its time is up.
    startGame = StartRoutine(DriveRoutine());
}

engine::Routine GameController::DriveRoutine() {
    playing = false;
    // The time shown at the end is the time spent strapping, not the length of the drive.
    bestTime = timeToSolve;
    // Counted before the car moves, so the rating uses the straps the player fastened and not what
    // is left of them after the drive.
    strapsAtStart = FastenedStraps();
    SetState(LevelState::Driving, currentLevel);

    if (AudioController* audio = Audio()) {
        audio->Play("Click");
        audio->Stop("CarStart");
        audio->Stop("CarIdle");
        audio->Play("CarGo");
    }
    // Checking starts before the car moves, so cargo lost at the very start is noticed too.
    if (ground) ground->Checking(true);
    if (car)
        if (auto* controller = car->GetComponent<CarController>()) controller->Move();
    if (UI) UI->RenderCountDown(true);
    if (draggingSystem) draggingSystem->CanDrag(false);
    if (UI) UI->EnableStartButton(false);

    co_await Yielders::Get(DRIVE_SECONDS);
    // Cargo that reached the road in time loses the level although its loss is reported later:
    // a load thrown off by the braking lands in the last seconds of the drive.
    if (ground && ground->LossPending()) co_return;
    EndGame(true);
}

void GameController::EndGame(bool success) {
    // A level ends once: the ground's delayed loss can arrive after the win (or after the player
    // has already moved on), and must not end anything again.
    if (state != LevelState::Driving) {
        engine::Log::Info(std::string("EndGame(") + (success ? "true" : "false") + ") ignored: the level is " +
                          ToString(state));
        return;
    }
    if (ground) ground->Checking(false);
    // On a loss this keeps the drive routine from waking up later and calling EndGame(true). On a
    // win the call comes from that routine itself, as its last step.
    StopRoutine(startGame);

    AudioController* audio = Audio();
    if (success) {
        if (audio) audio->Play("Success");
        AndroidManager::LevelWon();
        SetState(LevelState::Won, currentLevel);
        // Must run before currentLevel is raised, because the stars are stored under it: winning
        // level 4 rates level 4, and only then does currentLevel become 5. After a loss the number
        // stays, so QuitGame loads the same level again.
        RateWin();
        currentLevel = NextLevel(currentLevel);
    } else {
        if (audio) audio->Play("Fail");
        AndroidManager::LevelLost();
        if (cameraFollow) cameraFollow->StopChasing();
        SetState(LevelState::Lost, currentLevel);
    }
    if (UI) UI->RenderEndGameScreen(success, FormatTime(bestTime));
    if (UI && success) UI->RenderStars(stars);

    GameOptions::levelsEnded += 1;
    GameOptions::levelsWon += success ? 1 : 0;
    // A limit of zero or less means no limit. Wins and losses both count towards it.
    if (GameOptions::levelsPlayedLimit > 0 && GameOptions::levelsEnded >= GameOptions::levelsPlayedLimit)
        engine::Application::Quit();
}

void GameController::ReadPar() {
    std::string error;
    auto read = LevelPar::ForScene(SceneOfLevel(currentLevel), error);
    // A par of 0 stands for unknown. A missing par is only a warning, and the level stays
    // playable.
    par = read.value_or(0);
    if (!read)
        engine::Log::Warning("Level " + std::to_string(currentLevel) + " has no par; every win earns full stars (" +
                             error + ")");
}

int GameController::FastenedStraps() {
    int fastened = 0;
    for (BuckleBehavior* buckle : engine::FindObjectsOfType<BuckleBehavior>())
        if (buckle->Occupied()) ++fastened;
    return fastened;
}

void GameController::RateWin() {
    // The test for a positive par also keeps the unknown par, 0, out of LevelPar::Stars.
    stars = par > 0 ? LevelPar::Stars(strapsAtStart, par) : LevelPar::MAX_STARS;
    engine::Trace::Emit("stars", {{"level", currentLevel}, {"stars", stars}, {"straps", strapsAtStart}, {"par", par}});
    StarRecord::Record(currentLevel, stars);
}

void GameController::QuitGame() {
    // Leaving twice (a double press) would add a second copy of the next level.
    if (state == LevelState::Loading) {
        engine::Log::Info("QuitGame ignored: a level is already loading");
        return;
    }
    // Stops a drive still under way, which would otherwise end the level while the next one loads.
    StopRoutine(startGame);
    auto& scenes = engine::SceneManager::Get();
    // Index 1 is the level scene, since levels are loaded additively on top of the main scene. The
    // handle is kept for LevelSceneLoaded, which waits for this unload before it accepts a scene.
    if (engine::Scene* level = scenes.GetSceneAt(1)) unloading = scenes.UnloadSceneAsync(level);

    playing = false;
    if (UI) UI->EnableLoadingScreen(true);
    if (AudioController* audio = Audio()) {
        audio->Stop("CarGo");
        audio->Stop("Success");
        audio->Stop("Fail");
        audio->Stop("CarIdle");
    }
    saveWhenLoaded = true;  // written by the load routine once the level has loaded
    // Set before the routine starts, so a second press already finds Loading and is turned away
    // above.
    SetState(LevelState::Loading, currentLevel);
    loadLevel = StartRoutine(LoadRoutine());
}

void GameController::SkipLevel() {
    // Only a level being strapped can be skipped: during a load the running load routine would
    // start waiting for the raised level's scene, and on an end screen the level was raised already.
    if (state != LevelState::Ready && state != LevelState::Armed) {
        engine::Log::Info(std::string("SkipLevel ignored in state ") + ToString(state));
        return;
    }
    // Raised before QuitGame, which loads and later saves whatever currentLevel holds. No stars
    // are recorded for the skipped level.
    currentLevel = NextLevel(currentLevel);
    if (ground) ground->Checking(false);
    if (draggingSystem) draggingSystem->CanDrag(false);
    if (UI) UI->EnableStartButton(false);
    QuitGame();
}

void GameController::ShowRewardAds() {
    if (AudioController* audio = Audio()) audio->Play("Click");
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The reward may arrive after this controller is gone; the reference then tests false and the
    // callback does nothing.
    engine::Ref<GameController> self(this);
    RewardAdStatus status = ads->ShowAdsReward(
        [self](int /*amount*/) {
            if (!self) return;
            // SkipLevel checks the state itself, so a reward that arrives once the drive has begun
            // skips nothing, though FreeTime is still reset.
            self->SkipLevel();
            if (GameManager* gm = GameManager::Instance()) gm->FreeTime = 0;
        },
        "Skiplevel", true);
    // A press that shows nothing says why, instead of doing nothing.
    RewardUnavailableNotice::Report(status);
}

void GameController::ShowInterAds(bool checkTime) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (checkTime) {
        // Both values are read once, so the trace, the test and the subtraction agree even if the
        // ad call changes FreeTime. The comparison is strict: a free time equal to the interval
        // shows nothing.
        float freeTime = gm->FreeTime;
        float interval = static_cast<float>(gm->TimeToShowAds.load());
        engine::Trace::Emit("ad_interval", {{"free_time", freeTime}, {"interval", interval}, {"show", freeTime > interval}});
        if (freeTime > interval) {
            gm->ShowInterAds("Play enough");
            gm->FreeTime += freeTime - interval;
        }
    } else {
        gm->ShowInterAds("Lose");
    }
}

void GameController::ResetAll() {
    if (AudioController* audio = Audio()) audio->Play("Click");
    if (draggingSystem) draggingSystem->ResetAll();
}

void GameController::ToggleSetting(bool on) {
    if (AudioController* audio = Audio()) audio->Play("Click");
    if (UI) UI->EnableSettingScreen(on);
}

void GameController::ToggleSound() {
    AudioController* audio = Audio();
    if (audio) audio->Play("Click");
    soundOn = !soundOn;
    if (UI) UI->ToggleSound(soundOn);
    // The audio takes a mute flag, the opposite of the switch. MuteEffects belongs to the sound
    // switch and MuteSound to the music switch, here and in ApplySettings.
    if (audio) audio->MuteEffects(!soundOn);
    PlayerSettings::SetSoundOn(soundOn);
}

void GameController::ToggleMusic() {
    AudioController* audio = Audio();
    if (audio) audio->Play("Click");
    musicOn = !musicOn;
    // The panel, the audio and the saved setting are all given the value just flipped, so they
    // stay in step.
    if (UI) UI->ToggleMusic(musicOn);
    if (audio) audio->MuteSound(!musicOn);
    PlayerSettings::SetMusicOn(musicOn);
}

void GameController::ToggleVibration() {
    if (AudioController* audio = Audio()) audio->Play("Click");
    vibrationOn = !vibrationOn;
    if (UI) UI->ToggleVibration(vibrationOn);
    // There is nothing to silence for vibration; the new value only goes to the panel and the
    // saved settings.
    PlayerSettings::SetVibrationOn(vibrationOn);
}

void GameController::ApplySettings() {
    // The panel is given all three values, on or off, while the audio below is called only for
    // switches that are off.
    if (UI) {
        UI->ToggleSound(soundOn);
        UI->ToggleMusic(musicOn);
        UI->ToggleVibration(vibrationOn);
    }
    // Everything is audible until a switch says otherwise.
    if (AudioController* audio = Audio()) {
        if (!soundOn) audio->MuteEffects(true);
        if (!musicOn) audio->MuteSound(true);
    }
}
