// Screens and HUD on the headless engine, with the screens of the real main scene.
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Random.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessSystem.h"
#include "game/core/GameManager.h"
#include "game/presentation/AndroidManager.h"
#include "game/presentation/UIController.h"
#include "sdk/android/AndroidBridge.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/FakeAndroidBridge.h"

using engine::GameObject;

namespace {

// Every object below `root` (root included), by name.
void Collect(GameObject& root, std::map<std::string, GameObject*>& out) {
    // Children are visited after their parent and a repeated name overwrites the earlier entry, so
    // for duplicates the object visited last is the one the map keeps.
    out[root.name] = &root;
    for (int i = 0; i < root.transform().childCount(); ++i) Collect(root.transform().GetChild(i)->gameObject(), out);
}

}  // namespace

// Fixture that builds the real screens once per test and then calls UIController directly, in the
// order the level flow would. Nothing here reacts to the buttons, so a test must make each state
// change itself.
class UIControllerTest : public EngineTest {
protected:
    // A failed ASSERT returns from this method only, but GoogleTest then skips the test body, so
    // no test runs with a null ui.
    void SetUp() override {
        EngineTest::SetUp();
        UseRealAssets();
        // The size is fixed before anything is built, because literal points in the tests count on
        // it: x 270 is the middle of a 540 pixel wide screen.
        engine::Screen::width = 540;
        engine::Screen::height = 960;
        // The "ui" object of the main scene and an empty target for its button bindings: the screens
        // exactly as the game has them, without the level flow that would drive them.
        std::ifstream in(engine::Assets::Path("scenes/main.json"));
        // If the file can't be read or isn't valid JSON, parse throws, and GoogleTest reports that
        // as a failure of the test.
        nlohmann::json scene = nlohmann::json::parse(in);
        nlohmann::json objects = nlohmann::json::array();
        for (auto& o : scene["objects"])
            if (o.value("id", "") == "ui") objects.push_back(o);
        // Exactly one match is required, so a second object with the same id fails here as well as
        // a missing one.
        ASSERT_EQ(objects.size(), 1u) << "main.json has no object with id 'ui'";
        // The entry lists no components, so the bindings have an object to point at but no flow
        // code behind it. Its name is what the binding test compares with b.target->name.
        objects.push_back({{"id", "gameController"}, {"name", "GameController"}});
        engine::Scene* s = engine::SceneManager::Get().SceneForNewObjects();
        ASSERT_NE(s, nullptr);
        std::string error;
        // BuildObjects fills error through the reference, and the assertion prints it when the
        // build fails.
        ASSERT_TRUE(engine::SceneLoader::BuildObjects(objects, *s, "main.json", error)) << error;
        ui = engine::FindObjectOfType<UIController>(true);
        ASSERT_NE(ui, nullptr);
        // The map is filled once, after the build. Objects created or renamed later are not found
        // by Named.
        Collect(ui->gameObject(), named);
        Frames(1);
    }

    // Returns a reference, so there is no null to hand back for an unknown name; the exception
    // fails the one test that asked and names the object.
    GameObject& Named(const std::string& name) {
        auto it = named.find(name);
        if (it == named.end()) throw std::runtime_error("no screen object named " + name);
        return *it->second;
    }
    // activeInHierarchy also needs every parent to be active. An unset reference counts as hidden,
    // so a missing screen looks the same as a hidden one here; the first test is what tells them
    // apart.
    bool Shown(const engine::Ref<GameObject>& screen) const { return screen && screen->activeInHierarchy(); }
    std::string Caption() const { return ui->currentLevel->text; }
    bool CountDownShown() const { return ui->countDownText->IsShown(); }

    // What the lobby shows, as a set of names, to compare whole states at once.
    std::set<std::string> Visible() const {
        // Comparing the whole set catches a screen left on by mistake as well as one that failed
        // to appear. The countdown is added separately because it is a text label and not one of
        // the screen objects.
        std::set<std::string> v;
        const std::pair<const char*, engine::Ref<GameObject>> screens[] = {
            {"loading", ui->loadingScreen}, {"lobby", ui->lobby},         {"guide", ui->guide},
            {"tutorial", ui->tutorial},     {"start", ui->startButton},   {"setting", ui->settingButton},
            {"reset", ui->resetButton},     {"skip", ui->skipButton},     {"end", ui->endGameScreen},
            {"success", ui->successScreen}, {"fail", ui->failScreen},     {"settings", ui->settingScreen}};
        for (auto& [name, ref] : screens)
            if (Shown(ref)) v.insert(name);
        if (ui->countDownText->IsShown()) v.insert("countdown");
        return v;
    }

