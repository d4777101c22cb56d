/*
 * Sets up the level flow so that tests can drive it without real gameplay. SetUp provides a small
 * set of scene files and collects every trace event; StartFlow then loads the main scene, creates
 * the recording parts, connects them to the controller and waits for the first level. Tests call
 * the controller directly and check three things: what the parts recorded, the trace, and the
 * level stored on disk. StartFlow must run before the helpers that use the controller, and stored
 * data, options or replaced scene files must be in place before it.
 */
#pragma once
// A main scene with the level flow controller and recording stand-ins for the parts it drives.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Application.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdManager.h"
#include "game/core/Database.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/GameOptions.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CarController.h"
#include "game/gameplay/DraggingSystem.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/presentation/UIController.h"

// No override calls its base, so the flow can run without any screen elements. The vectors and
// counters keep a history of calls, while the flags hold just the last value given.
class RecordingUI : public UIController {
public:
    void RenderLobby(int level) override { lobbies.push_back(level); }
    // Only requests to show the countdown are counted, not those that hide it.
    void RenderCountDown(bool display) override { countdowns += display ? 1 : 0; }
    void RenderEndGameScreen(bool success, std::string time) override { endScreens.emplace_back(success, time); }
    void EnableTutorial() override { ++tutorials; }
    void EnableStartButton(bool enable) override { startButton = enable; }
    void EnableLoadingScreen(bool enable) override { loadingScreen = enable; }
    void EnableSettingScreen(bool enable) override { settings = enable; }
    void ToggleSound(bool on) override { soundIcon = on; }
    void ToggleMusic(bool on) override { musicIcon = on; }
    void ToggleVibration(bool on) override { vibrationIcon = on; }

    std::vector<int> lobbies;
    int countdowns = 0;
    std::vector<std::pair<bool, std::string>> endScreens;
    int tutorials = 0;
    // loadingScreen starts as true so that a test can see the flow turn it off. The three icon
    // flags below start as true for the same reason.
    bool startButton = false, loadingScreen = true, settings = false;
    bool soundIcon = true, musicIcon = true, vibrationIcon = true;
};

// Stand-ins that record what the flow asks of the gameplay parts (their own behaviour is tested
// with them).
class RecordingDragging : public DraggingSystem {
public:
    // The empty Start and Update keep the base class from handling input, so dragOn changes only
    // when the flow calls CanDrag.
    void Start() override {}
    void Update() override {}
    void CanDrag(bool can) override { dragOn = can; }
    void ResetAll() override { ++resets; }
    bool dragOn = false;
    int resets = 0;
};

class RecordingGround : public GroundBehavior {
public:
    void Start() override {}
    // Only the request is noted. No loss is reported from here, so tests call EndGame(false)
    // themselves.
    void Checking(bool check) override { armed = check; }
    bool armed = false;
};

class RecordingCamera : public CameraFollow {
public:
    void Start() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
    // Resetting the camera counts as chasing again, so one flag tells whether the last request was
    // to follow or to stop.
    void ResetCam() override { chasing = true; }
    void StopChasing() override { chasing = false; }
    bool chasing = false;
};

// The vehicle of the test level ("RecordingCar" in scene data).
class RecordingCar : public CarController {
public:
    void Start() override {}
    void FixedUpdate() override {}
    // The car stays where it is. The flow is judged on having asked it to move.
    void Move() override { moving = true; }
    bool moving = false;
};

// startLevel takes effect when enableLoadingSystem is false. Otherwise the stored level decides,
// unless GameOptions overrides it.
struct FlowSetup {
    std::optional<int> storedLevel;  // nothing: first start
    bool enableLoadingSystem = true;
    int startLevel = 1;
};

class FlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The options are static and would carry over between tests, so they are reset here and
        // again in TearDown.
        GameOptions::Reset();
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        // Events pile up in order for the whole test. A test that cares only about a later phase
        // clears the list first.
        engine::Trace::SetListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });

        nlohmann::json build = nlohmann::json::object();
        build["scenes"] = nlohmann::json::array();
        // Splash and main scene are empty and every other index shares one level file, so a test
        // tells levels apart by scene index and not by content.
        for (int i = 0; i < SceneNumbers::SCENE_COUNT; ++i)
            build["scenes"].push_back(i == SceneNumbers::SPLASH_SCENE || i == SceneNumbers::MAIN_SCENE ? "empty.json" : "level.json");
        // The order of the car's children matters: Body is at index 2, where the material test
        // looks for it. The RecordingCar type must be registered by the test program for this
        // scene to load.
        UseAssets({
            {"project.json", R"({"tags": ["Car", "Stuff"]})"},
            {"scenes/build.json", build.dump()},
            {"scenes/empty.json", R"({"objects": []})"},
            {"scenes/level.json", R"({"objects": [
                {"id": "car", "name": "Car", "tag": "Car", "components": [{"type": "RecordingCar"}], "children": [
                    {"name": "Straps"}, {"name": "Wheels"},
                    {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
                    {"name": "FallDetector"}, {"name": "Cargo", "children": [{"name": "Crate", "tag": "Stuff"}]}]}]})"},
        });
    }
    void TearDown() override {
        GameOptions::Reset();
        EngineTest::TearDown();
    }

    // Builds the main scene around the controller and runs until the first level is ready.
    void StartFlow(const FlowSetup& setup = {}) {
        // With no stored level nothing is written under GameData, which is how a first start looks
        // to the game.
        if (setup.storedLevel)
            engine::PreferenceStore::Get().SetString(
                "GameData", R"({"Money":0,"Level":)" + std::to_string(*setup.storedLevel) + "}");
        engine::PreferenceStore::Get().Save();
        // This load comes before the objects are created, because Single mode replaces the scenes
        // already loaded.
        engine::SceneManager::Get().LoadNow(SceneNumbers::MAIN_SCENE, engine::LoadSceneMode::Single);
        engine::GameObject::Create("Ads")->AddComponent<Corvane::Sdk::Services::Ads::AdManager>();
        gm = GameManager::Instance();
        Frames(1);  // the record is loaded before the main scene exists

        ui = engine::GameObject::Create("UI")->AddComponent<RecordingUI>();
        ground = engine::GameObject::Create("Ground")->AddComponent<RecordingGround>();
        camera = engine::GameObject::Create("Camera")->AddComponent<RecordingCamera>();
        dragging = engine::GameObject::Create("Dragging")->AddComponent<RecordingDragging>();
        controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
        // The fields are filled in right after AddComponent, with no frame in between, so the
        // controller has them before its first update.
        controller->startLevel = setup.startLevel;
        controller->EnableLoadingSystem = setup.enableLoadingSystem;
        controller->gravityScale = 20;
        controller->UI = engine::Ref<UIController>(ui);
        controller->ground = engine::Ref<GroundBehavior>(ground);
        controller->cameraFollow = engine::Ref<CameraFollow>(camera);
        controller->draggingSystem = engine::Ref<DraggingSystem>(dragging);
        controller->carMat = engine::Material::Create({0.9f, 0.2f, 0.2f, 1}, "CarTest");
        // A failed ASSERT inside a helper leaves only the helper. The calling test carries on, so
        // later failures may stem from this one.
        ASSERT_TRUE(RunUntil([&] { return controller->State() == LevelState::Ready; }, 5));
    }

    // The condition is checked before the first frame, so one that already holds costs no time.
    // The limit is in game time, and running past it returns false.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        double end = engine::Time::timeAsDouble + maxSeconds;
        while (!done()) {
            if (engine::Time::timeAsDouble > end) return false;
            Frames(1);
        }
        return true;
    }
    // Returns at once if the state is already Ready, so call it after QuitGame or SkipLevel has
    // begun a load.
    void WaitReady() { ASSERT_TRUE(RunUntil([&] { return controller->State() == LevelState::Ready; }, 5)); }

    // Trace events of one kind, optionally with one field equal to a value.
    std::vector<nlohmann::json> Events(const std::string& event, const std::string& field = "",
                                       const nlohmann::json& value = nullptr) const {
        std::vector<nlohmann::json> out;
        // The field is read only once the event name matches. The list is const here, and reading
        // a missing key from const JSON is not allowed, so the field must exist in every event of
        // that kind.
        for (auto& e : trace)
            if (e["event"] == event && (field.empty() || e[field] == value)) out.push_back(e);
        return out;
    }
    // "level:state" of every level_state event, in order.
    std::vector<std::string> States() const {
        std::vector<std::string> out;
        for (auto& e : Events("level_state"))
            out.push_back(std::to_string(e["level"].get<int>()) + ":" + e["state"].get<std::string>());
        return out;
    }
    // A second store opened on the same directory reads what has reached the disk, not what the
    // running game holds in memory. A record that cannot be parsed gives -1.
    int StoredLevel() {
        engine::PreferenceStore fresh;
        fresh.Open((tempDir / "data").string());
        std::string error;
        auto data = GameData::FromJson(fresh.GetString("GameData"), error);
        return data ? data->Level : -1;
    }
    // Interstitials are also requested under other placements, such as the one after a loss, so
    // the placement is compared as well.
    int PlayEnoughRequests() const {
        int n = 0;
        for (auto& e : Events("ad", "call", "ShowInterstitial"))
            if (e["placement"] == "Play enough") ++n;
        return n;
    }
    // Expects a level that is ready or armed. The extra 0.1 seconds carries the clock past the end
    // of the drive.
    void Win() {
        controller->StartGame();
        RunSeconds(GameController::DRIVE_SECONDS + 0.1);
        ASSERT_EQ(controller->State(), LevelState::Won);
    }

    std::vector<nlohmann::json> trace;
    // These pointers do not own anything. The objects belong to the engine and go away with its
    // scenes.
    GameManager* gm = nullptr;
    RecordingUI* ui = nullptr;
    RecordingGround* ground = nullptr;
    RecordingCamera* camera = nullptr;
    RecordingDragging* dragging = nullptr;
    GameController* controller = nullptr;
};
