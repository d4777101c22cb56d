// The game's screens in a real window on a private Xvfb server: the whole game boots from the
// splash scene, and the level flow is walked through lobby, drive, loss and win. Each screen is
// written to a PNG (into $HAULSTRAP_SCREENSHOTS as well when that is set) and checked by colour.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "GameWindowTest.h"
#include "engine/app/Application.h"
#include "engine/app/Random.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/loop/Engine.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "game/gameplay/BuckleBehavior.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/gameplay/SpringBoneSpawner.h"
#include "game/presentation/UIController.h"
#include "support/EngineTest.h"

namespace {

struct Rgb {
    float r, g, b;
};

}  // namespace

class ScreensWindowTest : public GameWindowTest {
protected:
    // Colour of the picture a little inside the left end of a screen object (clear of its label).
    static Rgb LeftEnd(const engine::Texture& shot, engine::GameObject& object) {
        engine::UIRect r = object.GetComponent<engine::Image>()->ScreenRect();
        glm::vec4 c = shot.GetPixel(int(r.min.x + r.size().x * 0.06f), int(r.center().y));
        return {c.r * 255, c.g * 255, c.b * 255};
    }
    // Share of light, nearly white pixels in a rectangle.
    static float WhiteShare(const engine::Texture& shot, engine::UIRect r) {
        return Share(shot, r, [](glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
    }
};

TEST_F(ScreensWindowTest, LobbyCountdownFailAndWinScreens) {
    GameOptions::levelOverride = 1;
    ASSERT_TRUE(engine::SceneManager::Get().LoadNow(0, engine::LoadSceneMode::Single));
    // A main scene that does not say yet where the camera sits behind the vehicle keeps the
    // camera's own start placement (the vehicle stands at the origin) as that distance.
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<CameraFollow>() != nullptr; }, 10));
    CameraFollow* follow = engine::FindObjectOfType<CameraFollow>();
    if (follow->offset == glm::vec3(0)) {
        follow->offset = follow->transform().position();
        follow->smooth = 0.2f;
    }
    GameController* game = nullptr;
    auto state = [&](LevelState s) {
        return [&game, s] {
            game = engine::FindObjectOfType<GameController>();
            return game && game->State() == s;
        };
    };
    ASSERT_TRUE(RunUntil(state(LevelState::Ready), 10)) << "the first level never became ready";
    UIController* ui = engine::FindObjectOfType<UIController>();
    ASSERT_NE(ui, nullptr);
    Frames(20);

    // Lobby of level 1: caption, tutorial, guide, settings and skip; no start button yet.
    auto lobby = Shot("lobby");
    ASSERT_TRUE(lobby);
    EXPECT_EQ(ui->currentLevel->text, "Level 1");
    EXPECT_TRUE(ui->tutorial->activeInHierarchy());
    EXPECT_FALSE(ui->startButton->activeInHierarchy());
    Rgb skip = LeftEnd(*lobby, *ui->skipButton);
    EXPECT_GT(skip.r, 200);  // orange
    EXPECT_LT(skip.b, 120);

    // Strapping starts, then the drive: the countdown is on the screen.
    game->Playing();
    Frames(10);
    auto armed = Shot("armed");
    Rgb start = LeftEnd(*armed, *ui->startButton);
    EXPECT_GT(start.g, 150);  // green
    EXPECT_LT(start.r, 120);
    // The strap in its buckle, as a drop there puts it: the load rides (an item going off would
    // take the camera with it, and the count would give way).
    BuckleBehavior* buckle = nullptr;
    SpringBoneSpawner* strap = nullptr;
    for (BuckleBehavior* b : engine::FindObjectsOfType<BuckleBehavior>())
        if (b->gameObject().name == "Buckle1") buckle = b;
    for (SpringBoneSpawner* s : engine::FindObjectsOfType<SpringBoneSpawner>())
        if (s->gameObject().name == "Strap1") strap = s;
    ASSERT_TRUE(buckle && strap && strap->pivot);
    engine::Transform& clip = strap->pivot->transform();
    clip.SetPosition(buckle->transform().position() + buckle->transform().right());
    clip.SetEulerAngles({0, 0, buckle->transform().eulerAngles().z + 180});
    buckle->Occupy(clip);
    strap->PullTight();
    game->StartGame();
    RunSeconds(1.3);
    auto countdown = Shot("countdown");
    EXPECT_EQ(ui->countDownText->text, "4");
    EXPECT_GT(WhiteShare(*countdown, ui->countDownText->ScreenRect()), 0.05f) << "no big white digit";

    // A loss two seconds in.
    RunSeconds(0.7);
    game->EndGame(false);
    RunSeconds(0.5);
    auto fail = Shot("fail");
    EXPECT_FALSE(ui->countDownText->IsShown());
    engine::GameObject* retry = nullptr;
    engine::ForEachObject([&](engine::GameObject& go) {
        if (go.name == "retryButton" && go.activeInHierarchy()) retry = &go;
    });
    ASSERT_NE(retry, nullptr);
    Rgb retryColour = LeftEnd(*fail, *retry);
    EXPECT_GT(retryColour.r, 200);
    EXPECT_LT(retryColour.b, 120);

    // Retry, then a drive that ends in a win: time, percentage and fireworks.
    game->QuitGame();
    ASSERT_TRUE(RunUntil(state(LevelState::Ready), 10)) << "the retried level never became ready";
    RunSeconds(2.5);
    game->Playing();
    RunSeconds(1.0);
    game->StartGame();
    // Unstrapped cargo may slide off; with the ground disarmed the drive runs its full course.
    engine::FindObjectOfType<GroundBehavior>()->Checking(false);
    bool ended = RunUntil([&] { return game->State() == LevelState::Won || game->State() == LevelState::Lost; }, 9);
    ASSERT_TRUE(ended);
    ASSERT_EQ(game->State(), LevelState::Won);
    RunSeconds(0.9);
    auto win = Shot("win");
    EXPECT_EQ(ui->timeToFinish->text.size(), 8u);
    EXPECT_EQ(ui->playersPercentage->text.back(), '%');
    engine::GameObject* next = nullptr;
    engine::ForEachObject([&](engine::GameObject& go) {
        if (go.name == "continueButton" && go.activeInHierarchy()) next = &go;
    });
    ASSERT_NE(next, nullptr);
    Rgb continueColour = LeftEnd(*win, *next);
    EXPECT_GT(continueColour.g, 150);
    EXPECT_LT(continueColour.r, 120);
}