    // The button a tap at the centre of that object would press.
    engine::Button* ButtonUnder(GameObject& object) {
        // Asks the UI what lies at the centre of the object instead of trusting the object itself.
        // If something else covers that point, the result differs from the object's own button and
        // the caller's comparison fails.
        engine::RectTransform::Frame frame;
        if (!engine::RectTransform::Resolve(object, frame)) return nullptr;
        return engine::UI::ButtonAt(frame.rect.center());
    }

    // Not owned: the scene holds the controller and the objects that named points to.
    UIController* ui = nullptr;
    std::map<std::string, GameObject*> named;
};

TEST_F(UIControllerTest, TheMainSceneSetsEveryScreenOfTheController) {
    EXPECT_TRUE(ui->loadingScreen && ui->lobby && ui->currentLevel && ui->guide && ui->tutorial && ui->startButton &&
                ui->settingButton && ui->resetButton && ui->skipButton && ui->endGameScreen && ui->successScreen &&
                ui->timeToFinish && ui->playersPercentage && ui->failScreen && ui->countDownText && ui->settingScreen &&
                ui->soundButton && ui->musicButton && ui->vibrationButton && ui->firework);
    // The loop goes over addresses of the members, so each picture is tested in place without
    // copying its shared pointer.
    for (auto* picture : {&ui->soundOn, &ui->soundOff, &ui->musicOn, &ui->musicOff, &ui->vibrationOn, &ui->vibrationOff})
        EXPECT_TRUE(*picture);
    // The built-in player and scripts press these by object name.
    EXPECT_EQ(ui->startButton->name, "startButton");
    // Named throws if the object has been renamed, and the check then fails if it carries no
    // Button.
    EXPECT_TRUE(Named("continueButton").GetComponent<engine::Button>());
    EXPECT_TRUE(Named("retryButton").GetComponent<engine::Button>());
    // The first load is covered until the level is ready; the toggles start "on" like the flags.
    EXPECT_TRUE(Shown(ui->loadingScreen));
    // Compares the texture the button shows with the controller's own "on" texture, so a scene
    // that gives the button another picture fails.
    EXPECT_EQ(ui->soundButton->sprite, ui->soundOn);
    EXPECT_EQ(ui->musicButton->sprite, ui->musicOn);
    EXPECT_EQ(ui->vibrationButton->sprite, ui->vibrationOn);
}

