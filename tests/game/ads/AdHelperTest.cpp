/*
 * Checks the records that AdHelper keeps as strings in the preference store: the bundles already
 * rewarded, and how often a creative was shown per bundle. The calls are static, so the store
 * carries the state from one call to the next, and some tests read or overwrite the raw string
 * there. The last test swaps in a fake Android bridge and follows opened links through the trace.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdHelper.h"
#include "sdk/android/AndroidBridge.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/FakeAndroidBridge.h"
#include "support/EngineTest.h"

using Corvane::Sdk::Services::Ads::AdHelper;
using Corvane::Sdk::Services::Ads::BlacklistData;

namespace {

class AdHelperTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        // DeleteAll works on the opened store, so Open comes first; a leftover impression would
        // shift the counts in the tests.
        engine::PreferenceStore::Get().DeleteAll();
    }
    void TearDown() override {
        sdk::AndroidBridge::Install(nullptr);
        EngineTest::TearDown();
    }
    static std::string Stored(const char* key) { return engine::PreferenceStore::Get().GetString(key); }
};

TEST_F(AdHelperTest, RewardedBundlesAreAListSplitAtCommasAndMatchedExactly) {
    EXPECT_FALSE(AdHelper::IsReceivedReward("com.a"));
    AdHelper::AddNewBundleReceivedReward("com.a");
    AdHelper::AddNewBundleReceivedReward("com.b");
    EXPECT_EQ(Stored(AdHelper::LIST_BUNDLE_ID_OF_RECEIVED_REWARD_KEY), "com.a,com.b");
    EXPECT_TRUE(AdHelper::IsReceivedReward("com.a"));
    EXPECT_TRUE(AdHelper::IsReceivedReward("com.b"));
    EXPECT_FALSE(AdHelper::IsReceivedReward("com"));
    // The stored string itself is no bundle: comparing with the whole value would accept it, just
    // as a substring search would accept "com" above.
    EXPECT_FALSE(AdHelper::IsReceivedReward("com.a,com.b"));
}

TEST_F(AdHelperTest, ACreativeIsBlacklistedFromItsThirdImpressionAndANewLinkStartsAgain) {
    const char* url = "https://example.com/creative1";
    AdHelper::AddToListAdImpressions("com.a", url);
    AdHelper::AddToListAdImpressions("com.a", url);
    EXPECT_FALSE(AdHelper::IsInBlacklist("com.a", url));
    AdHelper::AddToListAdImpressions("com.a", url);
    EXPECT_TRUE(AdHelper::IsInBlacklist("com.a", url));
    EXPECT_FALSE(AdHelper::IsInBlacklist("com.a", "https://example.com/other"));
    EXPECT_FALSE(AdHelper::IsInBlacklist("com.b", url));
    // Both sides are parsed, so key order and spacing in the stored text do not matter.
    EXPECT_EQ(nlohmann::json::parse(Stored(AdHelper::LIST_AD_IMPRESSIONS_KEY)),
              nlohmann::json::parse(R"({"com.a":{"url":"https://example.com/creative1","impressions":3}})"));

    AdHelper::AddToListAdImpressions("com.a", "https://example.com/creative2");
    // One record is kept per bundle: the new link replaces the url and restarts the count at 1,
    // which also takes the old link off the blacklist.
    EXPECT_EQ(AdHelper::ReadImpressions().at("com.a"), BlacklistData("https://example.com/creative2", 1));
    EXPECT_FALSE(AdHelper::IsInBlacklist("com.a", url));
}

TEST_F(AdHelperTest, AnUnreadableImpressionsRecordReadsAsEmptyAndIsRewrittenWhole) {
    engine::PreferenceStore::Get().SetString(AdHelper::LIST_AD_IMPRESSIONS_KEY, "{not json");
    EXPECT_FALSE(AdHelper::IsInBlacklist("com.a", "u"));
    AdHelper::AddToListAdImpressions("com.a", "u");
    EXPECT_EQ(AdHelper::ReadImpressions().at("com.a"), BlacklistData("u", 1));
}

TEST_F(AdHelperTest, WithoutAnActivityNothingIsInstalledAndTheStoreLinkIsOpened) {
    sdk::AndroidBridge::Install(sdk::FakeAndroidBridge::Create());
    std::vector<std::string> opened;
    engine::Trace::SetListener([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        // Other trace events are skipped; of the three OpenGame calls just the second must land
        // here.
        if (j["event"] == "open_url") opened.push_back(j["url"]);
    });
    EXPECT_FALSE(AdHelper::CheckInstall(""));
    EXPECT_FALSE(AdHelper::CheckInstall("com.a"));
    AdHelper::OpenGame("", "https://example.com/store");  // nothing at all
    AdHelper::OpenGame("com.a", "https://example.com/store");
    AdHelper::OpenGame("com.a", "com.a");  // a market link, which the desktop does not open
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/store"});
}

}  // namespace
