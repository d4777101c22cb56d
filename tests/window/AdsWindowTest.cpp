// The sandbox ad network's pictures in a real window on a private Xvfb server: the banner under
// the lobby, an interstitial with its close control, a rewarded video counting down, and the skip
// button's message when no video can be shown. Each is written to a PNG (into
// $HAULSTRAP_SCREENSHOTS as well when that is set) and checked by colour.

#include <gtest/gtest.h>

#include "GameWindowTest.h"
#include "engine/app/Application.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/SandboxAdView.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "sdk/mediation/SandboxAdNetwork.h"

using Corvane::Sdk::Services::Ads::AdManager;

namespace {

class AdsWindowTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        sdk::MediationSdk::Install(nullptr);
        saved = sdk::SandboxAdNetwork::Settings();
        sdk::SandboxAdNetwork::Settings().autoClose = false;  // a person closes it here
    }
    void TearDown() override {
        sdk::SandboxAdNetwork::Settings() = saved;
        GameWindowTest::TearDown();
        sdk::MediationSdk::Install(nullptr);
    }
    static engine::UIRect RectOf(const std::string& name) {
        engine::GameObject* go = Named(name);
        EXPECT_NE(go, nullptr) << name;
        return go ? go->GetComponent<engine::Graphic>()->ScreenRect() : engine::UIRect{};
    }
    static bool Dark(glm::vec4 c) { return c.r < 0.2f && c.g < 0.2f && c.b < 0.25f; }
    static bool Light(glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }

    sdk::SandboxAdNetwork::Options saved;
};

TEST_F(AdsWindowTest, BannerUnderTheLobbyThenAnInterstitialAndARewardedVideo) {
    GameOptions::levelOverride = 1;
    ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));
    ASSERT_TRUE(RunUntil(
        [] {
            auto* game = engine::FindObjectOfType<GameController>();
            return game && game->State() == LevelState::Ready;
        },
        10));
    auto network = sdk::SandboxAdNetwork::Active();
    ASSERT_TRUE(network);
    // Both full-screen formats load within about two seconds.
    RunSeconds(2.5);
    auto* view = engine::FindObjectOfType<SandboxAdView>();
    ASSERT_NE(view, nullptr);

    // The lobby with the banner strip along the bottom, clear of the caption above it.
    ASSERT_TRUE(view->BannerShown());
    auto lobby = Shot("lobby-banner");
    engine::UIRect strip = RectOf("adBannerStrip");
    EXPECT_GT(Share(*lobby, strip, Dark), 0.6f) << "a black strip";
    EXPECT_GT(Share(*lobby, RectOf("adBannerText"), Light), 0.01f) << "with its label";

    // An interstitial once it may be closed: the card above a darkened game, the close control.
    AdManager* ads = AdManager::Instance();
    ASSERT_TRUE(ads->ShowInterstitial("Play enough", 1));
    RunSeconds(3.2);
    ASSERT_TRUE(view->OverlayShown());
    auto inter = Shot("ad-interstitial");
    EXPECT_GT(Share(*inter, RectOf("adBackdrop"), Dark), 0.3f) << "the game is darkened";
    EXPECT_GT(Share(*inter, RectOf("adTestTag"), [](glm::vec4 c) { return c.r > 0.8f && c.b < 0.4f; }), 0.5f) << "TEST AD tag";
    ASSERT_NE(Named("adCloseButton"), nullptr);
    EXPECT_GT(Share(*inter, RectOf("adCloseButton"), Light), 0.3f);
    EXPECT_EQ(Named("adCountdown")->GetComponent<engine::Text>()->text, "Ends in 2");
    EXPECT_TRUE(network->Close());
    RunSeconds(0.5);
    EXPECT_FALSE(view->OverlayShown());

    // A rewarded video two seconds in: its countdown and progress.
    ASSERT_EQ(ads->ShowAdsReward([](int) {}, "Skiplevel", true), RewardAdStatus::ShowVideoReward);
    RunSeconds(2.2);
    auto rewarded = Shot("ad-rewarded");
    EXPECT_EQ(Named("adCountdown")->GetComponent<engine::Text>()->text, "Reward in 3");
    EXPECT_GT(Share(*rewarded, RectOf("adCountdown"), Dark), 0.02f) << "the countdown is written";
    engine::UIRect fill = RectOf("adProgressFill");
    engine::UIRect track = RectOf("adProgress");
    EXPECT_NEAR(fill.size().x / track.size().x, 2.2 / 5.0, 0.05);
}

}  // namespace

namespace {

TEST_F(AdsWindowTest, OfflineTheSkipButtonSaysThereIsNoConnection) {
    GameOptions::levelOverride = 1;
    ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));
    GameController* game = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            game = engine::FindObjectOfType<GameController>();
            return game && game->State() == LevelState::Ready;
        },
        10));
    engine::Application::internetReachability = engine::NetworkReachability::NotReachable;
    game->ShowRewardAds();
    RunSeconds(0.3);
    auto shot = Shot("skip-no-internet");
    engine::GameObject* notice = Named("rewardNoticeLabel");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetComponent<engine::Text>()->text, "No internet connection");
    EXPECT_GT(Share(*shot, RectOf("rewardNotice"), Dark), 0.4f) << "a dark pill under the skip button";
    EXPECT_GT(Share(*shot, RectOf("rewardNotice"), Light), 0.05f) << "with white words";
    RunSeconds(2.5);
    EXPECT_EQ(Named("rewardNotice"), nullptr) << "gone again";
}

}  // namespace
