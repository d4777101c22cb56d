/*
 * Switches the game's screens, buttons and labels between lobby, driving and end-of-level states,
 * on calls from outside. RenderLobby sets the starting state, EnableStartButton changes what is
 * shown once play is under way, and RenderEndGameScreen shows the win or loss card. These methods
 * keep little state of their own beyond the `countDown` routine handle, which RenderCountDown and
 * the routine share so that one count runs at a time. Widgets are reached through scene
 * references, and a missing one is skipped, so a scene may leave parts out.
 */
#include "game/presentation/UIController.h"

#include "engine/app/Random.h"
#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/presentation/AndroidManager.h"

namespace {

const engine::WaitForSeconds ONE_SECOND{1.0f};

// A screen left out of the scene is simply not shown.
void Show(const engine::Ref<engine::GameObject>& screen, bool visible) {
    if (screen) screen->SetActive(visible);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetPicture(const engine::Ref<engine::Image>& button, const std::shared_ptr<engine::Texture>& picture) {
    if (button) button->SetSprite(picture);
}

}  // namespace

void UIController::Awake() {
    // Adds a shared listener to the buttons found under this object; a button placed elsewhere in
    // the scene does not get it from here.
    for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true))
        button->AddListener(&AndroidManager::ButtonPressed);
}

// Returns the screen to the start of a level. The tutorial card is not raised here, so a level
// that wants it needs EnableTutorial as well.
void UIController::RenderLobby(int level) {
    Show(lobby, true);
    Show(guide, true);
    Show(startButton, false);
    Show(endGameScreen, false);
    SetText(currentLevel, "Level " + std::to_string(level));
    // Resets the sentence left by an earlier loss. ShowLossCause therefore has to come after this
    // call, or its text is overwritten; without it, the loss card shows this default.
    SetText(failReason, FAIL_REASON_UNKNOWN);
    RenderCountDown(false);
    Show(settingButton, true);
    Show(skipButton, true);
}

void UIController::ShowLossCause(const std::string& sentence) { SetText(failReason, sentence); }

// Asking for the count while one is running starts it afresh from 5; passing false stops it and
// hides the label.
void UIController::RenderCountDown(bool display) {
    if (countDownText) countDownText->SetEnabled(display);
    // A count still running would write over the new one, so there is only ever one.
    if (countDown) {
        StopRoutine(countDown);
        countDown = {};
    }
    if (display) countDown = StartRoutine(CountDownRoutine());
}

engine::Routine UIController::CountDownRoutine() {
    SetText(countDownText, "");
    // Shows 5 down to 0 with a second after each number, six waits in all, so the 0 stays up for
    // its own second before the routine ends.
    for (int n = 5; n >= 0; --n) {
        SetText(countDownText, std::to_string(n));
        co_await ONE_SECOND;
    }
    // Reached only when the count runs out by itself. Clearing the handle tells RenderCountDown
    // there is nothing left to stop; the label stays enabled until RenderCountDown(false).
    countDown = {};
}

// Stops any count first, so it cannot go on over the end card. The time is used only for a win,
// and a loss shows the reason already in its label. Stars and best result are drawn by their own
// methods, RenderStars and RenderBestResult.
void UIController::RenderEndGameScreen(bool success, std::string time) {
    RenderCountDown(false);
    Show(endGameScreen, true);
    if (success) {
        if (firework) {
            // The effect is moved before it is played, so the bursts start in front of the
            // camera's present position.
            PlaceFireworkInView();
            firework->Play();
        }
        // Both cards are set in either branch, because the one from an earlier result may still be
        // active.
        Show(successScreen, true);
        Show(failScreen, false);
        SetText(timeToFinish, time);
        // This percentage is drawn at random on each win; it is not worked out from the time or
        // the stars.
        SetText(playersPercentage, std::to_string(engine::Random::Range(50, 90)) + "%");
    } else {
        Show(successScreen, false);
        Show(failScreen, true);
    }
}

// The particles live in the world while the camera follows the vehicle down the road: the bursts
// are set off where the camera is looking, in the upper part of the picture above the win card.
void UIController::PlaceFireworkInView() {
    // The caller must have checked `firework`, which is used below without a test. With no main
    // camera the effect keeps its old position and still plays.
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Centred across the screen, with the height given as a fraction of the screen's, so the spot
    // suits any resolution.
    glm::vec2 spot(float(engine::Screen::width) * 0.5f, float(engine::Screen::height) * FIREWORK_SCREEN_HEIGHT);
    firework->transform().SetPosition(camera->ScreenToWorldPoint(spot, FIREWORK_DISTANCE));
}