// Reads the bindings as data and clicks nothing, so a wrong method name or argument in the scene
// shows up here without running the flow.
TEST_F(UIControllerTest, ButtonsCallTheLevelFlowOperations) {
    struct Call {
        const char* method;
        // Left as {} for a call that takes no argument; it is compared with the binding's own
        // argument just as true and false are.
        engine::MethodArg arg;
    };
    struct Case {
        const char* button;
        std::vector<Call> calls;  // in the order the button makes them
    };
    const Case cases[] = {
        {"startButton", {{"StartGame", {}}}},
        {"resetButton", {{"ResetAll", {}}}},
        {"skipButton", {{"ShowRewardAds", {}}}},
        {"settingButton", {{"ToggleSetting", true}}},
        {"closeButton", {{"ToggleSetting", false}}},
        // Leaving an end screen is where the interstitials are asked for: paced after a win,
        // always after a loss.
        {"continueButton", {{"ShowInterAds", true}, {"QuitGame", {}}}},
        {"retryButton", {{"ShowInterAds", false}, {"QuitGame", {}}}},
        {"soundButton", {{"ToggleSound", {}}}},
        {"musicButton", {{"ToggleMusic", {}}}},
        {"vibrationButton", {{"ToggleVibration", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = Named(c.button).GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        // The sizes must agree before the loop indexes onClick, and this also catches an extra
        // binding that the table doesn't list.
        ASSERT_EQ(button->onClick.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const engine::ButtonBinding& b = button->onClick[i];
            ASSERT_TRUE(b.target);
            // Two different things share this name: the object the binding points at, and the
            // component type on which the method is looked up.
            EXPECT_EQ(b.target->name, "GameController");
            EXPECT_EQ(b.component, "GameController");
            EXPECT_EQ(b.method, c.calls[i].method);
            EXPECT_EQ(b.arg, c.calls[i].arg);
        }
    }
}

TEST_F(UIControllerTest, CountDownShowsFiveToZeroAtOneSecondSteps) {
    ui->RenderLobby(3);
    EXPECT_FALSE(CountDownShown());
    double started = engine::Time::timeAsDouble;
    ui->RenderCountDown(true);
    EXPECT_TRUE(CountDownShown());
    // Starts with the label as it reads right after the call, at time 0. From then on an entry is
    // added only when the text differs from the last one seen.
    std::vector<std::pair<std::string, double>> changes{{ui->countDownText->text, 0.0}};
    // Eight seconds is longer than the count itself, so a stray step after 0 would be recorded as
    // a seventh entry and fail the size check.
    while (engine::Time::timeAsDouble - started < 8) {
        Frames(1);
        if (ui->countDownText->text != changes.back().first)
            changes.emplace_back(ui->countDownText->text, engine::Time::timeAsDouble - started);
    }
    ASSERT_EQ(changes.size(), 6u);
    for (int n = 5; n >= 0; --n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(changes[5 - n].first, std::to_string(n));
        // For n = 3 the entry is changes[2] and the expected time is 2 s. A change is only seen
        // after a whole frame, so one sixtieth of a second is allowed, plus a little for rounding.
        EXPECT_NEAR(changes[5 - n].second, 5 - n, 1.0 / 60 + 1e-6);
    }
    // It ends after six seconds, and 0 stays until the label is hidden.
    EXPECT_FALSE(ui->countDown);
    EXPECT_TRUE(CountDownShown());
}

TEST_F(UIControllerTest, ALossHidesTheCountDownAtOnceAndTheNextDriveCountsFromFive) {
    ui->RenderLobby(4);
    ui->EnableStartButton(true);
    ui->RenderCountDown(true);
    ui->EnableStartButton(false);
    // Steps fall at 1 s and 2 s, so the label goes 5, 4, 3. The extra 0.05 s keeps the check clear
    // of the frame on which the step happens.
    RunSeconds(2.05);
    EXPECT_EQ(ui->countDownText->text, "3");

    ui->RenderEndGameScreen(false, "00:00:09");
    EXPECT_FALSE(CountDownShown());
    EXPECT_FALSE(ui->countDown);
    // A marker the countdown would never write. The count was about 2 s in, so its remaining steps
    // would fall well within the next 6 s and replace the marker if it were still running.
    ui->countDownText->text = "untouched";
    RunSeconds(6);
    EXPECT_EQ(ui->countDownText->text, "untouched") << "a stopped countdown wrote its label";

    // Retry: a fresh lobby and a fresh drive.
    ui->RenderLobby(4);
    EXPECT_FALSE(CountDownShown());
    ui->EnableStartButton(true);
    ui->RenderCountDown(true);
    EXPECT_TRUE(CountDownShown());
    // The marker from above must be gone: a new count writes its first number at once and does not
    // wait for the first step.
    EXPECT_EQ(ui->countDownText->text, "5");
    RunSeconds(1.05);
    EXPECT_EQ(ui->countDownText->text, "4");
}

// The fail card tells what lost this level; the next level's card never repeats an old story.
TEST_F(UIControllerTest, TheFailCardSaysWhatLostThisLevelOnly) {
    ASSERT_TRUE(ui->failReason);
    ui->RenderLobby(4);
    // Read after RenderLobby, which makes it the text a level starts with when no cause has been
    // given.
    const std::string unknown = ui->failReason->text;
    EXPECT_EQ(unknown, UIController::FAIL_REASON_UNKNOWN);
    EXPECT_EQ(unknown.find("Fasten more straps"), std::string::npos);
    // The cause is given before the fail screen is rendered, so RenderEndGameScreen must leave the
    // text alone. RenderLobby is the call that puts the default back, which the second loss below
    // confirms.
    ui->ShowLossCause("The red crate wasn't under a strap - it slid off as the truck sped up.");
    ui->RenderEndGameScreen(false, "00:00:09");
    EXPECT_EQ(ui->failReason->text, "The red crate wasn't under a strap - it slid off as the truck sped up.");
    ui->RenderLobby(5);
    ui->RenderEndGameScreen(false, "00:00:04");
    EXPECT_EQ(ui->failReason->text, unknown);
}

TEST_F(UIControllerTest, StartingTheCountDownTwiceLeavesOneCount) {
    ui->RenderCountDown(true);
    // Stops between two steps: the first count shows 3 and is due to change half a second later.
    RunSeconds(2.5);
    ui->RenderCountDown(true);
    EXPECT_EQ(ui->countDownText->text, "5");
    RunSeconds(0.6);  // the first count would step to 2 here
    EXPECT_EQ(ui->countDownText->text, "5");
    // The second count is now 1.1 s old, just past its first step, so 4 can only come from the
    // restarted count.
    RunSeconds(0.5);
    EXPECT_EQ(ui->countDownText->text, "4");
}

TEST_F(UIControllerTest, WinScreenShowsTimePercentageWithinFiftyToEightyNineAndFireworks) {
    // A fixed seed makes all 2000 draws the same on every run, so the coverage check below can't
    // fail by chance.
    engine::Random::Seed(20240611);
    std::vector<int> drawn;
    for (int i = 0; i < 2000; ++i) {
        ui->RenderEndGameScreen(true, "00:01:15");
        const std::string& text = ui->playersPercentage->text;
        ASSERT_EQ(text.back(), '%') << text;
        int value = std::stoi(text.substr(0, text.size() - 1));
        // Turning the number back into text rejects anything but a plain integer. With "57.5%",
        // stoi would give 57, and "57%" doesn't match.
        ASSERT_EQ(std::to_string(value) + "%", text);
        ASSERT_GE(value, 50);
        ASSERT_LE(value, 89);
        drawn.push_back(value);
    }
    std::set<int> seen(drawn.begin(), drawn.end());
    // 50 to 89 inclusive is 40 values. In 2000 fair draws a given value is missed with a chance of
    // (39/40)^2000, around 1e-22, so a gap would mean the range is cut short.
    EXPECT_EQ(seen.size(), 40u) << "every value 50..89 turns up in 2000 fair draws";

    // The same seed gives the same percentages.
    engine::Random::Seed(20240611);
    // This repeats the first result only if the percentage comes from engine::Random, the
    // generator that was seeded.
    ui->RenderEndGameScreen(true, "00:01:15");
    EXPECT_EQ(ui->playersPercentage->text, std::to_string(drawn[0]) + "%");

    EXPECT_EQ(ui->timeToFinish->text, "00:01:15");
    EXPECT_TRUE(Shown(ui->endGameScreen));
    EXPECT_TRUE(Shown(ui->successScreen));
    EXPECT_FALSE(Shown(ui->failScreen));
    EXPECT_TRUE(ui->firework->isPlaying());
}

TEST_F(UIControllerTest, FailScreenShowsNoWinAndNoFireworks) {
    ui->RenderEndGameScreen(true, "00:00:03");
    // Stopped by hand, so the last check shows that a loss doesn't start the fireworks; it doesn't
    // show that a loss stops running ones.
    ui->firework->Stop();
    ui->RenderEndGameScreen(false, "00:00:04");
    EXPECT_TRUE(Shown(ui->failScreen));
    EXPECT_FALSE(Shown(ui->successScreen));
    EXPECT_FALSE(ui->firework->isPlaying());
}

TEST_F(UIControllerTest, CaptionAndButtonsFollowTheLevelStates) {
    ui->RenderLobby(12);
    // The loading screen starts out visible and would otherwise appear in the set below.
    ui->EnableLoadingScreen(false);
    EXPECT_EQ(Caption(), "Level 12");
    EXPECT_EQ(Visible(), (std::set<std::string>{"lobby", "guide", "setting", "skip"}));

    ui->EnableStartButton(true);  // first clip grabbed
    EXPECT_EQ(Caption(), "Level 12");
    // The first grab swaps guide and setting for start and reset; skip stays until the drive
    // begins.
    EXPECT_EQ(Visible(), (std::set<std::string>{"lobby", "start", "reset", "skip"}));

    ui->RenderCountDown(true);  // start pressed
    ui->EnableStartButton(false);
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(Visible(), (std::set<std::string>{"lobby", "countdown"}));

    // Longer than the whole count. The label would still show 0 at this point, so its absence from
    // the next set means the win screen took it down.
    RunSeconds(7);
    ui->RenderEndGameScreen(true, "00:00:12");
    EXPECT_EQ(Visible(), (std::set<std::string>{"lobby", "end", "success"}));

    ui->EnableLoadingScreen(true);  // continue
    // The lobby is rendered while the loading screen covers it. The end and success screens must
    // be gone by the time the cover is lifted.
    ui->RenderLobby(13);
    ui->EnableLoadingScreen(false);
    EXPECT_EQ(Caption(), "Level 13");
    EXPECT_EQ(Visible(), (std::set<std::string>{"lobby", "guide", "setting", "skip"}));
}

// RenderLobby neither hides a tutorial that is showing nor brings back one that was dismissed;
// only the armed start button ends it. The loading screen is still up here, which doesn't matter
// because Shown checks active state and not what covers what.
TEST_F(UIControllerTest, TutorialShowsUntilTheFirstGrabAndTheLobbyLeavesItAlone) {
    ui->EnableTutorial();
    ui->RenderLobby(1);
    EXPECT_TRUE(Shown(ui->tutorial));
    ui->EnableStartButton(true);
    EXPECT_FALSE(Shown(ui->tutorial));
    ui->RenderLobby(2);
    EXPECT_FALSE(Shown(ui->tutorial));
}

TEST_F(UIControllerTest, SettingsPanelAndTogglePictures) {
    ui->EnableLoadingScreen(false);
    ui->RenderLobby(5);
    ui->EnableSettingScreen(true);
    EXPECT_TRUE(Shown(ui->settingScreen));
    // Each row ties one toggle method to its button image and its two pictures through member
    // pointers, so a mix-up such as the music toggle changing the sound button fails on its own
    // row.
    struct Case {
        const char* name;
        void (UIController::*toggle)(bool);
        engine::Ref<engine::Image> UIController::*button;
        std::shared_ptr<engine::Texture> UIController::*on;
        std::shared_ptr<engine::Texture> UIController::*off;
    };
    const Case cases[] = {
        {"sound", &UIController::ToggleSound, &UIController::soundButton, &UIController::soundOn, &UIController::soundOff},
        {"music", &UIController::ToggleMusic, &UIController::musicButton, &UIController::musicOn, &UIController::musicOff},
        {"vibration", &UIController::ToggleVibration, &UIController::vibrationButton, &UIController::vibrationOn,
         &UIController::vibrationOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // If both pictures were the same texture, the two sprite checks below would pass whatever
        // the toggle did.
        EXPECT_NE(ui->*c.on, ui->*c.off);
        (ui->*c.toggle)(false);
        // Off is tried first because the buttons start as on; the second call then proves that the
        // picture comes back.
        EXPECT_EQ((ui->*c.button)->sprite, ui->*c.off);
        (ui->*c.toggle)(true);
        EXPECT_EQ((ui->*c.button)->sprite, ui->*c.on);
    }
    // The panel takes the taps while it is open.
    EXPECT_EQ(ButtonUnder(Named("soundButton")), Named("soundButton").GetComponent<engine::Button>());
    EXPECT_EQ(ButtonUnder(Named("closeButton")), Named("closeButton").GetComponent<engine::Button>());
    // A point near the edge of the 540x960 screen, away from the two buttons checked above. It
    // must count as a control too, so that the open panel holds back drags meant for the 3D view.
    EXPECT_TRUE(engine::UI::IsPointOverControl({270, 900}));
    ui->EnableSettingScreen(false);
    EXPECT_FALSE(Shown(ui->settingScreen));
}

// The lobby sits over the 3D view: its captions and hints must not swallow the drags of the clips,
// and each control must be tappable and on the screen, on a small and on a tall phone.
TEST_F(UIControllerTest, ControlsAreOnScreenAndHintsLetDragsThrough) {
    // Two sizes with the same 9:16 shape but different scale, and one much taller at 9:20.
    const std::pair<int, int> screens[] = {{540, 960}, {1080, 2400}, {720, 1280}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Only the size changes between passes. Nothing is rebuilt and no frame is run, so
        // positions must be worked out from the current Screen values when they are asked for.
        engine::Screen::width = w;
        engine::Screen::height = h;
        ui->EnableLoadingScreen(false);
        ui->EnableTutorial();
        ui->RenderLobby(1);
        for (float y : {0.3f, 0.5f, 0.7f})
            for (float x : {0.25f, 0.5f, 0.75f})
                EXPECT_FALSE(engine::UI::IsPointOverControl({x * w, y * h})) << "ready, at " << x << "," << y;
        // Arming hides the tutorial and guide and brings up start and reset, so the middle of the
        // view has to be checked again for drags.
        ui->EnableStartButton(true);
        for (float y : {0.3f, 0.5f, 0.7f})
            EXPECT_FALSE(engine::UI::IsPointOverControl({0.5f * w, y * h})) << "armed, at y " << y;

        for (const char* name : {"startButton", "resetButton", "skipButton"}) {
            SCOPED_TRACE(name);
            GameObject& object = Named(name);
            EXPECT_EQ(ButtonUnder(object), object.GetComponent<engine::Button>());
            engine::UIRect r = object.GetComponent<engine::Image>()->ScreenRect();
            // Leaves a margin of 2% on each side: on 540x960 the button must lie within x 10.8 to
            // 529.2 and y 19.2 to 940.8.
            EXPECT_GE(r.min.x, 0.02f * w);
            EXPECT_LE(r.max.x, 0.98f * w);
            EXPECT_GE(r.min.y, 0.02f * h);
            EXPECT_LE(r.max.y, 0.98f * h);
        }
        ui->RenderEndGameScreen(true, "00:00:07");
        EXPECT_EQ(ButtonUnder(Named("continueButton")), Named("continueButton").GetComponent<engine::Button>());
        // Goes straight from the win card to the fail card, so the retry button is reachable only
        // if the win card has been taken away.
        ui->RenderEndGameScreen(false, "00:00:07");
        EXPECT_EQ(ButtonUnder(Named("retryButton")), Named("retryButton").GetComponent<engine::Button>());
        // The settings button shows only before the first grab, so the lobby is rendered afresh to
        // bring it back.
        ui->RenderLobby(2);
        EXPECT_EQ(ButtonUnder(Named("settingButton")), Named("settingButton").GetComponent<engine::Button>());
    }
}

TEST_F(UIControllerTest, TheLevelCaptionStaysBetweenTheSettingsAndSkipButtons) {
    const std::pair<int, int> screens[] = {{540, 960}, {1080, 2400}, {720, 1280}};
    for (auto [w, h] : screens) {
        engine::Screen::width = w;
        engine::Screen::height = h;
        // The last value is the largest 32-bit int, which gives the longest caption a positive
        // level can have.
        for (int level : {1, 7, 42, 100, 1000, 2147483647}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", level " + std::to_string(level));
            ui->RenderLobby(level);
            engine::RectTransform::Frame frame;
            ASSERT_TRUE(engine::RectTransform::Resolve(ui->currentLevel->gameObject(), frame));
            // fontSize is in layout units, and frame.unit.x turns it into pixels for the current
            // screen. FittedPixelSize then gives the size at which the caption fits its rectangle,
            // which may be smaller.
            const float px = ui->currentLevel->fontSize * frame.unit.x;
            const float fitted = ui->currentLevel->FittedPixelSize(frame.rect, px);
            auto glyphs = ui->currentLevel->Layout(frame.rect, px);
            ASSERT_FALSE(glyphs.empty());
            // The starting values lie far outside any screen, so the first glyph replaces them
            // all. With no glyphs they would remain and make the checks meaningless, hence the
            // assertion above.
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
            for (auto& g : glyphs) {
                left = std::min(left, g.min.x);
                right = std::max(right, g.max.x);
                top = std::min(top, g.min.y);
                bottom = std::max(bottom, g.max.y);
            }
            // The outline reaches beyond the glyph boxes, so its width is added on both sides
            // before measuring the gap to the buttons.
            const float outline = ui->currentLevel->outlineWidth * frame.unit.x;
            EXPECT_GT(left - outline, ui->settingButton->GetComponent<engine::Image>()->ScreenRect().max.x);
            EXPECT_LT(right + outline, ui->skipButton->GetComponent<engine::Image>()->ScreenRect().min.x);
            // A second line would add roughly another text height and go past 1.2 times the fitted
            // size.
            EXPECT_LT(bottom - top, fitted * 1.2f) << "one line";
            // Level 100 falls between the two conditions on purpose of neither: it may shrink or
            // keep its size, and only its position and single line are checked.
            if (level < 100) {
                EXPECT_FLOAT_EQ(fitted, px) << "short captions keep their size";
            }
            if (level >= 1000) {
                EXPECT_GT(fitted, px * 0.3f) << "still readable";
            }
        }
    }
}

TEST_F(UIControllerTest, EveryButtonShowsItsPressAndGivesAHapticTap) {
    AndroidManager::ResetForTests();
    auto bridge = sdk::FakeAndroidBridge::WithHaptics();
    sdk::AndroidBridge::Install(bridge);
    // The vibration switch is kept in this field, and at 0 the haptic calls return false without
    // reaching the bridge, so it must be on for the taps to be counted.
    GameManager::Instance()->Data.Vibrate = 1;

    // A real press on the settings button: pressed look while the finger is down, the tap on release.
    ui->EnableLoadingScreen(false);
    ui->RenderLobby(3);
    Frames(1);
    engine::RectTransform::Frame frame;
    ASSERT_TRUE(engine::RectTransform::Resolve(*ui->settingButton, frame));
    auto* setting = ui->settingButton->GetComponent<engine::Button>();
    engine::HeadlessSystem input;  // samples the pointer and runs the buttons each frame
    // The engine is given the address of a local object, so it must be removed before the test
    // returns. Keep to EXPECT between here and RemoveSystem: a failing ASSERT would leave early
    // with the pointer still registered.
    engine::Engine::Get().AddSystem(&input);
    engine::Input::Reset();
    // The injected press takes effect only when the next frame samples the pointer, so each
    // injection is followed by Frames(1).
    engine::Input::InjectPointer(engine::PointerAction::DOWN, frame.rect.center().x, frame.rect.center().y);
    Frames(1);
    EXPECT_TRUE(setting->isPressed());
    EXPECT_NE(setting->CurrentTint(), setting->normalColor);
    EXPECT_LT(setting->CurrentScale(), 1.0f);
    EXPECT_TRUE(bridge->HapticRequests().empty()) << "the tap comes with the click";
    engine::Input::InjectPointer(engine::PointerAction::UP, frame.rect.center().x, frame.rect.center().y);
    Frames(1);
    EXPECT_FALSE(setting->isPressed());
    // Comparing the whole list proves that press and release together gave exactly one tap, of the
    // kind used for buttons.
    EXPECT_EQ(bridge->HapticRequests(), (std::vector<int>{sdk::HapticFeedbackConstants::VIRTUAL_KEY}));
    engine::Engine::Get().RemoveSystem(&input);
    engine::Input::Reset();

    // Every other button too, also those on screens hidden when the scene was made.
    auto buttons = ui->gameObject().GetComponentsInChildren<engine::Button>(true);
    // Keeps the loop below from passing with few or no buttons; ten is the number in the binding
    // test's table.
    EXPECT_GE(buttons.size(), 10u);
    for (engine::Button* button : buttons) {
        SCOPED_TRACE(button->gameObject().name);
        const size_t before = bridge->HapticRequests().size();
        // Clicks directly, without a pointer, so buttons on hidden screens are covered. The tap
        // belongs to the click and not to its bindings: continueButton has two bindings and must
        // still add just one request.
        button->Click();
        EXPECT_EQ(bridge->HapticRequests().size(), before + 1);
        EXPECT_NE(button->pressedColor, button->normalColor) << "a visible pressed state";
        EXPECT_LT(button->pressedScale, 1.0f);
    }
    // The manager and the installed bridge outlive this test, so both are put back; otherwise
    // later tests would send their haptics to this fake.
    AndroidManager::ResetForTests();
    sdk::AndroidBridge::Install(nullptr);
}
