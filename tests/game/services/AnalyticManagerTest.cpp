/*
 * Fires the analytics entry points and reads back the trace lines they leave under the event name
 * "analytics". The fixture stores those lines as parsed JSON, so names, parameter order and number
 * types are compared as data. The later cases check how many GameServices objects exist after
 * logging, with and without one placed beforehand, and that no event is traced while the
 * singleton's quitting flag is set.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "game/services/AnalyticManager.h"

namespace {

class AnalyticManagerTest : public ServicesFixture {};

TEST_F(AnalyticManagerTest, NamedOperationsPassReasonThenDetailOrAmountToTheSink) {
    // The rows share one function signature, so one loop can fire them and a second can match
    // event i to row i; the order of the rows is the expected order of events.
    struct Case {
        void (*log)(const std::string&, const std::string&);
        const char* event;
    } cases[] = {
        {AnalyticManager::M_LogClickVideo, "monetize_reward_click"},
        {AnalyticManager::M_LogNoReward, "monetize_no_reward"},
        {AnalyticManager::M_LogNoInterstitial, "monetize_no_interstitial"},
        {AnalyticManager::M_LogRewardFailed, "monetize_reward_failed"},
        {AnalyticManager::M_LogRewardSkipped, "monetize_reward_skipped"},
        {AnalyticManager::M_LogInterstitialFailed, "monetize_interstitial_failed"},
        {AnalyticManager::M_LogRewardShow, "monetize_reward_show"},
        {AnalyticManager::M_LogRewardSuccess, "monetize_reward_success"},
        {AnalyticManager::M_LogInterstitialSuccess, "monetize_interstitial_success"},
        {AnalyticManager::M_LogRewardNoInternet, "monetize_reward_no_internet"},
        {AnalyticManager::M_LogInterstitialNoInternet, "monetize_interstitial_no_internet"},
        {AnalyticManager::M_LogNoRewardNoInterstitial, "monetize_no_reward_no_interstitial"},
    };
    for (const auto& c : cases) c.log("Skiplevel", "");
    AnalyticManager::LogWatchAds("Skiplevel", 3);
    AnalyticManager::LogEvent("Inter: Lose");

    auto events = Events("analytics");
    // An ASSERT, because the fixed indexes below need all 14 events: 12 rows give 0 to 11,
    // LogWatchAds gives 12 and LogEvent gives 13. A new row shifts the last two.
    ASSERT_EQ(events.size(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events[i]["name"], cases[i].event);
        EXPECT_EQ(events[i]["params"], nlohmann::json::parse(R"([{"Reason":"Skiplevel"},{"detail":""}])"));
    }
    EXPECT_EQ(events[12]["name"], "watch_ads");
    EXPECT_EQ(events[12]["params"], nlohmann::json::parse(R"([{"Reason":"Skiplevel"},{"Amount":3}])"));
    EXPECT_EQ(events[13]["name"], "Inter: Lose");
    // An event without parameters carries an empty array, not null.
    EXPECT_EQ(events[13]["params"], nlohmann::json::array());
}

TEST_F(AnalyticManagerTest, SinkFindsTheServicesOfTheBootOrMakesThemOnce) {
    // The component placed by the boot is the one the sink reaches.
    GameServices* placed = StartServices();
    AnalyticManager::LogEvent("first");
    EXPECT_EQ(GameServices::Instance(), placed);
    EXPECT_EQ(engine::FindObjectsOfType<GameServices>().size(), 1u);
}

TEST_F(AnalyticManagerTest, WithoutServicesTheFirstEventMakesThemAndNothingIsSentWhileQuitting) {
    AnalyticManager::LogEvent("first");
    AnalyticManager::LogEvent("second");
    EXPECT_EQ(engine::FindObjectsOfType<GameServices>().size(), 1u);
    EXPECT_EQ(Events("analytics").size(), 2u);

    // The flag is static and outlives this test, so it has to be put back to false before the test
    // ends.
    Singleton<GameServices>::applicationIsQuitting = true;
    AnalyticManager::LogEvent("while quitting");
    Singleton<GameServices>::applicationIsQuitting = false;
    EXPECT_EQ(Events("analytics").size(), 2u);
}

}  // namespace
