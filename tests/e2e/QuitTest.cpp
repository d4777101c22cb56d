// How the game ends from outside: SIGTERM and SIGINT quit it cleanly, and kill -9 at any moment
// never damages the saved progress nor sets it back. Nothing makes it wait for ever, and one data
// folder serves one game at a time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data/SceneLoader.h"
#include "game/core/GameData.h"
#include "support/EngineTest.h"
#include "support/GameProcess.h"
#include "support/LiveGame.h"

namespace {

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
    std::string text = ReadWholeFile(file);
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
        if (ReadWholeFile(traceFile).find(fragment) != std::string::npos) return true;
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
            if (c.window && ReadWholeFile(trace).find("scene_loaded") == std::string::npos) continue;  // no EGL here
            FAIL() << "the level never became ready";
        }
        game.Signal(c.signal);
        int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string lines = ReadWholeFile(trace);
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

// A server on a free port of 127.0.0.1 that takes connections and never answers.
class SilentServer {
public:
    SilentServer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        for (int c : taken) ::close(c);
        if (listener >= 0) ::close(listener);
    }
    // Waits (bounded) for a client to connect; true once one has.
    bool WaitForClient() {
        for (int i = 0; i < 6000; ++i) {  // up to 60 s on a loaded machine
            int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                taken.push_back(c);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int port = 0;

private:
    int listener = -1;
    std::vector<int> taken;
};

// Quitting while the remote configuration waits on a server that never answers ends the request
// then and there, instead of waiting for its time limit.
TEST_F(QuitTest, QuittingCancelsARemoteConfigurationRequestThatGetsNoAnswer) {
    SilentServer server;
    ASSERT_GT(server.port, 0);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/config.json";
    LiveGame game(
        {"--headless", "--seconds", "100000", "--data-dir", (tempDir / "data").string(), "--remote-config", url},
        (tempDir / "trace.jsonl").string(), (tempDir / "output.txt").string());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(server.WaitForClient()) << "the game never asked for its configuration";
    game.Terminate();
    GameRun run = game.Wait(120);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("could not be read: the request was cancelled"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("timed out"), std::string::npos) << run.output;
}

// A saved record at `level` in a new data folder.
std::filesystem::path FolderWithLevel(const std::filesystem::path& data, int level) {
    std::filesystem::create_directories(data);
    GameData record;
    record.Level = level;
    std::ofstream(data / "prefs.json") << nlohmann::json{{"GameData", record.ToJson()}}.dump();
    return data;
}

size_t Occurrences(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST_F(QuitTest, OneGamePerDataFolderTheSecondPlaysWithSavingOffAndAKillFreesTheFolder) {
    auto data = FolderWithLevel(tempDir / "data", 5);
    std::string firstTrace = (tempDir / "first.jsonl").string();
    RunningGame first({"--headless", "--seconds", "100000", "--data-dir", data.string()}, firstTrace);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForTrace(firstTrace, R"("state":"Ready")")) << "the first game never became ready";

    // The second game wins level 5 and loads level 6, which would save it.
    std::vector<std::string> play = {"--headless", "--bot",      "strap",      "--levels-played",
                                     "2",          "--data-dir", data.string()};
    auto second = RunGame(play, (tempDir / "second.jsonl").string());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(Occurrences(second.output, "another copy of the game is using the data folder"), 1u) << second.output;
    EXPECT_EQ(Occurrences(second.output, "will not be saved"), 1u) << "said once: " << second.output;
    EXPECT_GE(second.IndexOf("level_state", "level", 5), 0) << "the saved progress was read";
    EXPECT_GE(second.IndexOf("level_state", "level", 6), 0) << "and play went on";
    EXPECT_EQ(SavedLevel(data), 5) << "the second game wrote nothing over the first one's progress";

    // A game that does not have the folder writes nothing there at all: the folder held by this
    // test, the game started there adds no file and changes none.
    auto held = FolderWithLevel(tempDir / "held", 5);
    int lock = ::open((held / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (auto& e : std::filesystem::directory_iterator(held))
            files[e.path().filename().string()] = ReadWholeFile(e.path());
        return files;
    };
    auto before = snapshot();
    auto visitor = RunGame({"--headless", "--bot", "strap", "--levels-played", "2", "--data-dir", held.string()});
    EXPECT_EQ(visitor.exitCode, 0) << visitor.output;
    EXPECT_EQ(snapshot(), before) << visitor.output;
    EXPECT_EQ(Occurrences(visitor.output, held.string()), 1u)
        << "said once, nothing else about the folder: " << visitor.output;
    ::close(lock);

    // Killed, the first game leaves nothing held: the next one saves.
    first.Signal(SIGKILL);
    first.Wait();
    auto third = RunGame(play);
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_EQ(third.output.find("will not be saved"), std::string::npos) << third.output;
    EXPECT_EQ(SavedLevel(data), 6);
}

// A data folder that can be read but not written, as a read-only mount gives: permissions hold
// back everyone but root, so a root test runs the game as the unprivileged "nobody".
TEST_F(QuitTest, AReadOnlyDataFolderStillGivesTheSavedProgressAndPlaysOnWithoutSaving) {
    namespace fs = std::filesystem;
    constexpr uid_t NOBODY = 65534;
    auto data = FolderWithLevel(tempDir / "data", 5);
    auto out = tempDir / "out";
    fs::create_directories(out);
    fs::permissions(tempDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(out, fs::perms::all);
    fs::permissions(data / "prefs.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::string trace = (out / "trace.jsonl").string();
    GameCommand command({"--headless", "--bot", "strap", "--levels-played", "2", "--data-dir", data.string()}, trace,
                        {});
    std::string outputFile = (out / "output.txt").string();
    int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(output, 0);
    bool asNobody = ::geteuid() == 0;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::dup2(output, 1);
        ::dup2(output, 2);
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(126);
        ::execve(command.path(), command.argv(), command.envp());
        ::_exit(127);
    }
    ::close(output);
    ASSERT_GT(pid, 0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    std::string text = ReadWholeFile(outputFile);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    ASSERT_NE(WEXITSTATUS(status), 126) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(Occurrences(text, "will not be saved"), 1u) << "said once: " << text;
    EXPECT_EQ(Occurrences(text, data.string()), 1u) << "nothing else tries to write there: " << text;
    std::string lines = ReadWholeFile(trace);
    EXPECT_NE(lines.find(R"("event":"level_state","level":5)"), std::string::npos)
        << "the saved level was read: " << text;
    EXPECT_NE(lines.find(R"("event":"level_state","level":6)"), std::string::npos) << "and play went on: " << text;
    EXPECT_EQ(SavedLevel(data), 5);
    fs::permissions(data, fs::perms::owner_all);
}

// A level file piled with more bodies than any level has would stall every physics step: it is
// refused while it is read, named, and play goes on with the next level.
TEST_F(QuitTest, ALevelPiledWithBodiesIsPassedOverNamingItsScene) {
    auto assets = tempDir / "assets";
    std::filesystem::copy(std::filesystem::path(HAUL_SOURCE_DIR) / "assets", assets,
                          std::filesystem::copy_options::recursive);
    {
        std::ofstream pile(assets / "scenes" / "level05.json");
        pile << R"({"objects": [)";
        for (size_t i = 0; i <= engine::SceneLoader::MAX_BODIES; ++i)
            pile
                << (i ? "," : "")
                << R"({"name": "B", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})";
        pile << "]}";
    }
    // Bounded in frames: with the pile loaded, each one would take a large part of a second.
    auto run = RunGame({"--headless", "--level", "5", "--frames", "120", "--data-dir", (tempDir / "data").string()},
                       (tempDir / "trace.jsonl").string(), {"HAUL_ASSETS=" + assets.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("level05.json: object 'B': more than "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Level 5 (scene 5) could not be loaded; going on to level 6"), std::string::npos)
        << run.output;
    int ready = run.IndexOf("level_state", "state", "Ready");
    ASSERT_GE(ready, 0) << run.output;
    EXPECT_EQ(run.trace[ready]["level"], 6);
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
        {"every level",
         [](auto& a) {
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
        EXPECT_NE(run.output.find(c.message), std::string::npos)
            << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
    }
}

}  // namespace
