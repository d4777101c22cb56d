// The desktop sandbox ad network on the headless engine: loads with latency, fill and the network,
// the countdown rules of a shown advertisement, and the trace it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Random.h"
#include "engine/app/Trace.h"
#include "sdk/mediation/SandboxAdNetwork.h"
#include "support/EngineTest.h"

using sdk::AdFormat;
using sdk::MediationErrorCode;

namespace {

constexpr const char* UNIT = "0123456789abcdef";
const std::string KEY(86, 'k');

class SandboxAdNetworkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved = sdk::SandboxAdNetwork::Settings();
        engine::Random::Seed(3);
        network = std::make_shared<sdk::SandboxAdNetwork>();
        auto& n = network->Interstitial;
        n.OnAdLoadedEvent.Subscribe([this](auto& unit, auto&) { reports.push_back("loaded " + unit); });
        n.OnAdLoadFailedEvent.Subscribe([this](auto&, auto& e) { reports.push_back("load_failed " + e.message); });
        n.OnAdDisplayedEvent.Subscribe([this](auto&, auto& i) { reports.push_back("displayed " + i.placement); });
        n.OnAdDisplayFailedEvent.Subscribe([this](auto&, auto& e, auto&) { reports.push_back("display_failed " + e.message); });
        n.OnAdHiddenEvent.Subscribe([this](auto&, auto&) { reports.push_back("hidden"); });
        n.OnAdClickedEvent.Subscribe([this](auto&, auto& i) { reports.push_back("clicked " + i.placement); });
        auto& r = network->Rewarded;
        r.OnAdLoadedEvent.Subscribe([this](auto&, auto&) { reports.push_back("rewarded loaded"); });
        r.OnAdDisplayedEvent.Subscribe([this](auto&, auto& i) { reports.push_back("displayed " + i.placement); });
        r.OnAdReceivedRewardEvent.Subscribe([this](auto&, auto&, auto&) { reports.push_back("reward"); });
        r.OnAdHiddenEvent.Subscribe([this](auto&, auto&) { reports.push_back("rewarded hidden"); });
        network->OnSdkInitializedEvent.Subscribe([this](auto& c) { reports.push_back(c.isSuccessfullyInitialized ? "initialized" : "initialized badly"); });
        engine::Trace::SetListener([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        network.reset();
        sdk::SandboxAdNetwork::Settings() = saved;
        EngineTest::TearDown();
    }
    void Start(const std::string& key = KEY) {
        network->SetSdkKey(key);
        network->InitializeSdk();
        RunSeconds(0.2);
        reports.clear();
    }
    void Loaded(AdFormat format, const std::string& unit = UNIT) {
        if (format == AdFormat::INTERSTITIAL)
            network->LoadInterstitial(unit);
        else
            network->LoadRewardedAd(unit);
        RunSeconds(2.1);
    }

    sdk::SandboxAdNetwork::Options saved;
    std::shared_ptr<sdk::SandboxAdNetwork> network;
    std::vector<std::string> reports;
    std::vector<std::string> trace;
};

TEST_F(SandboxAdNetworkTest, ALoadCompletesWithinTwoSecondsOfGameTime) {
    Start();
    network->LoadInterstitial(UNIT);
    RunSeconds(0.25);
    EXPECT_TRUE(reports.empty()) << "not at once";
    RunSeconds(1.9);
    EXPECT_EQ(reports, std::vector<std::string>{std::string("loaded ") + UNIT});
    EXPECT_TRUE(network->IsInterstitialReady(UNIT));
}

TEST_F(SandboxAdNetworkTest, LoadsFailWithoutFillNetworkOrAValidUnit) {
    struct Case {
        const char* name;
        float fill;
        bool online;
        const char* unit;
        const char* report;
    };
    const Case cases[] = {
        {"no fill", 0, true, UNIT, "load_failed NoFill"},
        {"offline", 1, false, UNIT, "load_failed NoNetwork"},
        {"placeholder unit", 1, true, "ENTER_REWARD_INTER_AD_UNIT_ID_HERE", "load_failed InvalidAdUnitId"},
        {"filled", 1, true, UNIT, "loaded 0123456789abcdef"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        sdk::SandboxAdNetwork::Settings().fillRate = c.fill;
        engine::Application::internetReachability =
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
        Loaded(AdFormat::INTERSTITIAL, c.unit);
        EXPECT_EQ(reports, std::vector<std::string>{c.report});
    }
}

TEST_F(SandboxAdNetworkTest, AHalfFillRateFillsAboutHalfTheLoads) {
    Start();
    sdk::SandboxAdNetwork::Settings().fillRate = 0.5f;
    int filled = 0;
    for (int i = 0; i < 200; ++i) {
        reports.clear();
        Loaded(AdFormat::INTERSTITIAL);
        if (std::count(reports.begin(), reports.end(), std::string("loaded ") + UNIT) == 1) {
            ++filled;
            network->ShowInterstitial(UNIT, "p");  // use it up so the next load is a new one
            RunSeconds(3.1);
            network->Close();
        }
    }
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
}

TEST_F(SandboxAdNetworkTest, AMalformedSdkKeyIsReportedWithoutQuotingItAndNothingLoads) {
    engine::LogCapture log;
    Start("short-secret");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SDK key"));
    for (auto& e : log.Entries()) EXPECT_EQ(e.text.find("short-secret"), std::string::npos);
    Loaded(AdFormat::INTERSTITIAL);
    EXPECT_EQ(reports, std::vector<std::string>{"load_failed AdLoadFailed"});
    for (auto& line : trace) EXPECT_EQ(line.find("short-secret"), std::string::npos) << line;
}

TEST_F(SandboxAdNetworkTest, AnInterstitialClosesOnlyAfterItsWaitAndReportsInOrder) {
    sdk::SandboxAdNetwork::Settings().autoClose = false;
    Start();
    Loaded(AdFormat::INTERSTITIAL);
    reports.clear();
    network->ShowInterstitial(UNIT, "Lose");
    EXPECT_FALSE(network->IsInterstitialReady(UNIT)) << "a shown advertisement is used up";
    RunSeconds(1);
    EXPECT_FALSE(network->Close());
    network->Click();
    RunSeconds(2.1);
    EXPECT_TRUE(network->Close());
    Frames(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"displayed Lose", "clicked Lose", "hidden"}));
    EXPECT_FALSE(network->Showing());
}

