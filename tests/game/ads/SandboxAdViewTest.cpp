// The sandbox network's overlay and banner on the headless engine: what is shown, what it blocks,
// and that the game's sound is suspended while a full-screen advertisement is up.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/ads/AdManager.h"
#include "game/ads/SandboxAdView.h"
#include "sdk/mediation/SandboxAdNetwork.h"
#include "engine/ui/UiTestScene.h"

using Corvane::Sdk::Services::Ads::AdManager;

namespace {

// Runs the real splash scene with the sandbox network, so view and network are the ones the game
// itself set up and not objects made by the test.
class SandboxAdViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        sdk::MediationSdk::Install(nullptr);
        // Settings() hands out shared state that outlives a test. The copy taken here is written
        // back in TearDown, so the change to autoClose does not leak into other tests.
        saved = sdk::SandboxAdNetwork::Settings();
        // With this off, an advertisement stays up until a test clicks its button or calls
        // Close().
        sdk::SandboxAdNetwork::Settings().autoClose = false;
        UseRealAssets();
        // The store must point at the temporary directory before the scene loads, because the
        // scene's managers start with it.
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));  // the splash scene
        view = engine::FindObjectOfType<SandboxAdView>();
        ASSERT_NE(view, nullptr);
        network = sdk::SandboxAdNetwork::Active();
        ASSERT_TRUE(network);
        RunSeconds(2.5);  // the SDK starts and the first advertisements load
    }
    void TearDown() override {
        sdk::SandboxAdNetwork::Settings() = saved;
        UiTest::TearDown();
        sdk::MediationSdk::Install(nullptr);
    }
    // Returns the last active object with that name, or null if it is absent or inactive. The
    // tests rely on the null to show that the close button is not there yet.
    static engine::GameObject* Named(const std::string& name) {
        engine::GameObject* found = nullptr;
        engine::ForEachObject([&](engine::GameObject& go) {
            if (go.name == name && go.activeInHierarchy()) found = &go;
        });
        return found;
    }
    // Needs an active adCountdown object, so call it only while the overlay is up.
    static std::string CountdownText() { return Named("adCountdown")->GetComponent<engine::Text>()->text; }

    sdk::SandboxAdNetwork::Options saved;
    SandboxAdView* view = nullptr;
    std::shared_ptr<sdk::SandboxAdNetwork> network;
};

TEST_F(SandboxAdViewTest, AnInterstitialCoversEverythingSuspendsSoundAndClosesOnlyAfterItsWait) {
    AdManager* ads = AdManager::Instance();
    ASSERT_TRUE(ads->ShowInterstitial("Lose", 1));
    Frames(2);
    ASSERT_TRUE(view->OverlayShown());
    EXPECT_TRUE(engine::AudioSystem::Get().IsSuspended());
    // Two opposite corners and the centre of the 540 by 960 screen.
    for (glm::vec2 p : {glm::vec2{5, 5}, glm::vec2{270, 480}, glm::vec2{535, 955}})
        EXPECT_TRUE(engine::UI::IsPointOverControl(p)) << "the backdrop takes presses everywhere";
    EXPECT_EQ(CountdownText(), "Close in 3");
    EXPECT_EQ(Named("adCloseButton"), nullptr) << "no close control yet";

    // The countdown began at 3, so 3.1 seconds carries it just past its end.
    RunSeconds(3.1);
    engine::GameObject* close = Named("adCloseButton");
    ASSERT_NE(close, nullptr);
    // Asking which button lies at the centre of the close image proves that the backdrop, which
    // takes presses everywhere else, does not cover it.
    EXPECT_EQ(engine::UI::ButtonAt(close->GetComponent<engine::Image>()->ScreenRect().center()), close->GetComponent<engine::Button>());
    close->GetComponent<engine::Button>()->Click();
    Frames(2);
    EXPECT_FALSE(view->OverlayShown());
    EXPECT_FALSE(engine::AudioSystem::Get().IsSuspended());
}

TEST_F(SandboxAdViewTest, APressHeldWhenTheAdvertisementComesUpIsLetGo) {
    // The press begins before the advertisement is requested and the test never injects a release,
    // so the release seen below must come from the overlay appearing.
    engine::Input::InjectPointer(engine::PointerAction::DOWN, 200, 500);
    Frames(1);
    ASSERT_TRUE(engine::Input::GetMouseButton(0));
    ASSERT_TRUE(AdManager::Instance()->ShowInterstitial("Play enough", 1));
    bool released = false;
    // GetMouseButtonUp reports a release only in the frame where it happens, so every frame is
    // polled. Up to three are allowed for the overlay to come up.
    for (int i = 0; i < 3 && !released; ++i) {
        Frames(1);
        released = engine::Input::GetMouseButtonUp(0);
    }
    EXPECT_TRUE(released);
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(200, 500)) << "let go where it was";
}

TEST_F(SandboxAdViewTest, ARewardedVideoCountsDownAndPaysOnlyWhenWatchedToTheEnd) {
    AdManager* ads = AdManager::Instance();
    int paid = 0;
    ASSERT_EQ(ads->ShowAdsReward([&](int) { ++paid; }, "Skiplevel", true), RewardAdStatus::ShowVideoReward);
    Frames(2);
    EXPECT_EQ(CountdownText(), "Reward in 5");
    // A little over 1.2 of the 5 seconds have gone. The countdown rounds up, so about 3.8 seconds
    // left reads as 4.
    RunSeconds(1.2);
    EXPECT_EQ(CountdownText(), "Reward in 4");
    ASSERT_NE(Named("adCloseButton"), nullptr) << "a rewarded video may be closed early";
    EXPECT_TRUE(network->Close());
    // Six seconds outlast the whole five-second video, so a reward timer still running after the
    // early close would show up as a payment.
    RunSeconds(6);
    EXPECT_EQ(paid, 0) << "closed early: no reward";
    EXPECT_FALSE(view->OverlayShown());

    RunSeconds(2.5);  // the next video loads
    ASSERT_EQ(ads->ShowAdsReward([&](int) { ++paid; }, "Skiplevel", true), RewardAdStatus::ShowVideoReward);
    RunSeconds(5.2);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(CountdownText(), "Reward earned!");
    network->Close();
    // Closing after the reward must not pay a second time.
    RunSeconds(1);
    EXPECT_EQ(paid, 1);
}

TEST_F(SandboxAdViewTest, TheBannerIsABlackStripAtTheBottomCentreUntilHidden) {
    AdManager* ads = AdManager::Instance();
    ASSERT_TRUE(view->BannerShown()) << "the loading manager asked for it once the main scene was in";
    auto* strip = Named("adBannerStrip")->GetComponent<engine::Image>();
    engine::UIRect r = strip->ScreenRect();
    EXPECT_NEAR(r.center().x, 270, 1);
    EXPECT_NEAR(r.max.y, 960, 1);
    // The strip has to stay below 80 of the screen's 960 pixels in height.
    EXPECT_LT(r.size().y, 80);
    EXPECT_EQ(strip->color, glm::vec4(0, 0, 0, 1));
    // Hiding and showing both use id 1, and each is given one frame before the view is read.
    ads->HideBanner(1);
    Frames(1);
    EXPECT_FALSE(view->BannerShown());
    ASSERT_TRUE(ads->ShowBanner(1));
    Frames(1);
    EXPECT_TRUE(view->BannerShown());
}

}  // namespace
