#pragma once
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/SceneNumbers.h"

class UIController;
class CameraFollow;
class DraggingSystem;
class GroundBehavior;
class AudioController;
class GameManager;
namespace engine {
class AsyncOperation;
}

// Where the level flow stands; each change is written to the trace as "level_state".
enum class LevelState { Loading, Ready, Armed, Driving, Won, Lost };
const char* ToString(LevelState state);

// Runs the life of a level on top of the main scene: load, strapping, drive, end, and the way to
// the next load. The public operations without arguments or with one are bound to buttons by name.
class GameController : public engine::Component {
public:
    static constexpr float DRIVE_SECONDS = 7;
    static constexpr float PLAY_ENOUGH_SECONDS = 60;

    // Scene data.
    int startLevel = 1;
    float gravityScale = 9.81f;
    engine::Ref<UIController> UI;
    engine::Ref<CameraFollow> cameraFollow;
    engine::Ref<DraggingSystem> draggingSystem;
    engine::Ref<GroundBehavior> ground;
    bool EnableLoadingSystem = false;

    int currentLevel = 0;
    // The settings panel's switches, read at start as the player left them and saved at each change.
    bool soundOn = false;
    bool musicOn = false;
    bool vibrationOn = false;
    engine::Ref<engine::GameObject> car;
    bool playing = false;
    std::shared_ptr<engine::Material> carMat;  // scene data
    engine::RoutineHandle startGame;
    engine::RoutineHandle loadLevel;
    float timeToSolve = 0;
    float bestTime = 0;
    bool showAdsThisLevel = false;
    // The level's par (0: unknown), the straps fastened when the drive started and the stars the
    // win earned against the par.
    int par = 0;
    int strapsAtStart = 0;
    int stars = 0;

    // Scene number of a level: L below 42, then scenes 2..40 in a cycle of 39.
    static int SceneOfLevel(int level);
    // hh:mm:ss of a duration in seconds (rounded to the millisecond, seconds truncated).
    static std::string FormatTime(float seconds);
    // The level after `level` (the last level number stays where it is instead of wrapping).
    static int NextLevel(int level);

    void Start() override;
    void Update() override;

    // The first clip of a level was grabbed.
    void Playing();
    void StartGame();
    // Ends the level once; a second end of the same level is ignored.
    void EndGame(bool success);
    void QuitGame();
    void SkipLevel();
    void LoadLevel();
    void ShowRewardAds();
    void ShowInterAds(bool checkTime);
    void ResetAll();
    void ToggleSetting(bool on);
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    int GetCurrentLevel() const { return currentLevel; }

    LevelState State() const { return state; }

private:
    engine::Routine LoadRoutine();
    engine::Routine DriveRoutine();
    bool LevelSceneLoaded() const;
    void ReadPar();
    static int FastenedStraps();
    // The stars of the win just reached: traced ("stars") and kept when they beat the best.
    void RateWin();
    void SetState(LevelState next, int level);
    // Shows the switches as the player left them and silences what they have off.
    void ApplySettings();
    static AudioController* Audio();

    LevelState state = LevelState::Loading;
    // Set when the player leaves a level: the level reached is saved once its scene has loaded, so
    // the record never names a level that does not load.
    bool saveWhenLoaded = false;
    // The unload of the previous level scene, so a reload of the same scene waits for the new copy.
    std::shared_ptr<engine::AsyncOperation> unloading;
};
