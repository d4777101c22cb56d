// Every advertising path of the game, run headless through the command line and read from the
// trace: the rewarded skip with and without fill or network, the play-time interstitial and the
// interstitial after a loss.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

// Run starts the game on level 1 and puts saved data, script and trace under tempDir with fixed
// names, so two runs within one test use the same paths. The helpers below read the trace or the
// saved file after the process has ended.
class AdsRunTest : public EngineTest {
protected:
    GameRun Run(std::vector<std::string> args, const std::string& script = "") {
        args.insert(args.end(), {"--headless", "--level", "1", "--data-dir", (tempDir / "data").string()});
        if (!script.empty()) args.insert(args.end(), {"--script", WriteFile("s.jsonl", script)});
        return RunGame(args, (tempDir / "t.jsonl").string());
    }
    // Returns the raw text, empty when the file does not exist, so a search in it simply finds
    // nothing.
    std::string SavedRecord() {
        std::ifstream in(tempDir / "data" / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<float> Delays(const GameRun& run, const char* format) {
        std::vector<float> out;
        for (auto& e : run.Events("ad_sdk", "what", "retry"))
            if (e["format"] == format) out.push_back(e["delay"]);
        return out;
    }
    // The result of the one rewarded request of the run.
    static std::string RewardResult(const GameRun& run) {
        auto asked = run.Events("ad", "call", "ShowAdsReward");
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; the empty
        // case is therefore handled by hand on the next line.
        EXPECT_EQ(asked.size(), 1u);
        return asked.empty() ? "" : asked[0]["result"].get<std::string>();
    }
    // A negative index turns into a huge size_t and at() throws, so tests check an index before
    // they ask for its time.
    static double T(const GameRun& run, int index) { return run.trace.at(static_cast<size_t>(index))["t"].get<double>(); }
};

const char* const SKIP_AT_3 = "{\"t\":3,\"press\":\"skipButton\"}\n";

TEST_F(AdsRunTest, AWatchedRewardedVideoSkipsToLevelTwoAndSavesIt) {
    // The press at 3 and five seconds of video leave about four of the twelve seconds for the
    // reward, the save and the loading of level 2.
    auto run = Run({"--ads-fill", "1", "--seconds", "12"}, SKIP_AT_3);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RewardResult(run), "ShowVideoReward");
    int displayed = run.IndexOf("ad_sdk", "what", "displayed");
    int reward = run.IndexOf("ad_sdk", "what", "reward");
    ASSERT_GE(displayed, 0);
    ASSERT_GT(reward, displayed);
    EXPECT_NEAR(T(run, reward) - T(run, displayed), 5.0, 0.1) << "the reward comes when the video has played";
    // Both searches start at the reward, so a save or scene load from the start of the game does
    // not count.
    int saved = run.IndexOf("save", "key", "GameData", reward);
    int loaded = run.IndexOf("scene_loaded", "scene", 2, reward);
    ASSERT_GE(saved, 0);
    ASSERT_GE(loaded, 0);
    EXPECT_GE(run.IndexOf("level_state", "state", "Ready", loaded), 0);
    EXPECT_EQ(run.Events("level_state", "level", 2).front()["state"], "Loading");
    // The record is a JSON string inside the JSON file, so its quotes are stored with backslashes;
    // the text looked for is \"Level\":2.
    EXPECT_NE(SavedRecord().find("\\\"Level\\\":2"), std::string::npos) << SavedRecord();
    EXPECT_GE(run.IndexOf("ad_sdk", "what", "hidden", reward), 0);
}

TEST_F(AdsRunTest, WithoutFillNothingIsSkippedAndLoadsBackOff) {
    // The seven waits checked below add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 seconds, so 215
    // leaves room for them.
    auto run = Run({"--ads-fill", "0", "--seconds", "215"}, SKIP_AT_3);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RewardResult(run), "NoVideoNoInterstitialReward");
    EXPECT_TRUE(run.Events("level_state", "level", 2).empty());
    EXPECT_EQ(SavedRecord().find("\\\"Level\\\":2"), std::string::npos);
    EXPECT_GE(run.IndexOf("log", "text", "Skip: No video available right now"), 0);

    // Only the controller reloads the rewarded video, so its waits are the plain series.
    std::vector<float> rewarded = Delays(run, "rewarded");
    ASSERT_GE(rewarded.size(), 7u);
    EXPECT_EQ(std::vector<float>(rewarded.begin(), rewarded.begin() + 7), (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));
    // The interstitial also gets loads asked for by the skip and the play-time request.
    std::vector<float> inter = Delays(run, "interstitial");
    ASSERT_GE(inter.size(), 6u);
    // Extra loads can disturb the later waits, so only the first two and the upper limit of 64 are
    // checked here.
    EXPECT_EQ(std::vector<float>(inter.begin(), inter.begin() + 2), (std::vector<float>{2, 4}));
    EXPECT_EQ(*std::max_element(inter.begin(), inter.end()), 64);
    for (auto& e : run.Events("ad_sdk", "what", "load_failed")) EXPECT_EQ(e["error"], "NoFill");
}

