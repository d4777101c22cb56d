// Every level played through the whole game, headless: the level's own solution wins it, pressing
// start without strapping loses it, and every decoy plan the level file lists loses it too.
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data/Assets.h"
#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

constexpr int LEVEL_COUNT = 10;

struct Play {
    int level = 0;
    std::string what;  // "strap", "idle" or "decoy N"
    GameRun run;
};

std::string States(const GameRun& run) {
    std::string s;
    for (auto& e : run.Events("level_state")) s += std::to_string(e.value("level", 0)) + ":" + e.value("state", "") + " ";
    return s;
}

std::vector<std::string> ErrorLogs(const GameRun& run) {
    std::vector<std::string> out;
    for (auto& e : run.Events("log", "level", "error")) out.push_back(e.value("text", ""));
    return out;
}

class LevelsTest : public EngineTest {
protected:
    // A script that drags each clip of `plan` to its buckle and then presses start.
    std::string WriteDecoyScript(int level, size_t index, const nlohmann::json& plan) {
        std::string text;
        double t = 1.2;
        for (auto& step : plan) {
            text += nlohmann::json{{"t", t}, {"drag", step["clip"]}, {"to", step["buckle"]}, {"over", 0.5}}.dump() + "\n";
            t += 1.0;
        }
        text += nlohmann::json{{"t", t + 0.3}, {"press", "startButton"}}.dump() + "\n";
        return WriteFile("decoy" + std::to_string(level) + "_" + std::to_string(index) + ".jsonl", text);
    }

    std::future<Play> Launch(int level, std::string what, std::vector<std::string> extra) {
        std::string name = "l" + std::to_string(level) + "_" + std::to_string(launched++);
        std::string dataDir = (tempDir / (name + "_data")).string();
        std::string trace = (tempDir / (name + ".jsonl")).string();
        std::vector<std::string> args = {"--headless", "--data-dir", dataDir, "--level", std::to_string(level),
                                         "--levels-played", "1", "--seconds", "40"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::async(std::launch::async, [=] { return Play{level, what, RunGame(args, trace)}; });
    }

    int launched = 0;
};

TEST_F(LevelsTest, TheSolutionWinsAndIdleAndDecoyPlansLoseEveryLevel) {
    UseRealAssets();
    std::vector<std::future<Play>> plays;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        char file[32];
        std::snprintf(file, sizeof file, "scenes/level%02d.json", level);
        auto text = engine::Assets::ReadText(file);
        ASSERT_TRUE(text) << file;
        auto scene = nlohmann::json::parse(*text);
        ASSERT_TRUE(scene.contains("solution") && !scene["solution"].empty()) << file << " carries no solution";

        plays.push_back(Launch(level, "strap", {"--bot", "strap"}));
        plays.push_back(Launch(level, "idle", {"--bot", "idle"}));
        if (scene.contains("decoys"))
            for (size_t i = 0; i < scene["decoys"].size(); ++i)
                plays.push_back(Launch(level, "decoy " + std::to_string(i + 1),
                                       {"--script", WriteDecoyScript(level, i, scene["decoys"][i])}));
    }

    for (auto& f : plays) {
        Play p = f.get();
        const GameRun& run = p.run;
        SCOPED_TRACE("level " + std::to_string(p.level) + ", " + p.what + ": " + States(run));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ErrorLogs(run), std::vector<std::string>{}) << "the level must load and play without errors";
        EXPECT_GE(run.IndexOf("scene_loaded", "scene", p.level), 0) << "level " << p.level << " is its own scene";

        int won = run.IndexOf("level_state", "state", "Won");
        int lost = run.IndexOf("level_state", "state", "Lost");
        if (p.what == "strap") {
            ASSERT_GE(won, 0);
            EXPECT_EQ(run.trace[static_cast<size_t>(won)]["level"], p.level);
            EXPECT_EQ(lost, -1);
            EXPECT_TRUE(run.Events("sound", "name", "Break").empty()) << "no cargo may touch the ground";
            int buckled = 0;
            for (auto& e : run.Events("sound", "name", "BuckleUp")) buckled += e.value("action", "") == "play";
            EXPECT_GT(buckled, 0) << "the bot fastens the straps through the pointer";
        } else {
            ASSERT_GE(lost, 0) << "loose cargo must fall off";
            EXPECT_EQ(run.trace[static_cast<size_t>(lost)]["level"], p.level);
            EXPECT_EQ(won, -1);
            int breakAt = run.IndexOf("sound", "name", "Break");
            ASSERT_GE(breakAt, 0) << "cargo reaches the ground";
            EXPECT_LT(breakAt, lost);
        }
    }
}

}  // namespace
