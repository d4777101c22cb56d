// Remote configuration over real HTTP: a small server on 127.0.0.1 started by the test, the game
// run headless against it, twice with one data folder.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "support/LiveGame.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the Python
// server inherits this test's environment.
extern char** environ;

namespace {

// Only an upper bound: RunUntil stops a run as soon as its condition holds.
constexpr double kRunTimeout = 90;  // wall seconds a run may take to show what a test waits for

// The Python server of tests/data/services, stopped by its process id.
class ConfigServer {
public:
    // Starts the script with a mode and a file to write its port into, then polls that file up to
    // 400 times, 50 ms apart, about 20 s. A server that never reports leaves port at 0, which is
    // why the tests assert port > 0 before using Url(). The mode is part of the file name, so
    // servers of different modes sharing one folder never read each other's port.
    ConfigServer(const std::string& mode, const std::filesystem::path& dir) {
        std::string portFile = (dir / ("port-" + mode)).string();
        std::string script = std::string(HAUL_TEST_DATA) + "/services/config_server.py";
        std::vector<std::string> args = {"python3", script, mode, portFile};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must stay unchanged until the spawn;
        // the array has to end with a null pointer.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        for (int i = 0; i < 400 && pid > 0 && port == 0; ++i) {
            std::ifstream in(portFile);
            // A file that is absent or still empty fails the read and leaves port at 0, so the
            // loop opens it afresh on the next pass.
            if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ConfigServer() {
        // The guard matters: with pid at -1, kill would signal every process the user may reach.
        // The waitpid after it reaps the child, so no zombie stays behind.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config.json"; }
    int port = 0;

private:
    pid_t pid = -1;
};

bool IsLog(const nlohmann::json& line, const std::string& fragment) {
    return line.value("event", "") == "log" && line.value("text", "").find(fragment) != std::string::npos;
}

// Runs the game until `enough` holds for its trace (or the time is up), then stops it.
GameRun RunUntil(const std::vector<std::string>& args, const std::filesystem::path& dir, const std::string& name,
                 const std::function<bool(const std::vector<nlohmann::json>&)>& enough) {
    LiveGame game(args, (dir / (name + ".jsonl")).string(), (dir / (name + ".txt")).string());
    // The condition is asked again on each pass and searches from the first line, so it must keep
    // no state between calls. The loop also ends when the game exits or the time runs out, without
    // telling the caller which, so the tests check the returned trace once more.
    while (game.Started() && game.Running() && game.Elapsed() < kRunTimeout && !enough(game.Trace()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    game.Terminate();
    return game.Wait(10);
}

// The long --seconds value keeps the game from ending by itself before RunUntil has seen enough.
std::vector<std::string> Args(const std::string& source, const std::filesystem::path& data) {
    return {"--headless", "--bot", "strap", "--seconds", "3000", "--data-dir", data.string(), "--remote-config", source};
}

// Gives the first match, or -1 when there is none; callers check for that before using the result
// as an index.
int Index(const std::vector<nlohmann::json>& trace, const std::function<bool(const nlohmann::json&)>& match) {
    for (size_t i = 0; i < trace.size(); ++i)
        if (match(trace[i])) return static_cast<int>(i);
    return -1;
}

bool IsInterval(const nlohmann::json& l) { return l.value("event", "") == "ad_interval"; }
bool IsRemoteValue(const nlohmann::json& l) { return l.value("event", "") == "remote_config"; }

class RemoteConfigTest : public EngineTest {};

// The server's value is expected to show one launch late: the first run reports 25 while it
// fetches and activates, and the second, on the same data folder, reports 40.
TEST_F(RemoteConfigTest, FetchedValueIsActivatedForTheNextLaunchAndPacesTheInterstitials) {
    ConfigServer server("ok", tempDir);
    ASSERT_GT(server.port, 0) << "the test server did not start";
    auto data = tempDir / "data";

    // First launch: the active value is still the default; the fetched one is activated and saved.
    auto first = RunUntil(Args(server.Url(), data), tempDir, "first", [](const auto& trace) {
        return Index(trace, [](auto& l) { return IsLog(l, "fetched value(s) activated"); }) >= 0 &&
               Index(trace, IsRemoteValue) >= 0;
    });
    int loaded = Index(first.trace, [](auto& l) { return IsLog(l, "Remote data loaded and ready (last fetch time "); });
    ASSERT_GE(loaded, 0) << first.output;
    int value = Index(first.trace, IsRemoteValue);
    ASSERT_GE(value, 0) << first.output;
    EXPECT_EQ(first.trace[value]["key"], "TimeToShowAds");
    EXPECT_EQ(first.trace[value]["value"], 25);
    EXPECT_LT(Index(first.trace, [](auto& l) { return IsLog(l, "Fetch completed successfully!"); }), loaded);

    // Second launch, same data folder: 40 reaches the game manager and the level flow paces with it.
    auto second = RunUntil(Args(server.Url(), data), tempDir, "second", [](const auto& trace) {
        // An interval traced before the value arrived still shows the default, so the run goes on
        // until one follows it.
        int v = Index(trace, IsRemoteValue);
        if (v < 0) return false;
        for (size_t i = v; i < trace.size(); ++i)
            if (IsInterval(trace[i])) return true;
        return false;
    });
    int second40 = Index(second.trace, IsRemoteValue);
    ASSERT_GE(second40, 0) << second.output;
    EXPECT_EQ(second.trace[second40]["value"], 40);
    int checks = 0;
    for (size_t i = 0; i < second.trace.size(); ++i) {
        if (!IsInterval(second.trace[i])) continue;
        // The value's position splits the trace. With it at index 12, an interval at index 9 must
        // be 25 and one at index 15 must be 40; only the latter counts as a check.
        EXPECT_EQ(second.trace[i]["interval"], static_cast<int>(i) > second40 ? 40.0 : 25.0) << second.trace[i].dump();
        checks += static_cast<int>(i) > second40;
    }
    EXPECT_GE(checks, 1) << second.output;
}

// Each mode gets its own server and data folder, so no value saved in one case can reach the next.
TEST_F(RemoteConfigTest, UnusableServerLeavesTheDefaultWithAWarningAndTheGamePlaysOn) {
    struct Case {
        const char* mode;
        const char* warning;
    } cases[] = {
        {"garbage", "is not usable: the reply is not JSON"},
        {"500", "could not be read: the server answered HTTP 500"},
        {"silent", "could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ConfigServer server(c.mode, tempDir);
        ASSERT_GT(server.port, 0) << "the test server did not start";
        auto run = RunUntil(Args(server.Url(), tempDir / (std::string("data-") + c.mode)), tempDir, c.mode, [](const auto& trace) {
            int failed = Index(trace, [](auto& l) { return IsLog(l, "Fetch encountered an error."); });
            if (failed < 0) return false;
            // Only an interval after the failure shows that the level flow went on despite it, so
            // the run is not stopped earlier.
            for (size_t i = failed; i < trace.size(); ++i)
                if (IsInterval(trace[i])) return true;
            return false;
        });
        int warning = Index(run.trace, [&](auto& l) { return IsLog(l, c.warning) && l["level"] == "warning"; });
        EXPECT_GE(warning, 0) << run.output;
        int failed = Index(run.trace, [](auto& l) { return IsLog(l, "Fetch encountered an error."); });
        ASSERT_GE(failed, 0) << run.output;
        EXPECT_GE(Index(run.trace, [](auto& l) { return IsLog(l, "Fetch failed for unknown reason"); }), failed);
        // Here -1 is the wanted result: no remote_config event at all.
        EXPECT_EQ(Index(run.trace, IsRemoteValue), -1) << "nothing of a failed fetch reaches the game";
        int played = 0;
        for (auto& line : run.trace)
            if (IsInterval(line)) {
                EXPECT_EQ(line["interval"], 25.0);
                ++played;
            }
        EXPECT_GE(played, 1) << "the game plays on: " << run.output;
    }
}

}  // namespace
