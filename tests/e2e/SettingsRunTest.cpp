// The whole game headless: the haptics a player feels, as the desktop bridge traces them, and the
// settings panel's switches kept across a restart on the same data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "support/EngineTest.h"

namespace {

class SettingsRun : public EngineTest {
protected:
    GameRun Play(const std::vector<std::string>& args, const std::string& script = "") {
        std::vector<std::string> all = {"--headless", "--level", "1", "--seed", "1", "--data-dir", (tempDir / "data").string()};
        all.insert(all.end(), args.begin(), args.end());
        if (!script.empty()) {
            all.push_back("--script");
            all.push_back(WriteFile("script.jsonl", script));
        }
        GameRun run = RunGame(all, (tempDir / "trace.jsonl").string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run;
    }
    // The kinds of the haptic events, in order.
    static std::vector<std::string> Haptics(const GameRun& run) {
        std::vector<std::string> kinds;
        for (auto& e : run.Events("haptic")) {
            EXPECT_EQ(e["result"], true);
            kinds.push_back(e["kind"]);
        }
        return kinds;
    }
    nlohmann::json Prefs() {
        std::ifstream in(tempDir / "data" / "prefs.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(SettingsRun, EachMomentGivesItsHaptic) {
    using Kinds = std::vector<std::string>;
    // Grab, snap into the buckle, the start button, the win.
    EXPECT_EQ(Haptics(Play({"--bot", "strap", "--levels-played", "1"})),
              (Kinds{"KEYBOARD_TAP", "CONTEXT_CLICK", "VIRTUAL_KEY", "CONTEXT_CLICK"}));
    // Grab, dropped beside every buckle: sent back.
    EXPECT_EQ(Haptics(Play({"--seconds", "2.5"}, R"({"t":1.0,"drag":"Strap1/Clip","to":"Car","over":0.4})" "\n")),
              (Kinds{"KEYBOARD_TAP", "LONG_PRESS"}));
    // Nothing strapped (the idle player arms the level by picking a clip up and letting it go back):
    // the start button and the loss.
    EXPECT_EQ(Haptics(Play({"--bot", "idle", "--levels-played", "1"})),
              (Kinds{"KEYBOARD_TAP", "LONG_PRESS", "VIRTUAL_KEY", "LONG_PRESS"}));
}

TEST_F(SettingsRun, TheSwitchesAreKeptForTheNextRun) {
    GameRun first = Play({"--seconds", "3.5"}, R"({"t":1.0,"press":"settingButton"}
{"t":1.5,"press":"soundButton"}
{"t":2.0,"press":"musicButton"}
{"t":2.5,"press":"vibrationButton"}
{"t":3.0,"press":"closeButton"}
)");
    EXPECT_EQ(first.Events("button").size(), 5u) << first.output;
    EXPECT_EQ(Haptics(first), (std::vector<std::string>(3, "VIRTUAL_KEY"))) << "no tap once vibration is off";

    nlohmann::json prefs = Prefs();
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["GameData"],
              R"({"Money":0,"Level":1,"Name":"Player","LevelDifficult":1,"CurrentTheme":1,"SceneUnlockIndex":0,"Sound":0,"Vibrate":0,"HighPerformance":1})");
    EXPECT_EQ(prefs["Music"], 0);

    // The next run starts silent and still: the bot plays a whole level without one haptic.
    GameRun second = Play({"--bot", "strap", "--levels-played", "1"});
    EXPECT_EQ(second.Events("level_state", "state", "Won").size(), 1u);
    EXPECT_TRUE(Haptics(second).empty());
    EXPECT_EQ(second.Events("sound", "name", "effects").size(), 1u);
    EXPECT_EQ(second.Events("sound", "action", "mute").size(), 2u) << "effects and everything, once each";
    EXPECT_EQ(second.IndexOf("sound", "action", "mute"), second.IndexOf("sound", "name", "effects"))
        << "silenced before any sound plays";
    EXPECT_LT(second.IndexOf("sound", "name", "effects"), second.IndexOf("sound", "name", "Music"));
}

}  // namespace
