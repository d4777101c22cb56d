/*
 * Starts the game with chosen command lines through RunGame and judges each run by its exit code,
 * its output and the files it leaves behind. A command line the game accepts must end in exit code
 * 0, a refused one in 2 with a message that says why. The refusals sit in tables that pair
 * arguments with a piece of the expected message, and a loop runs each row as a separate game.
 * Runs meant to get past the switches are headless, bounded by frames, seconds or levels, and keep
 * their data below tempDir.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

class CommandLineTest : public EngineTest {};

TEST_F(CommandLineTest, HelpAndVersionExitZero) {
    auto help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--levels-played"), std::string::npos);
    auto version = RunGame({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test: text before the name gives npos, not 0.
    EXPECT_EQ(version.output.rfind("haulstrap ", 0), 0u) << version.output;
}

TEST_F(CommandLineTest, BadSwitchesAndValuesExitTwoWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        // A fragment looked for anywhere in the output, so the wording around it can change
        // without breaking the row.
        const char* message;
    } cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"--level", "0"}, "--level: '0' is not a level number"},
        {{"--level", "x"}, "--level: 'x' is not a level number"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "-1"}, "not a positive number of seconds"},
        {{"--frames", "1.5"}, "not a positive number of frames"},
        {{"--bot", "fast"}, "not a bot mode"},
        {{"--online", "yes"}, "not 0 or 1"},
        {{"--ads-fill", "2"}, "not a fill rate"},
        {{"--quality", "ultra"}, "not a quality (low, medium or high)"},
        {{"--screenshot-at", "1"}, "--screenshot-at needs --screenshot"},
    };
    for (auto& c : cases) {
        // The rows run exactly as written, with no frame limit added, so a row belongs here only
        // if the switches alone make the game refuse it.
        auto run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args[0];
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST_F(CommandLineTest, ValuesTheGameCannotUseAreRefused) {
    // A folder that exists, for the rows that name a folder where a file is needed.
    std::string folder = tempDir.string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--ads-fill", "nan"}, "--ads-fill: 'nan' is not a fill rate"},
        {{"--ads-fill", "-0.1"}, "not a fill rate"},
        {{"--ads-fill", "1.0001"}, "not a fill rate"},
        {{"--drop-offset", "0.05"}, "--drop-offset: '0.05' is not an offset X,Y"},
        {{"--drop-offset", "0.05,nan"}, "is not an offset X,Y"},
        {{"--drop-offset", "2,0"}, "is not an offset X,Y"},
        {{"--script", ""}, "--script needs a file name"},
        {{"--trace", ""}, "--trace needs a file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--script", folder}, "is a folder, not a file"},
        {{"--trace", folder}, "is a folder, not a file"},
        {{"--screenshot", folder}, "is a folder, not a file"},
    };
    for (auto& c : cases) {
        // Bounded, so that a value let through ends the run instead of hanging it.
        std::vector<std::string> args = c.args;
        // These go after the switch under test, so an empty value still fills its own place: in
        // "--script", "", "--headless" the file name is the empty string, not "--headless".
        args.insert(args.end(), {"--headless", "--frames", "1", "--data-dir", (tempDir / "d").string()});
        auto run = RunGame(args);
        // Several rows share a switch, so the value is printed too; each row here therefore needs
        // at least two arguments.
        EXPECT_EQ(run.exitCode, 2) << c.args[0] << " '" << c.args[1] << "'";
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // Every rate from 0 to 1 is one, however it is written: too small for a float is still above 0.
    for (const char* rate : {"0", "1e-300", "1e-320", "0.5", "1"}) {
        // As a float 1e-300 would become 0, and 1e-320 is below the smallest normal double, where
        // a C conversion may report a range error though the result is usable.
        auto run = RunGame({"--headless", "--frames", "1", "--ads-fill", rate, "--data-dir", (tempDir / "d").string()});
        EXPECT_EQ(run.exitCode, 0) << rate << ": " << run.output;
    }
    // Beyond the largest double (about 1.8e308), so it reads as infinity or a range error; either
    // way it must be refused like any rate above 1.
    auto huge = RunGame({"--headless", "--frames", "1", "--ads-fill", "1e400", "--data-dir", (tempDir / "d").string()});
    EXPECT_EQ(huge.exitCode, 2) << huge.output;
    EXPECT_NE(huge.output.find("not a fill rate"), std::string::npos) << huge.output;
}

TEST_F(CommandLineTest, ARelativeXdgDataHomeIsIgnored) {
    auto home = tempDir / "home";
    std::filesystem::create_directories(home);
    // No --data-dir here: the folder has to come from the environment, which is what this test
    // checks.
    auto run = RunGame({"--headless", "--frames", "30"}, "", {"HOME=" + home.string(), "XDG_DATA_HOME=relative/data"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With the relative value ignored, the default of the XDG rules applies: .local/share below
    // HOME.
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/haulstrap/prefs.json"));
    EXPECT_FALSE(std::filesystem::exists("relative/data")) << "nothing is written below the working folder";
}

TEST_F(CommandLineTest, AnUnusableDataFolderLeavesTheGamePlayableWithSavingOff) {
    // Two links that point at each other: a path through either never resolves, so the data folder
    // can be neither opened nor created, whatever rights the user running the test has.
    std::filesystem::create_symlink("b", tempDir / "a");
    std::filesystem::create_symlink("a", tempDir / "b");
    auto run = RunGame({"--headless", "--bot", "strap", "--levels-played", "2", "--data-dir", (tempDir / "a" / "data").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    size_t said = run.output.find("will not be saved");
    ASSERT_NE(said, std::string::npos) << run.output;
    // Starting one past the first hit skips it, so anything found is a second message.
    EXPECT_EQ(run.output.find("will not be saved", said + 1), std::string::npos) << "said once: " << run.output;
}

// An output file inside the data folder, however it is reached, would write over the saved
// progress (or beside it) before the game has read it: refused before anything is opened.
TEST_F(CommandLineTest, OutputSwitchesNamingAFileOfTheDataFolderAreRefused) {
    namespace fs = std::filesystem;
    auto data = tempDir / "data";
    fs::create_directories(data / "sub");
    const std::string saved = R"({"GameData":"{\"Level\":5}"})";
    std::ofstream(data / "prefs.json") << saved;
    fs::create_directory_symlink(data, tempDir / "data-link");
    fs::create_symlink(data / "prefs.json", tempDir / "prefs-link");
    // The target does not exist: opening this link for writing would create not-yet inside the
    // data folder, which the loop checks for.
    fs::create_symlink(data / "not-yet", tempDir / "dangling-link");
    fs::create_symlink("prefs-link", tempDir / "link-to-link");
    // A hard link is no link to follow: its path lies outside the data folder, and only comparing
    // file identity shows that it is prefs.json.
    fs::create_hard_link(data / "prefs.json", tempDir / "prefs-second-name");
    auto in = [&](const fs::path& p) { return p.string(); };
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"--trace", in(data / "prefs.json")}},
        {{"--trace", in(data / "trace.jsonl")}},
        {{"--trace", in(data / "sub" / "trace.jsonl")}},
        {{"--trace", in(data / "sub" / ".." / "prefs.json")}},
        {{"--trace", in(tempDir / "data-link" / "prefs.json")}},
        {{"--trace", in(tempDir / "prefs-link")}},
        {{"--trace", in(tempDir / "dangling-link")}},
        {{"--trace", in(tempDir / "link-to-link")}},
        {{"--trace", in(tempDir / "prefs-second-name")}},
        {{"--screenshot", in(data / "prefs.json")}},
        {{"--screenshot", in(tempDir / "data-link" / "shot.png")}},
        // The data folder named through the link, the file through the real path.
        {{"--trace", in(data / "prefs.json"), "--data-dir", in(tempDir / "data-link")}},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args[1]);
        // A row that brings its own --data-dir keeps it; the others get the real path.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            args.insert(args.end(), {"--data-dir", data.string()});
        args.insert(args.end(), {"--headless", "--frames", "1"});
        auto run = RunGame(args);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        // The message must quote the path as it was typed, not the place it resolves to.
        EXPECT_NE(run.output.find(c.args[0] + ": '" + c.args[1] + "' is inside the data folder"), std::string::npos)
            << run.output;
        std::stringstream now;
        // If prefs.json were gone, nothing would be copied and the comparison with the saved text
        // would fail as well.
        now << std::ifstream(data / "prefs.json").rdbuf();
        EXPECT_EQ(now.str(), saved) << "the saved progress is untouched";
        EXPECT_FALSE(fs::exists(data / "trace.jsonl"));
        EXPECT_FALSE(fs::exists(data / "not-yet"));
    }
    // Beside the data folder is fine, also through a name that starts the same.
    auto run = RunGame({"--headless", "--frames", "1", "--data-dir", data.string(), "--trace",
                        (tempDir / "data-trace.jsonl").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(CommandLineTest, HeadlessRunBootsSceneZeroAndWritesATrace) {
    std::string trace = (tempDir / "t.jsonl").string();
    auto run = RunGame({"--headless", "--seconds", "1", "--data-dir", (tempDir / "data").string()}, trace);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Must stop the test here: on an empty trace the loop below would check nothing and back()
    // would be undefined.
    ASSERT_FALSE(run.trace.empty());
    EXPECT_GE(run.IndexOf("scene_loaded", "scene", 0), 0) << run.output;
    for (auto& line : run.trace) {
        EXPECT_TRUE(line.contains("t") && line.contains("wall") && line.contains("frame") && line.contains("event")) << line.dump();
    }
    // The last line's game time may not pass the one second asked for; 1e-6 leaves room for
    // rounding.
    EXPECT_LE(run.trace.back()["t"].get<double>(), 1.0 + 1e-6);
}

}  // namespace
