/*
 * Checks the two text formats behind an automated run: a script of timed input actions, one JSON
 * object per line, and the solution steps kept in a level's JSON. Both readers return a value that
 * tests false on bad input and take an error string to fill. The script tests also pin the wording
 * of that error, because it has to lead the writer of a script to the faulty line or path.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "game/autoplay/InputScript.h"
#include "game/autoplay/LevelSolution.h"

namespace {

// The lines stand at times 2, 1.5 and 1, so keeping file order would put the press first; the
// expected order is drag, pointer, press. The comment line and the blank line yield no action,
// which is why the count is 3.
TEST(InputScriptTest, ReadsTheThreeKindsOfActionInTimeOrder) {
    std::string error;
    auto script = InputScript::Parse(R"(# strap and go
{"t":2,"press":"startButton"}
{"t":1.5,"pointer":"down","x":270,"y":600}

{"t":1,"drag":"Strap2/Clip","to":"Buckle2","over":0.25}
)",
                                     "s.jsonl", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->actions.size(), 3u);
    EXPECT_EQ(script->actions[0].kind, ScriptAction::DRAG);
    EXPECT_EQ(script->actions[0].target, "Strap2/Clip");
    EXPECT_EQ(script->actions[0].to, "Buckle2");
    EXPECT_FLOAT_EQ(script->actions[0].over, 0.25f);
    EXPECT_EQ(script->actions[1].kind, ScriptAction::POINTER);
    EXPECT_EQ(script->actions[1].pointer, "down");
    EXPECT_EQ(script->actions[1].at, glm::vec2(270, 600));
    EXPECT_EQ(script->actions[2].kind, ScriptAction::PRESS);
}

// Each case breaks one rule and lists a fragment of the expected reason. The coordinates 21e80 and
// -1e39 are valid JSON numbers but lie beyond the range of the float vector that holds a position,
// so they must be refused by the pixel limits.
TEST(InputScriptTest, ABadLineIsNamedWithItsNumberAndReason) {
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"{t:1}", "not a JSON object"},
        {R"({"press":"x"})", "needs \"t\""},
        {R"({"t":-1,"press":"x"})", "needs \"t\""},
        {R"({"t":1})", "exactly one of"},
        {R"({"t":1,"press":"x","drag":"y","to":"z"})", "exactly one of"},
        {R"({"t":1,"pointer":"click","x":1,"y":1})", "down, move or up"},
        {R"({"t":1,"pointer":"down","x":1})", "needs \"x\" and \"y\""},
        {R"({"t":1,"pointer":"move","x":21e80,"y":600})", "needs \"x\" and \"y\" in pixels (-100000 to 100000)"},
        {R"({"t":1,"pointer":"up","x":0,"y":-1e39})", "in pixels (-100000 to 100000)"},
        {R"({"t":1,"drag":"a"})", "needs \"to\""},
        {R"({"t":1,"drag":"a","to":"b","over":-2})", "\"over\""},
        {R"({"t":1,"press":"x","speed":3})", "unknown key \"speed\""},
    };
    for (auto& c : cases) {
        std::string error;
        std::string text = std::string("{\"t\":0,\"press\":\"ok\"}\n") + c.line + "\n";
        EXPECT_FALSE(InputScript::Parse(text, "s.jsonl", error)) << c.line;
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("s.jsonl line 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
    }
}

// A script path that is no regular file is refused at once (a FIFO would block the start for ever,
// /dev/zero would fill the memory), naming the path and what it is.
TEST(InputScriptTest, AScriptThatIsNoRegularFileIsRefusedAtOnce) {
    // The process id keeps parallel test runs apart. Clearing the directory first matters because
    // mkfifo fails if a file of that name is left from an earlier run.
    auto dir = std::filesystem::temp_directory_path() / ("haulstrap-script-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string fifo = (dir / "script.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (std::string path : {fifo, std::string("/dev/zero"), dir.string()}) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(path, error)) << path;
        EXPECT_EQ(error.rfind("'" + path + "' is ", 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(LevelSolutionTest, ReadsStepsAndRefusesMalformedOnes) {
    std::string error;
    auto s = LevelSolution::FromText(R"({"objects": [], "solution": [{"clip": "Strap1/Clip", "buckle": "Buckle1"}]})", "l.json", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->steps.size(), 1u);
    EXPECT_EQ(s->steps[0].clip, "Strap1/Clip");
    // A level without a "solution" list is refused, and so is a step whose clip is a number and
    // which names no buckle.
    EXPECT_FALSE(LevelSolution::FromText(R"({"objects": []})", "l.json", error));
    EXPECT_FALSE(LevelSolution::FromText(R"({"solution": [{"clip": 3}]})", "l.json", error));
}

}  // namespace