void UIController::RenderStars(int stars) {
    // Pointers to the references let the loop treat the three separate fields as a row, filled
    // from the left: 2 stars light the left and middle ones. Counts below 0 or above 3 do no harm,
    // giving none or all three.
    const engine::Ref<engine::Image>* row[] = {&starLeft, &starMiddle, &starRight};
    for (int i = 0; i < 3; ++i)
        if (*row[i]) (*row[i])->color = i < stars ? STAR_LIT : STAR_UNLIT;
}

void UIController::RenderBestResult(int stars) {
    std::string line;
    // With no stars the line stays empty, which clears a result left from another level. With 2
    // stars it reads BEST followed by two filled stars and one hollow one.
    if (stars > 0) {
        line = "BEST ";
        for (int i = 0; i < 3; ++i) line += i < stars ? "\u2605" : "\u2606";
    }
    SetText(bestResult, line);
}

void UIController::EnableTutorial() { Show(tutorial, true); }

// Settings, guide and tutorial card go away whichever value is passed. True offers start and reset
// and leaves the skip button as it was; false also removes reset, skip and the level label. Only
// RenderLobby brings the settings and skip buttons back among the methods here.
void UIController::EnableStartButton(bool enable) {
    Show(settingButton, false);
    if (enable) {
        Show(resetButton, true);
    } else {
        Show(resetButton, false);
        Show(skipButton, false);
        SetText(currentLevel, "");
    }
    Show(startButton, enable);
    Show(guide, false);
    Show(tutorial, false);
}

void UIController::EnableLoadingScreen(bool enable) { Show(loadingScreen, enable); }

void UIController::EnableSettingScreen(bool enable) { Show(settingScreen, enable); }

// Changes only the button's picture; the sound setting itself is not touched here. The music and
// vibration toggles work the same way.
void UIController::ToggleSound(bool on) { SetPicture(soundButton, on ? soundOn : soundOff); }

void UIController::ToggleMusic(bool on) { SetPicture(musicButton, on ? musicOn : musicOff); }

void UIController::ToggleVibration(bool on) { SetPicture(vibrationButton, on ? vibrationOn : vibrationOff); }

// The quoted names are the keys by which scene data fills these fields, so renaming one here means
// changing the scene data too.
HAUL_COMPONENT(UIController) {
    t.Field("loadingScreen", &UIController::loadingScreen);
    t.Field("lobby", &UIController::lobby);
    t.Field("currentLevel", &UIController::currentLevel);
    t.Field("guide", &UIController::guide);
    t.Field("tutorial", &UIController::tutorial);
    t.Field("startButton", &UIController::startButton);
    t.Field("settingButton", &UIController::settingButton);
    t.Field("resetButton", &UIController::resetButton);
    t.Field("skipButton", &UIController::skipButton);
    t.Field("endGameScreen", &UIController::endGameScreen);
    t.Field("successScreen", &UIController::successScreen);
    t.Field("timeToFinish", &UIController::timeToFinish);
    t.Field("playersPercentage", &UIController::playersPercentage);
    t.Field("starLeft", &UIController::starLeft);
    t.Field("starMiddle", &UIController::starMiddle);
    t.Field("starRight", &UIController::starRight);
    t.Field("bestResult", &UIController::bestResult);
    t.Field("failScreen", &UIController::failScreen);
    t.Field("failReason", &UIController::failReason);
    t.Field("countDownText", &UIController::countDownText);
    t.Field("settingScreen", &UIController::settingScreen);
    t.Field("soundButton", &UIController::soundButton);
    t.Field("musicButton", &UIController::musicButton);
    t.Field("vibrationButton", &UIController::vibrationButton);
    t.Field("soundOn", &UIController::soundOn);
    t.Field("soundOff", &UIController::soundOff);
    t.Field("musicOn", &UIController::musicOn);
    t.Field("musicOff", &UIController::musicOff);
    t.Field("vibrationOn", &UIController::vibrationOn);
    t.Field("vibrationOff", &UIController::vibrationOff);
    t.Field("firework", &UIController::firework);
    // Methods are registered under a name as well. ShowLossCause, RenderEndGameScreen, RenderStars
    // and RenderBestResult are not in this list.
    t.Method("RenderLobby", &UIController::RenderLobby);
    t.Method("RenderCountDown", &UIController::RenderCountDown);
    t.Method("EnableTutorial", &UIController::EnableTutorial);
    t.Method("EnableStartButton", &UIController::EnableStartButton);
    t.Method("EnableLoadingScreen", &UIController::EnableLoadingScreen);
    t.Method("EnableSettingScreen", &UIController::EnableSettingScreen);
    t.Method("ToggleSound", &UIController::ToggleSound);
    t.Method("ToggleMusic", &UIController::ToggleMusic);
    t.Method("ToggleVibration", &UIController::ToggleVibration);
}
