// haulstrap: command line, backend choice, boot of scene 0.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/app/Application.h"
#include "engine/app/DataFolderLock.h"
#include "engine/app/Log.h"
#include "engine/app/Random.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/data/Assets.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessSystem.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/BrowserSystem.h"
#endif
#include "game/autoplay/BotPlayer.h"
#include "game/autoplay/PlanRunner.h"
#include "game/autoplay/ScreenLocator.h"
#include "game/autoplay/ScriptPlayer.h"
#include "game/core/GameIdentity.h"
#include "game/core/GameOptions.h"
#include "game/services/ServicesSetup.h"
#include "sdk/backend/SourceReader.h"
#include "sdk/mediation/SandboxAdNetwork.h"

namespace {

// SIGTERM and SIGINT end the game the way closing the window does: the main loop stops after its
// frame, every component gets OnApplicationQuit and the preferences are written. A second signal
// (SA_RESETHAND) ends the process at once.
volatile std::sig_atomic_t _quitSignal = 0;

// The number is stored before the quit request, so that QuitReason finds it once the loop has
// ended.
extern "C" void OnQuitSignal(int signal) {
    _quitSignal = signal;
    engine::Application::Quit();  // an atomic store: safe in a signal handler
}

void QuitOnSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The signals are tested first because their handler also requests a quit, which would otherwise
// hide which one arrived. "limit" is what remains: the run ended through its seconds, its frames
// or the stop test.
const char* QuitReason() {
    if (_quitSignal == SIGTERM) return "SIGTERM";
    if (_quitSignal == SIGINT) return "SIGINT";
    return engine::Application::IsQuitRequested() ? "requested" : "limit";
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::SetIdentity(GameIdentity::NAME, GameIdentity::FOLDER);
    CommandLine cl;
    if (auto error = cl.Parse(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fprintf(stderr, "haulstrap: %s\n", error->c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("haulstrap %s\n", engine::Application::version().c_str());
        return 0;
    }

    std::optional<InputScript> script;
    if (!cl.scriptFile.empty()) {
        std::string error;
        script = InputScript::Load(cl.scriptFile, error);
        if (!script) {
            std::fprintf(stderr, "haulstrap: --script: %s\n", error.c_str());
            return 2;
        }
    }
    std::optional<std::vector<PlanRunner::Plan>> plans;
    if (!cl.plansFile.empty()) {
        std::string error;
        plans = PlanRunner::Load(cl.plansFile, error);
        if (!plans) {
            std::fprintf(stderr, "haulstrap: --plans: %s\n", error.c_str());
            return 2;
        }
    }
    if (!cl.dataDir.empty()) engine::Application::SetPersistentDataPath(cl.dataDir);
    const std::string& dataFolder = engine::Application::persistentDataPath();
    if (auto error = cl.CheckOutputsOutside(dataFolder)) {
        std::fprintf(stderr, "haulstrap: %s\n", error->c_str());
        return 2;
    }
    if (!cl.traceFile.empty() && !engine::Trace::Open(cl.traceFile)) return 2;
    if (cl.seed) engine::Random::Seed(*cl.seed);
    if (cl.dropOffset) ScreenLocator::dropOffset = glm::vec2(cl.dropOffset->first, cl.dropOffset->second);
    engine::Application::isHeadless = cl.headless;
    if (cl.online) {
        engine::Application::internetReachability =
            *cl.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
    }
    QuitOnSignals();
    if (cl.adsFill) sdk::SandboxAdNetwork::Settings().fillRate = *cl.adsFill;
    // Nobody is there to close an advertisement in a headless or automated run.
    sdk::SandboxAdNetwork::Settings().autoClose = cl.headless || !cl.bot.empty() || !cl.scriptFile.empty() || plans;
    GameOptions::levelOverride = cl.level;
    GameOptions::levelsPlayedLimit = cl.levelsPlayed.value_or(0);
    {
        // One game per data folder: a second one reads the saved progress and plays without saving.
        std::error_code ignored;  // the store says so when the folder cannot be made
        std::filesystem::create_directories(dataFolder, ignored);
        std::string lockError, readOnlyBecause;
        engine::DataFolderLock::Result lock = engine::DataFolderLock::Take(dataFolder, lockError);
        if (lock == engine::DataFolderLock::Result::HELD_ELSEWHERE ||
            (lock == engine::DataFolderLock::Result::UNAVAILABLE && ::access(dataFolder.c_str(), W_OK | X_OK) == 0))
            readOnlyBecause = lockError;
        engine::PreferenceStore::Get().Open(dataFolder, readOnlyBecause);
        engine::Application::savingOff = !engine::PreferenceStore::Get().CanSave();
    }
    ConfigureServices({cl.remoteConfig, cl.backendStatus, cl.socialFixture, cl.appLink, cl.socialLogin, cl.headless});

    // The backend: a window, or the same input and UI path without one.
    std::unique_ptr<engine::HeadlessSystem> headless;
    std::unique_ptr<engine::WindowSystem> window;
    if (cl.headless) {
        headless = std::make_unique<engine::HeadlessSystem>();
    } else {
        engine::WindowOptions windowOptions;
        if (!cl.quality.empty()) windowOptions.quality = engine::RenderQuality::Parse(cl.quality);
#ifdef __EMSCRIPTEN__
        window = std::make_unique<engine::BrowserSystem>(windowOptions, engine::PreferenceStore::Get().FilePath());
#else
        window = std::make_unique<engine::WindowSystem>(windowOptions);
#endif
        std::string error;
        if (!window->Open(error)) {
            std::fprintf(stderr, "haulstrap: cannot open a window: %s\n(run with --headless to play without one)\n", error.c_str());
            return 1;
        }
        // F3 shows the colliders and joints.
        engine::DebugDraw::AddSource([](std::vector<engine::DebugLine>& out) {
            for (auto& l : engine::Physics::DebugLines()) out.push_back({l.from, l.to, glm::vec4(l.color, 1)});
        });
    }
    engine::EngineSystem* backend = window ? static_cast<engine::EngineSystem*>(window.get()) : headless.get();
    engine::Engine::Get().AddSystem(backend);
    std::unique_ptr<BotPlayer> bot;
    if (cl.bot == "strap") bot = std::make_unique<BotPlayer>(BotPlayer::Mode::STRAP);
    if (cl.bot == "naive") bot = std::make_unique<BotPlayer>(BotPlayer::Mode::NAIVE);
    if (cl.bot == "idle") bot = std::make_unique<BotPlayer>(BotPlayer::Mode::IDLE);
    std::unique_ptr<ScriptPlayer> scriptPlayer;
    if (script) scriptPlayer = std::make_unique<ScriptPlayer>(std::move(*script));
    std::unique_ptr<PlanRunner> planRunner;
    if (plans) planRunner = std::make_unique<PlanRunner>(std::move(*plans), cl.wholeDrives);

    if (!engine::ProjectSettings::Get().Load(engine::Assets::Path("project.json"))) return 1;
    if (!engine::SceneLoader::Install()) return 1;
    if (!engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single)) {
        engine::Log::Error("The splash scene could not be loaded; see the messages above");
        return 1;
    }

    engine::Engine::RunLimits limits;
    if (cl.seconds) limits.seconds = *cl.seconds;
    if (cl.frames) limits.frames = *cl.frames;
    if (cl.headless) limits.frameSeconds = 1.0f / static_cast<float>(cl.fps.value_or(60));
    else if (cl.fps) engine::Application::targetFrameRate = *cl.fps;
    bool screenshotTaken = false;
    auto takeScreenshot = [&] {
        screenshotTaken = true;
        if (!window) {
            engine::Log::Warning("--screenshot needs a window; none is taken with --headless");
            return;
        }
        if (!window->SaveScreenshot(cl.screenshotFile)) engine::Log::Error("Screenshot '" + cl.screenshotFile + "' could not be written");
    };
    limits.stop = [&] {
        if (!cl.screenshotFile.empty() && cl.screenshotAt && !screenshotTaken && engine::Time::timeAsDouble >= *cl.screenshotAt - 1e-9)
            takeScreenshot();
        if (planRunner && planRunner->OutcomeCertain()) return true;
        return GameOptions::levelsPlayedLimit > 0 && GameOptions::levelsEnded >= GameOptions::levelsPlayedLimit;
    };
    auto finish = [&] {
        // A remote-configuration request may be waiting on a server that does not answer.
        sdk::backend::CancelLinkReads();
        if (!cl.screenshotFile.empty() && !screenshotTaken) takeScreenshot();
        engine::Engine::Get().Shutdown();
        engine::Engine::Get().RemoveSystem(backend);
        engine::PreferenceStore::Get().SaveIfChanged();
        engine::Trace::Emit("quit", {{"reason", QuitReason()}});
        engine::Trace::Close();
    };
#ifdef __EMSCRIPTEN__
    // The browser runs the frames; a scripted or built-in player gets the fixed frame time of a
    // headless run, so that its outcomes do not depend on how fast the page draws.
    if (scriptPlayer || bot) limits.frameSeconds = 1.0f / 60.0f;
    engine::BrowserSystem::RunMainLoop(limits, finish);  // does not return
#else
    engine::Engine::Get().Run(limits);
    if (planRunner) {
        planRunner->Report();
        if (planRunner->IsBranch()) _exit(0);  // a forked branch: its parent finishes the run
    }
    finish();
    // A run told how many levels to play says how it went (on the console only: the trace has
    // each level's state already).
    if (GameOptions::levelsPlayedLimit > 0 && !planRunner)
        std::printf("Played %d level(s): %d won, %d lost\n", GameOptions::levelsEnded, GameOptions::levelsWon,
                    GameOptions::levelsEnded - GameOptions::levelsWon);
#endif
    return engine::Application::exitCode();
}
