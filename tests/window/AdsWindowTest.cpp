// The sandbox ad network's pictures in a real window on a private Xvfb server: the banner under
// the lobby, an interstitial with its close control, and a rewarded video counting down. Each is
// written to a PNG (into $HAULSTRAP_SCREENSHOTS as well when that is set) and checked by colour.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "XvfbDisplay.h"
#include "engine/app/Application.h"
#include "engine/app/Random.h"
#include "engine/app/Time.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/SandboxAdView.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "sdk/mediation/SandboxAdNetwork.h"
#include "support/EngineTest.h"

using Corvane::Sdk::Services::Ads::AdManager;

namespace {

XvfbDisplay* gXvfb = nullptr;
std::string gXvfbError;

class AdsWindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        if (!XvfbDisplay::Available()) return;
        gXvfb = new XvfbDisplay();
        if (!gXvfb->Start(gXvfbError)) {
            delete gXvfb;
            gXvfb = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete gXvfb;
        gXvfb = nullptr;
    }
    void SetUp() override {
        if (!XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(gXvfb, nullptr) << gXvfbError;
        EngineTest::SetUp();
        engine::Application::isHeadless = false;
        UseRealAssets();
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        engine::Random::Seed(7);
        engine::Texture::PurgeCache();  // pictures uploaded to an earlier test's window are gone with it
        sdk::MediationSdk::Install(nullptr);
        saved = sdk::SandboxAdNetwork::Settings();
        sdk::SandboxAdNetwork::Settings().autoClose = false;  // a person closes it here
        std::string error;
        ASSERT_TRUE(window.Open(error)) << error;
        engine::Engine::Get().AddSystem(&window);
    }
    void TearDown() override {
        if (!gXvfb) return;
        GameOptions::levelOverride.reset();
        sdk::SandboxAdNetwork::Settings() = saved;
        engine::Engine::Get().RemoveSystem(&window);
        EngineTest::TearDown();
        sdk::MediationSdk::Install(nullptr);
        window.Close();
    }
    bool RunUntil(const std::function<bool()>& done, double limit) {
        double end = engine::Time::timeAsDouble + limit;
        while (!done()) {
            if (engine::Time::timeAsDouble > end) return false;
            Frames(1);
        }
        return true;
    }
    std::shared_ptr<engine::Texture> Shot(const std::string& name) {
        std::string path = (tempDir / (name + ".png")).string();
        EXPECT_TRUE(window.SaveScreenshot(path));
        if (const char* dir = std::getenv("HAULSTRAP_SCREENSHOTS")) {
            std::filesystem::create_directories(dir);
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::string error;
        auto image = engine::Texture::LoadFile(path, &error);
        EXPECT_TRUE(image) << error;
        return image;
    }
    static engine::GameObject* Named(const std::string& name) {
        engine::GameObject* found = nullptr;
        engine::ForEachObject([&](engine::GameObject& go) {
            if (go.name == name && go.activeInHierarchy()) found = &go;
        });
        return found;
    }
    static engine::UIRect RectOf(const std::string& name) {
        engine::GameObject* go = Named(name);
        EXPECT_NE(go, nullptr) << name;
        return go ? go->GetComponent<engine::Graphic>()->ScreenRect() : engine::UIRect{};
    }
    // Share of pixels in a rectangle for which `test` holds.
    static float Share(const engine::Texture& shot, engine::UIRect r, const std::function<bool(glm::vec4)>& test) {
        int hit = 0, all = 0;
        for (int y = int(r.min.y); y < int(r.max.y); y += 2)
            for (int x = int(r.min.x); x < int(r.max.x); x += 2) {
                ++all;
                if (test(shot.GetPixel(x, y))) ++hit;
            }
        return all ? float(hit) / float(all) : 0;
    }
    static bool Dark(glm::vec4 c) { return c.r < 0.2f && c.g < 0.2f && c.b < 0.25f; }
    static bool Light(glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }

    engine::WindowSystem window;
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
