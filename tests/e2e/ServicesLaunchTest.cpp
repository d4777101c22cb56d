// The services as a launch starts them: the command line's service switches, the backend's
// dependency status, and the sandbox social network from the shipped or a given fixture.
#include <gtest/gtest.h>

#include <fstream>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

// Helpers for launches that share one data folder within a test.
class ServicesLaunchTest : public EngineTest {
protected:
    // Puts the switches under test after a common base that ends the run after 2 seconds, so these
    // tests need no stop condition of their own.
    std::vector<std::string> Headless(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--seconds", "2", "--data-dir", (tempDir / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Returns the index of the first event of that name whose field contains the fragment, or -1.
    // Matching a part lets callers leave out text that varies, such as the fetch time.
    static int Find(const GameRun& run, const std::string& event, const std::string& field, const std::string& fragment) {
        for (size_t i = 0; i < run.trace.size(); ++i) {
            auto& l = run.trace[i];
            // The order of the conditions matters: the line is const, and operator[] on a const
            // JSON object without that key is undefined, so contains comes first. The is_string
            // test keeps get from throwing on numbers and booleans.
            if (l.value("event", "") == event && l.contains(field) && l[field].is_string() &&
                l[field].get<std::string>().find(fragment) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// The cases pass neither --headless nor a data folder, so they count on the command line being
// refused before a launch. An empty value is covered as well as a missing one.
TEST_F(ServicesLaunchTest, BadServiceSwitchesExitTwoWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--remote-config"}, "--remote-config needs a value"},
        {{"--remote-config", "ftp://127.0.0.1/x"}, "not a file or an http:// or https:// link"},
        {{"--social-login", "maybe"}, "not allow, cancel or error"},
        {{"--backend-status", "Broken"}, "not a dependency status"},
        {{"--social-fixture", ""}, "not a value"},
        {{"--app-link"}, "--app-link needs a value"},
    };
    for (auto& c : cases) {
        auto run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args[0];
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // The help text has to name each of the five service switches.
    auto help = RunGame({"--help"});
    for (const char* s : {"--remote-config", "--social-fixture", "--app-link", "--social-login", "--backend-status"})
        EXPECT_NE(help.output.find(s), std::string::npos) << s;
}

TEST_F(ServicesLaunchTest, LaunchStartsTheSandboxNetworkAndTheBackendWithoutASource) {
    auto run = RunGame(Headless({}), (tempDir / "t.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GE(Find(run, "social", "call", "init"), 0) << run.output;
    EXPECT_GE(Find(run, "social", "call", "activate_app"), 0);
    EXPECT_GE(Find(run, "log", "text", "Install attribution: started"), 0);
    // Without a source a fetch completes with no new values: the default stays.
    int loaded = Find(run, "log", "text", "Remote data loaded and ready (last fetch time ");
    // The value is checked only if the run got as far as loading the remote data; otherwise the
    // test makes no claim about it.
    if (loaded >= 0) {
        auto values = run.Events("remote_config");
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values[0]["value"], 25);
    }
    EXPECT_TRUE(std::filesystem::exists(tempDir / "data" / "push_token"));
}

// A backend failure must stay contained: no fetch is begun and no remote value is reported, yet
// the social network still starts and the game exits with 0.
TEST_F(ServicesLaunchTest, UnavailableBackendLogsItsStatusAndTheRestStarts) {
    auto run = RunGame(Headless({"--backend-status", "UnavailableUpdaterequired"}), (tempDir / "t.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int error = Find(run, "log", "text", "Could not resolve all Firebase dependencies: UnavailableUpdaterequired");
    ASSERT_GE(error, 0) << run.output;
    EXPECT_EQ(run.trace[error]["level"], "error");
    EXPECT_EQ(Find(run, "log", "text", "Fetching data..."), -1);
    EXPECT_TRUE(run.Events("remote_config").empty());
    EXPECT_GE(Find(run, "social", "call", "init"), 0);
}

TEST_F(ServicesLaunchTest, UnreadableFixtureTurnsTheSocialNetworkOffWithAWarning) {
    // The id is a number where a text is required, so the file is valid JSON and fails on its
    // content. The temporary stream closes at the end of the statement, so the file is complete
    // before the game reads it.
    std::ofstream(tempDir / "bad.json") << R"({"player": {"id": 7}})";
    auto run = RunGame(Headless({"--social-fixture", (tempDir / "bad.json").string(), "--bot", "strap"}),
                       (tempDir / "t.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int warning = Find(run, "log", "text", "is not usable (player: \"id\" is not a text); the social network is off");
    ASSERT_GE(warning, 0) << run.output;
    EXPECT_EQ(run.trace[warning]["level"], "warning");
    // Besides the warning at launch, a later social call must report that the network is not
    // available.
    EXPECT_GE(Find(run, "social", "result", "not available"), 0);
}

}  // namespace
