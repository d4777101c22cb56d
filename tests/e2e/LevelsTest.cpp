// Every level played through the whole game, headless: the level's own solution wins it, pressing
// start without strapping loses it, and every decoy plan the level file lists loses it too.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <semaphore>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data/Assets.h"
#include "game/core/GameController.h"
#include "game/core/SceneNumbers.h"
#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

struct Play {
    int level = 0;
    std::string what;  // "strap", "idle" or "decoy N"
    GameRun run;
    bool everyStrapFastened = false;
};

std::string States(const GameRun& run) {
    std::string s;
    for (auto& e : run.Events("level_state")) s += std::to_string(e.value("level", 0)) + ":" + e.value("state", "") + " ";
    return s;
}

// The cores this process may run on (as nproc counts them), at least two.
std::ptrdiff_t UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(2, CPU_COUNT(&cores)) : 2;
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

    // A headless run (fixed frame time), or with `window` a real window (offscreen through SDL)
    // running in real time; `fps` is the frame rate (headless: the frame time is 1/fps).
    std::future<Play> Launch(int level, std::string what, std::vector<std::string> extra, bool window = false,
                             int fps = 60, bool everyStrapFastened = false) {
        std::string name = "l" + std::to_string(level) + "_" + std::to_string(launched++);
        std::string dataDir = (tempDir / (name + "_data")).string();
        std::string trace = (tempDir / (name + ".jsonl")).string();
        std::vector<std::string> args = {"--data-dir", dataDir, "--level", std::to_string(level), "--levels-played", "1",
                                         "--seconds", "60", "--fps", std::to_string(fps)};
        if (!window) args.push_back("--headless");
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env;
        // Software GL draws each window on one core, so that many windows can run side by side.
        if (window) env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1"};
        return std::async(std::launch::async, [=] {
            // A table asks for every plan at once; as many games run as there are cores, so that
            // the sanitizer build (several hundred megabytes a game) stays within memory.
            GameSlots().acquire();
            struct Release {
                ~Release() { GameSlots().release(); }
            } release;
            return Play{level, what, RunGame(args, trace, env), everyStrapFastened};
        });
    }
    static std::counting_semaphore<>& GameSlots() {
        static std::counting_semaphore<> slots(UsableCores());
        return slots;
    }

    // Every plan of every level: the bot's solution, idle, and each decoy the level lists.
    struct Plan {
        int level;
        std::string what;
        std::vector<std::string> args;
        bool everyStrapFastened = false;  // the plan puts every strap of the level in a buckle
    };
    std::vector<Plan> AllPlans() {
        std::vector<Plan> plans;
        // The build list is the splash scene, the level scenes in order, the main scene: each level
        // file is played once, as the level of the first scene that uses it.
        auto build = engine::Assets::ReadText("scenes/build.json");
        EXPECT_TRUE(build);
        if (!build) return plans;
        auto scenes = nlohmann::json::parse(*build)["scenes"];
        std::vector<std::string> seen;
        for (int level = 1; level + 1 < static_cast<int>(scenes.size()); ++level) {
            std::string file = "scenes/" + scenes[static_cast<size_t>(level)].get<std::string>();
            if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
            seen.push_back(file);
            auto text = engine::Assets::ReadText(file);
            EXPECT_TRUE(text) << file;
            if (!text) continue;
            auto scene = nlohmann::json::parse(*text);
            EXPECT_TRUE(scene.contains("solution") && !scene["solution"].empty()) << file << " carries no solution";
            plans.push_back({level, "strap", {"--bot", "strap"}});
            plans.push_back({level, "idle", {"--bot", "idle"}});
            const auto straps =
                scene["objects"][0].value("/overrides/Straps/children"_json_pointer, nlohmann::json::array()).size();
            if (scene.contains("decoys"))
                for (size_t i = 0; i < scene["decoys"].size(); ++i)
                    plans.push_back({level,
                                     "decoy " + std::to_string(i + 1),
                                     {"--script", WriteDecoyScript(level, i, scene["decoys"][i])},
                                     straps > 0 && scene["decoys"][i].size() == straps});
        }
        return plans;
    }
    static std::string Outcome(const GameRun& run) {
        if (run.IndexOf("level_state", "state", "Won") >= 0) return "Won";
        if (run.IndexOf("level_state", "state", "Lost") >= 0) return "Lost";
        return "none";
    }

    int launched = 0;
};

