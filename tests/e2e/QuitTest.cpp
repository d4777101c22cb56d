// How the game ends from outside: SIGTERM and SIGINT quit it cleanly, and kill -9 at any moment
// never damages the saved progress nor sets it back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/core/GameData.h"
#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game started in the background, its output discarded.
class RunningGame {
public:
    RunningGame(const std::vector<std::string>& args, const std::string& traceFile, const std::vector<std::string>& env = {})
        : command(args, traceFile, env) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, command.path(), &actions, nullptr, command.argv(), command.envp()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningGame() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            Wait();
        }
    }
    bool Started() const { return pid > 0; }
    void Signal(int signal) { ::kill(pid, signal); }
    // The wait status.
    int Wait() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
        return status;
    }

private:
    GameCommand command;
    pid_t pid = -1;
    bool reaped = false;
};

// The saved record's level, checking on the way that the file and the record read.
int SavedLevel(const std::filesystem::path& dataDir) {
    auto file = dataDir / "prefs.json";
    if (!std::filesystem::exists(file)) return 0;
    std::string text = ReadAll(file);
    auto prefs = nlohmann::json::parse(text, nullptr, false);
    EXPECT_TRUE(prefs.is_object()) << "prefs.json does not parse: " << text;
    if (!prefs.is_object()) return -1;
    if (!prefs.contains("GameData")) return 0;
    EXPECT_TRUE(prefs["GameData"].is_string()) << text;
    std::string error;
    auto record = GameData::FromJson(prefs["GameData"].is_string() ? prefs["GameData"].get<std::string>() : "", error);
    EXPECT_TRUE(record) << error << ": " << text;
    return record ? record->Level : -1;
}

// Waits (bounded) until the trace file holds a line with `fragment`.
bool WaitForTrace(const std::string& traceFile, const std::string& fragment) {
    for (int i = 0; i < 6000; ++i) {  // up to 60 s on a loaded machine
        if (ReadAll(traceFile).find(fragment) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class QuitTest : public EngineTest {};

TEST_F(QuitTest, TerminateAndInterruptQuitLikeClosingTheWindow) {
    struct Case {
        int signal;
        bool window;  // a real window (EGL offscreen, no X server) instead of --headless
    };
    for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
        std::string name = std::string(c.signal == SIGTERM ? "SIGTERM" : "SIGINT") + (c.window ? "-window" : "");
        SCOPED_TRACE(name);
        std::string trace = (tempDir / (name + ".jsonl")).string();
        auto data = tempDir / ("data-" + name);
        std::vector<std::string> args = {"--data-dir", data.string()};
        if (!c.window) args.insert(args.end(), {"--headless", "--seconds", "100000"});
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"};
        if (c.window) {
            // Mesa's software driver keeps allocations for the life of the process: no leak report.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        }
        RunningGame game(args, trace, env);
        ASSERT_TRUE(game.Started());
        if (!WaitForTrace(trace, R"("state":"Ready")")) {
            if (c.window && ReadAll(trace).find("scene_loaded") == std::string::npos) continue;  // no EGL here
            FAIL() << "the level never became ready";
        }
        game.Signal(c.signal);
        int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string lines = ReadAll(trace);
        std::string reason = c.signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(lines.find(R"("event":"quit","reason":")" + reason + "\""), std::string::npos) << lines.substr(lines.size() - 300);
        EXPECT_EQ(SavedLevel(data), 1) << "the new record was saved and reads";
    }
}

// kill -9 at random moments while the built-in player wins level after level (each continue
// saves): afterwards the file always parses, the record always reads and its level never drops.
// HAUL_KILL_ROUNDS sets the number of rounds (a few dozen by default).
TEST_F(QuitTest, KillingTheGameAtAnyMomentNeverDamagesOrSetsBackTheSavedProgress) {
    int rounds = 40;
    if (const char* n = std::getenv("HAUL_KILL_ROUNDS")) rounds = std::max(1, std::atoi(n));
    auto data = tempDir / "data";
    std::mt19937 random(12345u + static_cast<unsigned>(::getpid()));
    // Kill within the time a few levels take here (headless runs at the speed of the CPU).
    std::uniform_int_distribution<int> delayMicros(0, 400000);
    int level = 0, advanced = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            RunningGame game({"--headless", "--bot", "strap", "--data-dir", data.string(), "--seconds", "100000",
                              "--seed", std::to_string(round)},
                             "");
            ASSERT_TRUE(game.Started());
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
            game.Signal(SIGKILL);
            game.Wait();
        }
        int now = SavedLevel(data);
        ASSERT_GE(now, level) << "round " << round << ": the saved level went back";
        advanced += now > level;
        level = now;
        // A kill before the game made its data folder leaves none: nothing was saved, nothing lost.
        if (!std::filesystem::exists(data)) continue;
        for (auto& e : std::filesystem::directory_iterator(data))
            ASSERT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << "round " << round << ": a file was set aside";
    }
    std::printf("%d rounds: the saved level rose in %d of them, to %d\n", rounds, advanced, level);
}

// A game with nothing to play ends by itself, says why and fails, instead of showing an empty
// screen or a loading screen for ever. Each case breaks one thing in a copy of the assets.
TEST_F(QuitTest, ARunWithNothingToPlayEndsWithAMessageAndAFailure) {
    const std::filesystem::path shipped = std::filesystem::path(HAUL_SOURCE_DIR) / "assets";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> breakIt;
        const char* message;
    } cases[] = {
        {"main scene", [](auto& a) { std::ofstream(a / "scenes/main.json") << R"({"objects": [)"; },
         "The main scene (scene 42) could not be loaded"},
        {"a picture of the main scene", [](auto& a) { std::ofstream(a / "ui/icons/gear.png") << "not a picture"; },
         "The main scene (scene 42) could not be loaded"},
        {"every level", [](auto& a) {
             for (auto& e : std::filesystem::directory_iterator(a / "scenes"))
                 if (e.path().filename().string().rfind("level", 0) == 0) std::ofstream(e.path()) << "{";
         },
         "could not be loaded, nor any level before it; quitting"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto assets = tempDir / ("assets-" + std::to_string(&c - cases));
        std::filesystem::copy(shipped, assets, std::filesystem::copy_options::recursive);
        c.breakIt(assets);
        // Bounded: a run that does not end by itself stops here, with exit code 0.
        auto run = RunGame({"--headless", "--seconds", "300", "--data-dir", (tempDir / "data").string()}, "",
                           {"HAUL_ASSETS=" + assets.string()});
        EXPECT_NE(run.exitCode, 0) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
    }
}

}  // namespace
