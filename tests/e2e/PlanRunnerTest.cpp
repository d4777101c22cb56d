// haulstrap --plans: many input plans of one level in one headless run, each reported on its own
// line. Whether each plan ends as in a fresh process is checked by the level checker's comparison
// (tests/tools/plans_match_fresh_runs.py); here: what the switch accepts and how it reports.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

class PlanRunnerTest : public EngineTest {
protected:
    std::vector<std::string> Args(const std::string& plans) {
        return {"--headless", "--data-dir", (tempDir / "data").string(), "--level", "1", "--levels-played", "1",
                "--seconds", "40", "--plans", plans};
    }
    // The result lines of a run, by plan.
    static std::map<int, nlohmann::json> Results(const GameRun& run) {
        std::map<int, nlohmann::json> out;
        std::istringstream in(run.output);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("{\"", 0) != 0) continue;
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.contains("plan")) out[j["plan"].get<int>()] = j;
        }
        return out;
    }
};

// Level 1 has one strap: dragging its clip onto the buckle wins, pressing start with it loose
// loses. Plans that part at once, part later, and repeat one another are each reported.
TEST_F(PlanRunnerTest, EachPlanIsReportedWithItsOutcome) {
    UseRealAssets();
    const std::string win = R"({"t":1.2,"drag":"Strap1/Clip","to":"Buckle1","over":0.9},{"t":3.4,"press":"startButton"})";
    const std::string lose = R"({"t":1.2,"drag":"Strap1/Clip","to":"Strap1/Anchor","over":0.5},{"t":2.5,"press":"startButton"})";
    const std::string lateWin = R"({"t":1.25,"drag":"Strap1/Clip","to":"Buckle1","over":0.9},{"t":3.45,"press":"startButton"})";
    std::string plans = "[" + win + "]\n# a comment line\n[" + lose + "]\n\n[" + win + "]\n[" + lateWin + "]\n";
    GameRun run = RunGame(Args(WriteFile("plans.jsonl", plans)));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto results = Results(run);
    ASSERT_EQ(results.size(), 4u) << run.output;
    const char* want[] = {"Won", "Lost", "Won", "Won"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("plan " + std::to_string(i));
        EXPECT_EQ(results[i].value("outcome", ""), want[i]) << results[i].dump();
        EXPECT_TRUE(results[i].contains("driving"));
    }
    EXPECT_TRUE(results[1].contains("down") && results[1].contains("item")) << "a loss says when and what landed";
    EXPECT_GT(results[1].value("down", 0.0), results[1].value("driving", 0.0));
    EXPECT_FALSE(results[0].contains("down"));
}

// Each plan that drove reports its longest drawn strap against its rope. Played on until the level
// ends (--whole-drives), a lost plan ends as it did when it stopped once the loss was certain, and
// its figure covers those frames and the ones after; a won plan drives the same frames either way.
TEST_F(PlanRunnerTest, TheLongestDrawnStrapCoversTheDrivePlayed) {
    UseRealAssets();
    const std::string win = R"({"t":1.2,"drag":"Strap1/Clip","to":"Buckle1","over":0.9},{"t":3.4,"press":"startButton"})";
    const std::string lose = R"({"t":1.2,"drag":"Strap1/Clip","to":"Strap1/Anchor","over":0.5},{"t":2.5,"press":"startButton"})";
    const std::string file = WriteFile("plans.jsonl", "[" + win + "]\n[" + lose + "]\n");
    GameRun shortRun = RunGame(Args(file));
    auto wholeArgs = Args(file);
    wholeArgs.push_back("--whole-drives");
    GameRun wholeRun = RunGame(wholeArgs);
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.output;
    ASSERT_EQ(wholeRun.exitCode, 0) << wholeRun.output;
    auto cut = Results(shortRun), whole = Results(wholeRun);
    ASSERT_EQ(cut.size(), 2u) << shortRun.output;
    ASSERT_EQ(whole.size(), 2u) << wholeRun.output;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("plan " + std::to_string(i) + ": " + cut[i].dump() + " / " + whole[i].dump());
        ASSERT_TRUE(cut[i].contains("stretch") && whole[i].contains("stretch"));
        // A strap is drawn about as long as its rope, never a fraction of it nor many times it.
        EXPECT_GT(cut[i].value("stretch", 0.0), 0.5);
        EXPECT_LT(whole[i].value("stretch", 9.0), 2.0);
        EXPECT_GE(whole[i].value("stretch", 0.0), cut[i].value("stretch", 0.0));
        for (const char* key : {"outcome", "driving", "down", "item"}) EXPECT_EQ(cut[i].contains(key) ? cut[i][key] : nullptr,
                                                                          whole[i].contains(key) ? whole[i][key] : nullptr)
                                                                    << key;
    }
    EXPECT_EQ(cut[0].value("stretch", 0.0), whole[0].value("stretch", -1.0)) << "a win plays its whole drive either way";
    EXPECT_EQ(whole[1].value("outcome", ""), "Lost");
    GameRun alone = RunGame({"--headless", "--data-dir", (tempDir / "data2").string(), "--whole-drives"});
    EXPECT_EQ(alone.exitCode, 2) << alone.output;
    EXPECT_NE(alone.output.find("--whole-drives goes with --plans"), std::string::npos) << alone.output;
}

TEST_F(PlanRunnerTest, BadPlansAndSwitchesExitTwoWithAMessage) {
    struct Case {
        const char* name;
        std::string plans;  // file text
        std::vector<std::string> extra;
        const char* says;
    } cases[] = {
        {"not an array", R"({"t":1,"press":"startButton"})" "\n", {}, "line 1: not a JSON array"},
        {"a bad action", "[{\"t\":1,\"press\":\"startButton\"}]\n[{\"t\":-1,\"press\":\"startButton\"}]\n", {}, "line 2"},
        {"no plan at all", "# nothing\n\n", {}, "holds no plan"},
        {"a window", "[{\"t\":1,\"press\":\"startButton\"}]\n", {"--no-headless"}, "--plans needs --headless"},
        {"with a script", "[{\"t\":1,\"press\":\"startButton\"}]\n", {"--script", "s.jsonl"}, "leave out --script"},
        {"with a trace", "[{\"t\":1,\"press\":\"startButton\"}]\n", {"--trace", "t.jsonl"}, "leave out --trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = Args(WriteFile(std::string("plans_") + c.name + ".jsonl", c.plans));
        for (const auto& e : c.extra) {
            if (e == "--no-headless") args.erase(args.begin());
            else args.push_back(e == "s.jsonl" || e == "t.jsonl" ? (tempDir / e).string() : e);
        }
        GameRun run = RunGame(args);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