TEST_F(LevelsTest, TheSolutionWinsAndIdleAndDecoyPlansLoseEveryLevel) {
    UseRealAssets();
    std::vector<std::future<Play>> plays;
    for (const Plan& plan : AllPlans())
        plays.push_back(Launch(plan.level, plan.what, plan.args, false, 60, plan.everyStrapFastened));

    bool sawEveryStrapFastened = false;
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
            // Why, for the trace and the fail card: the item that touched the road first.
            auto downs = run.Events("cargo_down");
            auto causes = run.Events("loss_cause");
            ASSERT_EQ(causes.size(), 1u) << "one loss, one cause";
            ASSERT_FALSE(downs.empty());
            const auto& cause = causes.front();
            EXPECT_EQ(cause["item"], downs.front()["item"]);
            EXPECT_TRUE(cause["phase"] == "speed-up" || cause["phase"] == "cruise" || cause["phase"] == "braking")
                << cause;
            EXPECT_TRUE(cause["held"].is_boolean()) << cause;
            EXPECT_TRUE(cause["gap"].is_null() || cause["gap"].is_number()) << cause;
            if (p.what == "idle") {
                EXPECT_TRUE(cause["gap"].is_null()) << "nothing is buckled: no strap runs over anything";
            }
            const std::string card = cause.value("card", "");
            EXPECT_FALSE(card.empty());
            if (p.everyStrapFastened) {
                sawEveryStrapFastened = true;
                EXPECT_EQ(card.find("Buckle a strap"), std::string::npos) << "every strap is in a buckle: " << card;
            }
        }
    }
    EXPECT_TRUE(sawEveryStrapFastened) << "some decoy fastens every strap";
}

// On an open-front vehicle a stop bar holds the load through the start and only straps hold it at
// braking: every decoy of such a level survives the start and the cruise, and its first item
// lands while the vehicle brakes, in time to lose.
TEST_F(LevelsTest, OpenFrontLevelsAreLostWhileBraking) {
    UseRealAssets();
    std::vector<std::future<Play>> plays;
    for (const Plan& plan : AllPlans()) {
        char file[32];
        std::snprintf(file, sizeof file, "scenes/level%02d.json", plan.level);
        auto text = engine::Assets::ReadText(file);
        if (!text) continue;
        auto car = nlohmann::json::parse(*text)["objects"][0];
        bool openFront = car.value("/overrides//components/CarController/holdStrappedAtBraking"_json_pointer, false);
        if (openFront && plan.what.rfind("decoy", 0) == 0) plays.push_back(Launch(plan.level, plan.what, plan.args));
    }
    ASSERT_FALSE(plays.empty()) << "no level has an open front";
    const double brakingFrom = 2.0 + 3.5;  // speed-up, then cruise
    for (auto& f : plays) {
        Play p = f.get();
        SCOPED_TRACE("level " + std::to_string(p.level) + ", " + p.what + ": " + States(p.run));
        int driving = p.run.IndexOf("level_state", "state", "Driving");
        int down = -1;
        for (size_t i = 0; i < p.run.trace.size() && down < 0; ++i)
            if (p.run.trace[i].value("event", "") == "cargo_down") down = static_cast<int>(i);
        ASSERT_GE(driving, 0);
        ASSERT_GT(down, driving) << "an item must land";
        double at = p.run.trace[static_cast<size_t>(down)]["t"].get<double>() -
                    p.run.trace[static_cast<size_t>(driving)]["t"].get<double>();
        EXPECT_GT(at, brakingFrom) << "lost before the braking";
        EXPECT_LT(at, GameController::DRIVE_SECONDS) << "landed after the time was up";
        EXPECT_GE(p.run.IndexOf("level_state", "state", "Lost"), 0);
        EXPECT_EQ(p.run.IndexOf("level_state", "state", "Won"), -1);
        EXPECT_GE(p.run.IndexOf("loss_cause", "phase", "braking"), 0) << "the loss is put down to the braking";
    }
}