TEST_F(SandboxAdNetworkTest, ARewardedVideoRewardsAtItsEndAndUnattendedRunsCloseIt) {
    Start();
    Loaded(AdFormat::REWARDED);
    reports.clear();
    network->ShowRewardedAd(UNIT, "Skiplevel");
    RunSeconds(4.9);
    EXPECT_EQ(reports, std::vector<std::string>{"displayed Skiplevel"});
    RunSeconds(0.2);
    EXPECT_EQ(reports.back(), "reward");
    RunSeconds(0.6);
    EXPECT_EQ(reports.back(), "rewarded hidden");
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "reward"), 1);
}

TEST_F(SandboxAdNetworkTest, ShowingWhatIsNotReadyOrOverAnotherAdFailsToDisplay) {
    sdk::SandboxAdNetwork::Settings().autoClose = false;
    Start();
    network->ShowInterstitial(UNIT, "a");
    Frames(1);
    EXPECT_EQ(reports, std::vector<std::string>{"display_failed FullscreenAdNotReady"});
    Loaded(AdFormat::INTERSTITIAL);
    Loaded(AdFormat::REWARDED);
    network->ShowRewardedAd(UNIT, "b");
    Frames(1);
    reports.clear();
    network->ShowInterstitial(UNIT, "c");
    Frames(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"display_failed FullscreenAdAlreadyShowing"}));
    EXPECT_TRUE(network->IsInterstitialReady(UNIT)) << "the refused one stays loaded";
}

TEST_F(SandboxAdNetworkTest, TheBannerIsVisibleOnlyOnceCreatedAndShown) {
    Start();
    network->ShowBanner(UNIT);
    EXPECT_TRUE(network->Views().empty());
    network->CreateBanner(UNIT, sdk::AdViewPosition::BOTTOM_CENTER);
    network->SetBannerBackgroundColor(UNIT, {0, 0, 0, 1});
    EXPECT_TRUE(network->Views().empty()) << "created hidden";
    network->ShowBanner(UNIT);
    EXPECT_TRUE(network->Views().empty()) << "shown before it has loaded";
    RunSeconds(2 * sdk::SandboxAdNetwork::Settings().viewLoadSeconds);
    ASSERT_EQ(network->Views().size(), 1u);
    EXPECT_EQ(network->Views()[0].position, sdk::AdViewPosition::BOTTOM_CENTER);
    network->HideBanner(UNIT);
    EXPECT_TRUE(network->Views().empty());
}

// A banner is filled like the full-screen formats: with no fill or no network there is none, the
// failure is traced and the banner tries again, and shows once a load fills.
TEST_F(SandboxAdNetworkTest, TheBannerShowsOnlyWhenALoadFillsAndRetriesAfterAFailure) {
    const struct {
        const char* what;
        float fill;
        bool online;
        int code;
    } cases[] = {{"no fill", 0, true, MediationErrorCode::NO_FILL},
                 {"no network", 1, false, MediationErrorCode::NO_NETWORK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        network = std::make_shared<sdk::SandboxAdNetwork>();
        trace.clear();
        sdk::SandboxAdNetwork::Settings().fillRate = c.fill;
        engine::Application::internetReachability = c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                             : engine::NetworkReachability::NotReachable;
        Start();
        network->CreateBanner(UNIT, sdk::AdViewPosition::BOTTOM_CENTER);
        network->ShowBanner(UNIT);
        RunSeconds(1);
        EXPECT_TRUE(network->Views().empty()) << "no banner";
        int failed = 0, retries = 0;
        for (auto& line : trace) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] != "ad_sdk" || j["format"] != "banner") continue;
            if (j["what"] == "load_failed") {
                ++failed;
                EXPECT_EQ(j["code"], c.code);
            }
            retries += j["what"] == "retry";
        }
        EXPECT_EQ(failed, 1) << "the failure is traced";
        EXPECT_EQ(retries, 1) << "and a retry planned";
        // The fill comes back (or the network): the next try fills and the banner shows.
        sdk::SandboxAdNetwork::Settings().fillRate = 1;
        engine::Application::internetReachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
        RunSeconds(sdk::SandboxAdNetwork::Settings().viewRetrySeconds + 1);
        EXPECT_EQ(network->Views().size(), 1u) << "the retry filled";
    }
}

TEST_F(SandboxAdNetworkTest, EveryRequestAndReportIsTraced) {
    Start();
    Loaded(AdFormat::INTERSTITIAL);
    sdk::SandboxAdNetwork::Settings().fillRate = 0;
    network->LoadRewardedAd(UNIT);
    RunSeconds(2.1);
    std::vector<std::string> seen;
    for (auto& line : trace) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] != "ad_sdk") continue;
        seen.push_back(j["format"].get<std::string>() + " " + j["what"].get<std::string>());
        if (j["what"] == "load_failed") {
            EXPECT_EQ(j["code"], MediationErrorCode::NO_FILL);
            EXPECT_EQ(j["error"], "NoFill");
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"sdk initialize", "sdk initialized", "interstitial load", "interstitial loaded",
                                              "rewarded load", "rewarded load_failed"}));
}

}  // namespace