TEST_F(AdsRunTest, OfflineTheSkipSaysNoInternetAndLogsBothEvents) {
    auto run = Run({"--online", "0", "--seconds", "6"}, SKIP_AT_3);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(RewardResult(run), "NoInternet");
    std::vector<std::string> names;
    for (auto& e : run.Events("analytics")) {
        names.push_back(e["name"]);
        // The parameters are compared as a list of one-member objects, so their order counts as
        // well as their values.
        EXPECT_EQ(e["params"], nlohmann::json::parse(R"([{"Reason":"Skiplevel"},{"detail":""}])"));
    }
    // The order matters: the event for the rewarded video comes before the one for the
    // interstitial.
    EXPECT_EQ(names, (std::vector<std::string>{"monetize_reward_no_internet", "monetize_interstitial_no_internet"}));
    EXPECT_GE(run.IndexOf("log", "text", "Skip: No internet connection"), 0);
    auto failed = run.Events("ad_sdk", "what", "load_failed");
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(failed.empty());
    for (auto& e : failed) EXPECT_EQ(e["error"], "NoNetwork");
    EXPECT_TRUE(run.Events("level_state", "level", 2).empty());
}

TEST_F(AdsRunTest, ALevelLeftIdleForAMinuteShowsOnePlayEnoughInterstitial) {
    // 75 seconds hold one full minute after the level is ready but not a second one, so exactly
    // one request is expected.
    auto run = Run({"--seconds", "75"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto asked = run.Events("ad", "call", "ShowInterstitial");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["placement"], "Play enough");
    EXPECT_EQ(asked[0]["result"], true);
    int ready = run.IndexOf("level_state", "state", "Ready");
    int displayed = run.IndexOf("ad_sdk", "what", "displayed");
    int hidden = run.IndexOf("ad_sdk", "what", "hidden");
    ASSERT_GE(displayed, 0);
    ASSERT_GT(hidden, displayed);
    // The minute is measured from the first Ready state, not from the start of the process, so
    // loading time does not spoil the result.
    EXPECT_NEAR(T(run, displayed) - T(run, ready), 60.0, 0.1);
    EXPECT_EQ(run.trace[static_cast<size_t>(displayed)]["placement"], "Play enough");
    EXPECT_EQ(run.trace[static_cast<size_t>(hidden)]["placement"], "Play enough");
    EXPECT_EQ(run.Events("ad_sdk", "what", "displayed").size(), 1u);
    auto impressions = run.Events("attribution", "name", "event_interstitial_ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0]["values"]["event_interstitial_ad_impression"], "Play enough");
}

TEST_F(AdsRunTest, RetryAfterALossAsksForTheLoseInterstitialAndTheBotWaitsForIt) {
    auto run = Run({"--bot", "idle", "--seconds", "16"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Anchors the searches that follow: the request must come after the loss, and the hiding and
    // the next Armed state after the request. An Armed state from before the loss cannot satisfy
    // the test.
    int lost = run.IndexOf("level_state", "state", "Lost");
    ASSERT_GE(lost, 0);
    int asked = run.IndexOf("ad", "placement", "Lose", lost);
    ASSERT_GE(asked, 0);
    EXPECT_EQ(run.trace[static_cast<size_t>(asked)]["result"], true);
    EXPECT_GE(run.IndexOf("analytics", "name", "Inter: Lose", lost), 0);
    int hidden = run.IndexOf("ad_sdk", "what", "hidden", asked);
    ASSERT_GE(hidden, 0);
    int armed = run.IndexOf("level_state", "state", "Armed", asked);
    ASSERT_GE(armed, 0) << "the bot played on after the advertisement";
    EXPECT_GT(T(run, armed), T(run, hidden));
}

TEST_F(AdsRunTest, AScriptClosesTheInterstitialByItsCloseControl) {
    // A first run without a script finds out when the advertisement appears. The second run
    // repeats the same arguments, so its advertisement is expected at the same time, and a script
    // time can be worked out from it.
    auto run = Run({"--bot", "idle", "--seconds", "12"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int displayed = run.IndexOf("ad_sdk", "what", "displayed");
    ASSERT_GE(displayed, 0);
    // Script times count from the start of the run, so the 3.2 seconds are added to the moment of
    // display: an advertisement shown at 8.0 would be closed at 11.2, still inside the 12 seconds.
    double at = T(run, displayed) + 3.2;
    auto closed = Run({"--bot", "idle", "--seconds", "12"}, "{\"t\":" + std::to_string(at) + ",\"press\":\"adCloseButton\"}\n");
    ASSERT_EQ(closed.exitCode, 0) << closed.output;
    EXPECT_GE(closed.IndexOf("button", "name", "adCloseButton"), 0);
    int hidden = closed.IndexOf("ad_sdk", "what", "hidden");
    ASSERT_GE(hidden, 0);
    // The press comes 3.2 seconds after display, so a limit of 4.0 leaves 0.8 seconds for the
    // closing to show in the trace.
    EXPECT_LT(T(closed, hidden) - T(closed, displayed), 4.0) << "closed before its end";
}

}  // namespace