// The outcome may not depend on the frame rate or on how long a frame takes.
class FrameRateTest : public LevelsTest {
protected:
    struct Mode {
        bool window;
        int fps;
        const char* name;
    };
    // Windows play in real time (about twelve seconds a plan), so a window table plays every plan of
    // the first levels — the flatbed with every kind of rope path the later levels reuse — and the
    // solution and first decoy of every later level (each vehicle kind and cargo shape).
    // `tools/check_levels.py --window` plays every plan of every level.
    static constexpr int EVERY_PLAN_IN_A_WINDOW_UP_TO = 13;
    std::vector<Plan> WindowPlans() {
        std::vector<Plan> plans;
        for (Plan& plan : AllPlans())
            if (plan.level <= EVERY_PLAN_IN_A_WINDOW_UP_TO || plan.what == "strap" || plan.what == "decoy 1")
                plans.push_back(std::move(plan));
        return plans;
    }
    // `part` of `parts`: only every parts-th plan from the part-th on (a table split into tests that
    // run side by side); all of them when parts is 1.
    void ExpectTheSameOutcomes(const std::vector<Mode>& modes, int part = 0, int parts = 1) {
        UseRealAssets();
        const bool anyWindow = std::any_of(modes.begin(), modes.end(), [](const Mode& m) { return m.window; });
        std::vector<Plan> plans;
        {
            auto all = anyWindow ? WindowPlans() : AllPlans();
            ASSERT_FALSE(all.empty());
            for (size_t i = static_cast<size_t>(part); i < all.size(); i += static_cast<size_t>(parts)) plans.push_back(all[i]);
        }
        for (const Mode& mode : modes) {
            // Windows run in real time, a few at once however busy the machine is; a window held to
            // 10 frames a second mostly waits, so more of those run together.
            const size_t batch = !mode.window ? plans.size() : mode.fps <= 10 ? 8 : 4;
            for (size_t from = 0; from < plans.size(); from += batch) {
                std::vector<std::future<Play>> plays;
                for (size_t i = from; i < std::min(plans.size(), from + batch); ++i)
                    plays.push_back(Launch(plans[i].level, plans[i].what, plans[i].args, mode.window, mode.fps));
                for (auto& f : plays) {
                    Play p = f.get();
                    SCOPED_TRACE(std::string(mode.name) + ", level " + std::to_string(p.level) + ", " + p.what + ": " + States(p.run));
                    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
                    EXPECT_EQ(Outcome(p.run), p.what == "strap" ? "Won" : "Lost");
                }
            }
        }
    }
};

// Every plan ends as it does at 60 frames a second when frames are 1/10 or 1/30 s long.
TEST_F(FrameRateTest, EveryPlanEndsTheSameAtAnyHeadlessFrameRate) {
    ExpectTheSameOutcomes({{false, 10, "headless 10 fps"}, {false, 30, "headless 30 fps"}});
}

// In a real window frames vary in length and run in real time (a few windows at once, however busy
// the machine is): every plan still ends as it does headless, at 60 frames a second and held to 10.
// The window tables come in WINDOW_PARTS parts, each its own test, which CTest runs side by side.
constexpr int WINDOW_PARTS = 26;
class FrameRateWindowTest : public FrameRateTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrameRateWindowTest, EveryPlanEndsTheSameInAWindowAt60FramesASecond) {
    ExpectTheSameOutcomes({{true, 60, "window 60 fps"}}, GetParam(), WINDOW_PARTS);
}

