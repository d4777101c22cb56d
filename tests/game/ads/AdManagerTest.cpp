/*
 * Drives the ads facade over a fake mediation SDK and checks what a caller gets back: the return
 * value or status, the callbacks that fire, and the traced ad and analytics events. A test boots a
 * scene, scripts readiness or network state on the fakes, calls the facade, and raises SDK events
 * by hand where the outcome depends on them. Boot clears the recorded calls, so call counts start
 * from zero after start-up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "AdsFixture.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "game/util/NotSupportedException.h"

namespace {

class AdManagerTest : public AdsFixture {};

TEST_F(AdManagerTest, KindZeroFiresOnClosedAndSucceedsKindsThreeAndFourDoNothing) {
    Boot(7);
    int closed = 0;
    ads->RegisterInterstitialListener(nullptr, [&] { ++closed; }, nullptr, nullptr);
    // Kind 0 reports success and runs the closed callback at once without an ad, so a caller that
    // waits for the close can go on.
    EXPECT_TRUE(ads->ShowInterstitial("p", 0));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads->ShowInterstitial("p", 3));
    EXPECT_FALSE(ads->ShowInterstitial("p", 4));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(mediation->Calls().empty()) << "no load or show for kinds 0, 3 and 4";
}

TEST_F(AdManagerTest, AnInterstitialNotReadyStartsOneLoadAndIsShownOnceLoaded) {
    Boot(7);
    // The refused show is also what requests the load; the count of 1 comes from this call, since
    // Boot cleared the start-up loads.
    EXPECT_FALSE(ads->ShowInterstitial("Lose", 1));
    EXPECT_EQ(mediation->Count("load", AdFormat::INTERSTITIAL), 1);
    EXPECT_EQ(mediation->Count("show", AdFormat::INTERSTITIAL), 0);
    mediation->RaiseLoaded(AdFormat::INTERSTITIAL);
    EXPECT_TRUE(ads->ShowInterstitial("Lose", 1));
    ASSERT_EQ(mediation->Count("show", AdFormat::INTERSTITIAL), 1);
    EXPECT_EQ(mediation->Calls().back().placement, "Lose");
    auto traced = Events("ad");
    // Both attempts are traced, the refused one at index 0 and the shown one at index 1.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[1]["call"], "ShowInterstitial");
    EXPECT_EQ(traced[1]["result"], true);
}

// Each row: what is ready, the network, the status, and the analytics events in order.
struct RewardCase {
    const char* name;
    bool online, rewardedReady, interstitialReady;
    RewardAdStatus status;
    std::vector<std::string> events;
    const char* shown;  // format asked to show, or nullptr
};

TEST_F(AdManagerTest, EveryRewardStatusLogsItsEventsInOrderAndNoneWithoutAutoLog) {
    const std::vector<std::string> noInternet = {"monetize_reward_no_internet", "monetize_interstitial_no_internet"};
    // The offline row has both formats ready, which proves that the network decides before
    // readiness does. The last row logs the two no_internet names although the network is up,
    // because they are also sent when there is nothing to show.
    const RewardCase cases[] = {
        {"offline", false, true, true, RewardAdStatus::NoInternet, noInternet, nullptr},
        {"video ready", true, true, true, RewardAdStatus::ShowVideoReward, {}, "rewarded"},
        {"interstitial instead", true, false, true, RewardAdStatus::ShowInterstitialReward, {"Monetize_no_reward"}, "interstitial"},
        {"nothing ready", true, false, false, RewardAdStatus::NoVideoNoInterstitialReward,
         {"Monetize_no_reward", "monetize_reward_no_internet", "monetize_interstitial_no_internet"}, nullptr},
    };
    Boot(7);
    for (bool autoLog : {true, false})
        for (const RewardCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (autoLog ? " (logged)" : " (not logged)"));
            // The scene is booted once for all eight runs, so trace and calls are emptied before
            // each; otherwise events of an earlier row would be counted again.
            trace.clear();
            mediation->ClearCalls();
            engine::Application::internetReachability =
                c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
            mediation->SetReady(AdFormat::REWARDED, c.rewardedReady);
            mediation->SetReady(AdFormat::INTERSTITIAL, c.interstitialReady);
            int paid = 0;
            EXPECT_EQ(ads->ShowAdsReward([&](int) { ++paid; }, "Skiplevel", autoLog), c.status);
            EXPECT_EQ(AnalyticsNames(), autoLog ? c.events : std::vector<std::string>{});
            for (auto& e : Events("analytics")) {
                // This event is left out of the parameter check; the other two carry the placement
                // as Reason and an empty detail.
                if (e["name"] == "Monetize_no_reward") continue;
                EXPECT_EQ(e["params"], nlohmann::json::parse(R"([{"Reason":"Skiplevel"},{"detail":""}])")) << e.dump();
            }
            int shows = 0;
            for (auto& call : mediation->Calls())
                if (call.what == "show") {
                    ++shows;
                    // When the row expects no show, a recorded one fails here as well, because
                    // EXPECT_STREQ treats null as different from any string.
                    EXPECT_STREQ(sdk::ToString(call.format), c.shown);
                    EXPECT_EQ(call.placement, "Skiplevel");
                }
            EXPECT_EQ(shows, c.shown ? 1 : 0);
            if (c.status == RewardAdStatus::NoVideoNoInterstitialReward) {
                EXPECT_EQ(mediation->Count("load", AdFormat::INTERSTITIAL), 1) << "the substitute is loaded";
            }
            // Closes the substitute without a reward having been raised, which would expose a
            // handler that pays on close.
            mediation->RaiseHidden(AdFormat::INTERSTITIAL, "Skiplevel");
            EXPECT_EQ(paid, 0) << "nothing pays without a reward report";
        }
}

TEST_F(AdManagerTest, TheRewardGoesToTheCallbackOfTheLatestRequestOnly) {
    Boot(7);
    int first = 0, second = 0;
    mediation->SetReady(AdFormat::REWARDED, true);
    EXPECT_EQ(ads->ShowAdsReward([&](int) { ++first; }, "Skiplevel", true), RewardAdStatus::ShowVideoReward);
    mediation->SetReady(AdFormat::REWARDED, true);
    EXPECT_EQ(ads->ShowAdsReward([&](int) { ++second; }, "Skiplevel", true), RewardAdStatus::ShowVideoReward);
    // One reward is raised after two requests: the second request replaced the first callback, so
    // first stays 0 and second becomes 1.
    mediation->RaiseReward(AdFormat::REWARDED, "Skiplevel");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(ads->onOpening || ads->onClosed || ads->onAdClicked) << "a rewarded request clears the other slots";
}

TEST_F(AdManagerTest, WithTheRewardedInterstitialFlagItIsTheSubstitute) {
    // 7 | 8 is 15: the extra bit makes the rewarded interstitial take the place of the plain one
    // as substitute.
    Boot(7 | 8);
    // IsReady does more than answer: finding nothing ready, it requests the substitute, which is
    // the single load counted next.
    EXPECT_FALSE(ads->IsReady());
    EXPECT_EQ(mediation->Count("load", AdFormat::REWARDED_INTERSTITIAL), 1);
    EXPECT_EQ(mediation->Count("load", AdFormat::INTERSTITIAL), 0);
    mediation->SetReady(AdFormat::REWARDED_INTERSTITIAL, true);
    int paid = 0;
    EXPECT_EQ(ads->ShowAdsReward([&](int) { ++paid; }, "Skiplevel", false), RewardAdStatus::ShowInterstitialReward);
    EXPECT_EQ(mediation->Count("show", AdFormat::REWARDED_INTERSTITIAL), 1) << "the substitute is really shown";
    mediation->RaiseReward(AdFormat::REWARDED_INTERSTITIAL, "Skiplevel");
    EXPECT_EQ(paid, 1);
}

TEST_F(AdManagerTest, BannerErrorsBecomeFalse) {
    Boot(7);
    EXPECT_TRUE(ads->ShowBanner(1));
    EXPECT_TRUE(ads->HideBanner(1));
    // From here the fake's view calls fail, and the facade must turn that into false instead of
    // letting the error reach the caller.
    mediation->failViewCalls = true;
    EXPECT_FALSE(ads->ShowBanner(1));
    EXPECT_FALSE(ads->HideBanner(1));
    auto banners = Events("ad");
    ASSERT_EQ(banners.size(), 4u);
    // Indexes 0 and 1 are the successful calls, so 2 is the first one made after the failure was
    // switched on.
    EXPECT_EQ(banners[2]["call"], "ShowBanner");
    EXPECT_EQ(banners[2]["result"], false);
}

TEST_F(AdManagerTest, ASecondFacadeDestroysItselfAndTheFirstStays) {
    Boot(7);
    engine::GameObject* first = &ads->gameObject();
    // Scene 1 holds a facade of its own, so two would exist if the copy did not remove itself. The
    // frames that follow give its destruction time to take effect.
    ASSERT_TRUE(engine::SceneManager::Get().LoadNow(1, engine::LoadSceneMode::Single));
    Frames(2);
    EXPECT_EQ(AdManager::Instance(), ads);
    EXPECT_EQ(engine::FindObjectsOfType<AdManager>().size(), 1u);
    EXPECT_TRUE(first->activeInHierarchy()) << "the first facade survived the scene load";
    EXPECT_EQ(mediation->initializeCount, 1) << "the copy started nothing";
}

TEST_F(AdManagerTest, AFacadeWithoutItsControllerSaysSoAndShowsNothing) {
    // The component has no MaxMediation reference and its object carries no controller, so the
    // facade has nothing to forward to.
    UseAssets({{"scenes/build.json", R"({"scenes": ["ads.json"]})"},
               {"scenes/ads.json", R"({"objects": [{"id": "a", "name": "Ads", "components": [{"type": "AdManager"}]}]})"}});
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));
    AdManager* lone = AdManager::Instance();
    ASSERT_NE(lone, nullptr);
    EXPECT_FALSE(lone->ShowInterstitial("Lose", 1));
    EXPECT_FALSE(lone->ShowBanner(1));
    EXPECT_EQ(lone->ShowAdsReward([](int) {}, "Skiplevel", false), RewardAdStatus::NoVideoNoInterstitialReward);
    // The capture began before the scene load, so the load and the three calls together log one
    // error, not one per call.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(AdManagerTest, OperationsTheFacadeDoesNotOfferThrow) {
    Boot(7);
    EXPECT_THROW(ads->GetBannerHeight(), NotSupportedException);
    EXPECT_THROW(ads->GetBannerWidth(), NotSupportedException);
    EXPECT_THROW(ads->LoadInterstitial(1, false), NotSupportedException);
    EXPECT_THROW(ads->OnBack(), NotSupportedException);
    // Unlike the operations above, this one returns false instead of throwing.
    EXPECT_FALSE(ads->HideInterstitial(1));
}

}  // namespace
