/*
 * Tests the controller between the facade and the mediation SDK: start-up, load retries, showing,
 * rewards, the banner and clean-up. The tests play the SDK's part by raising its events on the
 * fake, then look at the calls the controller made in return, the retry delays it traced and the
 * events it sent to attribution. Load, show and reward tests need the SDK reported ready first,
 * because the controller subscribes and loads at that point; the start-up and early banner tests
 * boot without that report and raise it themselves.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include <fstream>
#include <sstream>

#include "engine/app/Log.h"

namespace {

class MaxMediationControllerTest : public AdsFixture {};

TEST_F(MaxMediationControllerTest, StartsTheSdkWithTheAttributionIdAndPreparesTheFlaggedFormats) {
    // Set before Boot, because the controller passes this id to the mediation SDK as the user id
    // while the scene starts.
    attribution->deviceId = "device-42";
    Boot(7, false);
    EXPECT_TRUE(attribution->calls.empty()) << "the game services start the attribution SDK, not the controller";
    EXPECT_EQ(mediation->userId, "device-42");
    EXPECT_EQ(mediation->sdkKey, "test-sdk-key");
    EXPECT_EQ(mediation->initializeCount, 1);
    EXPECT_TRUE(mediation->Calls().empty()) << "nothing loads before the SDK is initialised";

    engine::LogCapture log;
    mediation->RaiseInitialized();
    EXPECT_TRUE(log.Contains("MAX SDK Initialized"));
    std::vector<std::string> calls;
    for (auto& c : mediation->Calls()) calls.push_back(c.what + " " + sdk::ToString(c.format) + " " + c.unit);
    // Flags 7 prepare three formats in this order; the rewarded interstitial, which needs the bit
    // 8, is absent.
    EXPECT_EQ(calls, (std::vector<std::string>{"load interstitial 0123456789abcdef", "load rewarded fedcba9876543210",
                                               "create banner 00112233445566aa", "background banner 00112233445566aa"}))
        << "the banner is created but not shown";
    EXPECT_EQ(mediation->Interstitial.OnAdLoadedEvent.SubscriberCount(), 1u);
    EXPECT_EQ(mediation->Rewarded.OnAdReceivedRewardEvent.SubscriberCount(), 1u);
}

TEST_F(MaxMediationControllerTest, WithNoFlagsNothingIsPrepared) {
    Boot(0);
    EXPECT_TRUE(mediation->Calls().empty());
    EXPECT_EQ(mediation->Interstitial.OnAdLoadedEvent.SubscriberCount(), 0u);
}

TEST_F(MaxMediationControllerTest, PreparingTwiceDoesNotDoubleTheSubscriptions) {
    Boot(7);
    // Boot has already reported the SDK ready once. The second report runs the preparation again,
    // and each event must still have one handler, or a single close would start two loads.
    mediation->RaiseInitialized();
    EXPECT_EQ(mediation->Interstitial.OnAdHiddenEvent.SubscriberCount(), 1u);
    EXPECT_EQ(mediation->Rewarded.OnAdHiddenEvent.SubscriberCount(), 1u);
}

TEST_F(MaxMediationControllerTest, FailedLoadsBackOffUpToSixtyFourSecondsAndALoadResetsIt) {
    Boot(7);
    for (AdFormat format : {AdFormat::INTERSTITIAL, AdFormat::REWARDED}) {
        SCOPED_TRACE(sdk::ToString(format));
        // The delay is 2 to the power of the failure count, capped at 64: failures 1 to 7 give 2,
        // 4, 8, 16, 32, 64, 64. Each format keeps its own count, so the second round of the outer
        // loop starts at 2 again.
        for (int i = 0; i < 7; ++i) mediation->RaiseLoadFailed(format, sdk::MediationErrorCode::NO_FILL);
        EXPECT_EQ(RetryDelays(format), (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));
        mediation->RaiseLoaded(format);
        mediation->RaiseLoadFailed(format, sdk::MediationErrorCode::NO_FILL);
        // The load set the count back, so this failure is a first one again and waits 2 s, not 64.
        EXPECT_EQ(RetryDelays(format).back(), 2);
    }
}

TEST_F(MaxMediationControllerTest, TheRetriedLoadRunsAfterItsDelay) {
    Boot(7);
    mediation->RaiseLoadFailed(AdFormat::INTERSTITIAL, sdk::MediationErrorCode::NO_NETWORK);
    // Both failures come at the same moment and schedule retries after 2 s and 4 s. At 3.9 s one
    // has run, at 4.1 s both have; the earlier retry does not cancel the later one.
    mediation->RaiseLoadFailed(AdFormat::INTERSTITIAL, sdk::MediationErrorCode::NO_NETWORK);
    RunSeconds(3.9);
    EXPECT_EQ(mediation->Count("load", AdFormat::INTERSTITIAL), 1) << "the 2 s retry ran, the 4 s one not yet";
    RunSeconds(0.2);
    EXPECT_EQ(mediation->Count("load", AdFormat::INTERSTITIAL), 2);
}

TEST_F(MaxMediationControllerTest, AnInterstitialClickResetsTheBackOffARewardedClickDoesNot) {
    Boot(7);
    for (AdFormat format : {AdFormat::INTERSTITIAL, AdFormat::REWARDED}) {
        mediation->RaiseLoadFailed(format, 1);
        mediation->RaiseLoadFailed(format, 1);
        mediation->RaiseClicked(format, "Play enough");
        mediation->RaiseLoadFailed(format, 1);
    }
    // The click clears the count for interstitials, so the third failure waits 2 s; for rewarded
    // ads it is the third in a row and waits 8 s.
    EXPECT_EQ(RetryDelays(AdFormat::INTERSTITIAL), (std::vector<float>{2, 4, 2}));
    EXPECT_EQ(RetryDelays(AdFormat::REWARDED), (std::vector<float>{2, 4, 8}));
    // Failed loads send nothing to attribution, so the two clicks are all there is, in the order
    // of the loop.
    ASSERT_EQ(attribution->events.size(), 2u);
    EXPECT_EQ(attribution->events[0].name, "event_interstitial_ad_clicked");
    EXPECT_EQ(attribution->events[0].values, (std::map<std::string, std::string>{{"interstitial_ad_clicked", "Play enough"}}));
    EXPECT_EQ(attribution->events[1].name, "event_video_reward_clicked");
    EXPECT_EQ(attribution->events[1].values, (std::map<std::string, std::string>{{"clicked_video", "Play enough"}}));
}

TEST_F(MaxMediationControllerTest, AClosedOrFailedDisplayReloadsAtOnce) {
    Boot(7);
    for (AdFormat format : {AdFormat::INTERSTITIAL, AdFormat::REWARDED}) {
        SCOPED_TRACE(sdk::ToString(format));
        mediation->RaiseHidden(format, "p");
        EXPECT_EQ(mediation->Count("load", format), 1);
        // No time passes between the event and the check, so a load that went through the retry
        // delay would be missed here.
        mediation->RaiseDisplayFailed(format, "p", sdk::MediationErrorCode::FULLSCREEN_AD_NOT_READY);
        EXPECT_EQ(mediation->Count("load", format), 2);
    }
    EXPECT_TRUE(RetryDelays(AdFormat::INTERSTITIAL).empty()) << "display failures are not load failures";
}

TEST_F(MaxMediationControllerTest, AnImpressionIsSentToAttributionAndLogged) {
    Boot(7);
    engine::LogCapture log;
    mediation->RaiseDisplayed(AdFormat::INTERSTITIAL, "Lose");
    EXPECT_TRUE(log.Contains("InterstitialDisplayedEvent"));
    ASSERT_EQ(attribution->events.size(), 1u);
    EXPECT_EQ(attribution->events[0].name, "event_interstitial_ad_impression");
    // The value is filed under the event's own name, whereas the click events use a different key.
    EXPECT_EQ(attribution->events[0].values.at("event_interstitial_ad_impression"), "Lose");
}

TEST_F(MaxMediationControllerTest, RewardedLogLinesNameTheErrorCode) {
    Boot(7);
    engine::LogCapture log;
    mediation->RaiseLoadFailed(AdFormat::REWARDED, sdk::MediationErrorCode::NO_FILL);
    // A code without a known name is logged as its number.
    mediation->RaiseLoadFailed(AdFormat::REWARDED, 12345);
    mediation->RaiseDisplayFailed(AdFormat::REWARDED, "p", sdk::MediationErrorCode::FULLSCREEN_AD_ALREADY_SHOWING);
    EXPECT_TRUE(log.Contains("Rewarded ad failed to load with error code: NoFill"));
    EXPECT_TRUE(log.Contains("Rewarded ad failed to load with error code: 12345"));
    EXPECT_TRUE(log.Contains("Rewarded ad failed to display with error code: FullscreenAdAlreadyShowing"));
}

TEST_F(MaxMediationControllerTest, AnEarnedRewardPaysOnceWhetherItComesBeforeOrAfterTheClose) {
    Boot(7);
    // The callback must survive the close, so that a reward arriving afterwards still pays, and
    // the close itself must not pay a second time.
    for (bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst ? "reward, then close" : "close, then reward");
        int paid = 0, amount = 0;
        ads->onGetReward = [&](int a) {
            ++paid;
            amount = a;
        };
        if (rewardFirst) mediation->RaiseReward(AdFormat::REWARDED, "Skiplevel");
        mediation->RaiseHidden(AdFormat::REWARDED, "Skiplevel");
        if (!rewardFirst) mediation->RaiseReward(AdFormat::REWARDED, "Skiplevel");
        EXPECT_EQ(paid, 1);
        EXPECT_EQ(amount, 1);
    }
    int paid = 0;
    ads->onGetReward = [&](int) { ++paid; };
    // Neither event carries a reward, so the callback set just above has to stay unused.
    mediation->RaiseDisplayFailed(AdFormat::REWARDED, "Skiplevel", 1);
    mediation->RaiseHidden(AdFormat::REWARDED, "Skiplevel");
    EXPECT_EQ(paid, 0) << "closing or a failed display never pays";
}

TEST_F(MaxMediationControllerTest, ShowsOnlyWhatIsReady) {
    Boot(7);
    controller->ShowInterstitial("Lose");
    controller->ShowRewardedAd("Skiplevel");
    // Requests for formats that are not ready are dropped without a load, unlike the facade's
    // ShowInterstitial, which asks for one.
    EXPECT_TRUE(mediation->Calls().empty());
    mediation->SetReady(AdFormat::INTERSTITIAL, true);
    mediation->SetReady(AdFormat::REWARDED, true);
    controller->ShowInterstitial("Lose");
    controller->ShowRewardedAd("Skiplevel");
    ASSERT_EQ(mediation->Calls().size(), 2u);
    EXPECT_EQ(mediation->Calls()[0].placement, "Lose");
    EXPECT_EQ(mediation->Calls()[1].unit, REWARD_UNIT);
}

TEST_F(MaxMediationControllerTest, ShowBannerLeavesTheToggleStateSoTheFirstToggleShows) {
    Boot(7);
    EXPECT_TRUE(controller->ShowBanner());
    // ShowBanner shows the view without setting this flag, so the first toggle sends show_view a
    // second time and the next one hides the banner.
    EXPECT_FALSE(controller->isBannerShowing);
    controller->ToggleBannerVisibility();
    EXPECT_TRUE(controller->isBannerShowing);
    ASSERT_EQ(mediation->Calls().size(), 2u);
    EXPECT_EQ(mediation->Calls()[1].what, "show_view");
    controller->ToggleBannerVisibility();
    EXPECT_EQ(mediation->Calls().back().what, "hide_view");
}

TEST_F(MaxMediationControllerTest, ABannerAskedForBeforeTheSdkIsReadyShowsOnceItIsCreated) {
    auto viewCalls = [this] {
        std::vector<std::string> out;
        for (auto& c : mediation->Calls())
            if (c.format == AdFormat::BANNER) out.push_back(c.what);
        return out;
    };
    Boot(7, false);
    EXPECT_TRUE(controller->ShowBanner());
    mediation->RaiseInitialized();
    // The first show_view goes out before the banner exists; the controller remembers the wish and
    // repeats the call after create and background.
    EXPECT_EQ(viewCalls(), (std::vector<std::string>{"show_view", "create", "background", "show_view"}));

    // Hidden before the SDK is ready: created, not shown.
    mediation->ClearCalls();
    controller->HideBanner();
    // A further ready report creates the banner again. HideBanner has dropped the remembered wish,
    // so no show_view follows this time.
    mediation->RaiseInitialized();
    EXPECT_EQ(viewCalls(), (std::vector<std::string>{"hide_view", "create", "background"}));
}

TEST_F(MaxMediationControllerTest, ADestroyedControllerHearsNothingMore) {
    Boot(7);
    engine::Object::Destroy(&controller->gameObject());
    // A frame is run so that the destruction is carried out before the subscriber counts are read.
    Frames(1);
    EXPECT_EQ(mediation->Interstitial.OnAdLoadFailedEvent.SubscriberCount(), 0u);
    EXPECT_EQ(mediation->OnSdkInitializedEvent.SubscriberCount(), 0u);
    mediation->RaiseLoadFailed(AdFormat::INTERSTITIAL, 1);
    // Had the controller still been listening, the failure just raised would have traced a retry.
    EXPECT_TRUE(RetryDelays(AdFormat::INTERSTITIAL).empty());
}

TEST_F(MaxMediationControllerTest, TheShippedRewardedInterstitialPlaceholderNeverBecomesReady) {
    // The sandbox network with the build's own settings.
    sdk::MediationSdk::Install(nullptr);
    std::ifstream file(HAUL_SOURCE_DIR "/assets/settings/ads.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto shipped = AdsSettings::Parse(text.str(), error);
    ASSERT_TRUE(shipped) << error;
    // Replaces the test settings from SetUp; this has to come before Boot, where the controller
    // starts to use them.
    AdsSettings::Use(*shipped);
    // Boot is told not to report readiness, because the fake in mediation is no longer the
    // installed SDK and an event raised on it would not reach the controller.
    Boot(7 | 8, false);
    // Gives the sandbox time to initialise itself and answer the loads: IsLoadInterstitial turns
    // true in that time, while the format behind the placeholder collects failures.
    RunSeconds(4);
    EXPECT_TRUE(controller->IsLoadInterstitial());
    EXPECT_FALSE(controller->IsRewardedInterstitialAdReady());
    EXPECT_FALSE(RetryDelays(AdFormat::REWARDED_INTERSTITIAL).empty()) << "its loads fail";
}

}  // namespace
