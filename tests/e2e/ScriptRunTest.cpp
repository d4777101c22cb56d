/*
 * Runs the whole game headless on small input scripts and judges it by exit code, output and
 * trace. One script plays level 1 to a win, where the order of the trace lines proves that each
 * step led to the next; the other is malformed and must be refused before anything is saved.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

class ScriptRunTest : public EngineTest {};

TEST_F(ScriptRunTest, AScriptedDragAndPressWinsLevelOne) {
    std::string script = WriteFile("s.jsonl",
                                   "{\"t\":1,\"drag\":\"Strap1/Clip\",\"to\":\"Buckle1\",\"over\":0.5}\n"
                                   "{\"t\":2.5,\"press\":\"startButton\"}\n");
    std::string trace = (tempDir / "t.jsonl").string();
    auto run = RunGame({"--headless", "--level", "1", "--levels-played", "1", "--script", script, "--data-dir",
                        (tempDir / "data").string()},
                       trace);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int buckled = run.IndexOf("sound", "name", "BuckleUp");
    int pressed = run.IndexOf("button", "name", "startButton");
    int won = run.IndexOf("level_state", "state", "Won");
    // These three checks order the events and also rule out -1, so the indexing below stays within
    // the trace.
    ASSERT_GE(buckled, 0);
    ASSERT_GT(pressed, buckled);
    ASSERT_GT(won, pressed);
    // The win is due 7 s of trace time after the press, give or take 0.05 s.
    EXPECT_NEAR(run.trace[static_cast<size_t>(won)]["t"].get<double>() - run.trace[static_cast<size_t>(pressed)]["t"].get<double>(), 7.0, 0.05);
    EXPECT_TRUE(run.Events("level_state", "state", "Lost").empty());
}

TEST_F(ScriptRunTest, ABrokenScriptIsNamedAndNothingRuns) {
    // The first line is valid and only the second is not, so this also shows that a script is
    // checked whole before any of it is played.
    std::string script = WriteFile("bad.jsonl", "{\"t\":1,\"press\":\"startButton\"}\n{\"t\":2,\"tap\":1}\n");
    auto run = RunGame({"--headless", "--script", script, "--data-dir", (tempDir / "data").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.jsonl line 2"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(tempDir / "data" / "prefs.json")) << "nothing was started or saved";
}

}  // namespace