TEST_P(FrameRateWindowTest, EveryPlanEndsTheSameInAWindowAt10FramesASecond) {
    ExpectTheSameOutcomes({{true, 10, "window 10 fps"}}, GetParam(), WINDOW_PARTS);
}

INSTANTIATE_TEST_SUITE_P(Parts, FrameRateWindowTest, ::testing::Range(0, WINDOW_PARTS));

// A long session: the level played after hundreds of others ends as it does when played first.
TEST_F(LevelsTest, ThreeHundredLevelsInOneRunAreAllWon) {
    UseRealAssets();
    std::string trace = (tempDir / "long.jsonl").string();
    GameRun run = RunGame({"--headless", "--data-dir", (tempDir / "long_data").string(), "--bot", "strap", "--levels-played", "300"}, trace);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Events("level_state", "state", "Won").size(), 300u);
    EXPECT_TRUE(run.Events("level_state", "state", "Lost").empty()) << States(run);
}

// --drop-offset moves where the bot lets a clip go: a few centimetres off the snap point the clip
// still lands on the buckle and snaps; half a unit above it misses the buckle and goes back.
TEST_F(LevelsTest, TheBotLetsClipsGoWhereDropOffsetSays) {
    UseRealAssets();
    struct Case {
        const char* offset;
        bool snaps;
    } cases[] = {{"0.05,-0.05", true}, {"-0.05,0.05", true}, {"0,0.5", false}};
    for (const Case& c : cases) {
        Play p = Launch(1, c.offset, {"--bot", "strap", "--drop-offset", c.offset}).get();
        SCOPED_TRACE(std::string("--drop-offset ") + c.offset + ": " + States(p.run));
        ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
        EXPECT_EQ(p.run.Events("sound", "name", "BuckleUp").empty(), !c.snaps);
        EXPECT_EQ(Outcome(p.run), c.snaps ? "Won" : "Lost");
    }
}

// A new player goes through every level scene in a row, and the record they leave says where they
// go next: past the last level scene, level MAIN_SCENE (which replays scene 5). Quitting on a win
// screen keeps the level before it (the raise is saved when the player continues), so the run
// goes one level further than there are level scenes.
TEST_F(LevelsTest, EveryLevelSceneIsWonInARowFromAFreshDataFolder) {
    UseRealAssets();
    const int levels = SceneNumbers::LEVEL_SCENES + 1;
    const auto data = tempDir / "fresh_data";
    GameRun run = RunGame({"--headless", "--data-dir", data.string(), "--bot", "strap", "--levels-played", std::to_string(levels)},
                          (tempDir / "fresh.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto won = run.Events("level_state", "state", "Won");
    ASSERT_EQ(won.size(), static_cast<size_t>(levels)) << States(run);
    for (int level = 1; level <= levels; ++level) EXPECT_EQ(won[static_cast<size_t>(level - 1)]["level"], level);
    EXPECT_TRUE(run.Events("level_state", "state", "Lost").empty()) << States(run);
    EXPECT_EQ(run.Events("scene_loaded", "scene", SceneNumbers::OfLevel(levels)).size(), 2u) << "level " << levels << " replays its scene";
    const std::string summary = "Played " + std::to_string(levels) + " level(s): " + std::to_string(levels) + " won, 0 lost";
    EXPECT_NE(run.output.find(summary), std::string::npos) << "the run says how it went: " << run.output;

    std::ifstream in(data / "prefs.json");
    auto prefs = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(prefs.is_object() && prefs.contains("GameData") && prefs["GameData"].is_string());
    EXPECT_EQ(nlohmann::json::parse(prefs["GameData"].get<std::string>(), nullptr, false).value("Level", 0), levels);
}

}  // namespace
