#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Image;
class ParticleSystem;
class Text;
class Texture;
}  // namespace engine

// The screens and HUD of the main scene: loading cover, lobby (level caption, guide, settings and
// skip), start and reset buttons, the drive countdown, the win and fail screens, the tutorial, the
// settings panel and its three toggle pictures. It keeps no game state: the level flow tells it
// what to show. Showing or hiding a screen means activating or deactivating its object.
//
// The operations are virtual so that tests of the flow can put a recording double in its place.
class UIController : public engine::Component {
public:
    // Scene data.
    engine::Ref<engine::GameObject> loadingScreen;
    engine::Ref<engine::GameObject> lobby;
    engine::Ref<engine::Text> currentLevel;
    engine::Ref<engine::GameObject> guide;
    engine::Ref<engine::GameObject> tutorial;
    engine::Ref<engine::GameObject> startButton;
    engine::Ref<engine::GameObject> settingButton;
    engine::Ref<engine::GameObject> resetButton;
    engine::Ref<engine::GameObject> skipButton;
    engine::Ref<engine::GameObject> endGameScreen;
    engine::Ref<engine::GameObject> successScreen;
    engine::Ref<engine::Text> timeToFinish;
    engine::Ref<engine::Text> playersPercentage;
    // The win card's stars, left to right, and the lobby's small line with the level's best.
    engine::Ref<engine::Image> starLeft;
    engine::Ref<engine::Image> starMiddle;
    engine::Ref<engine::Image> starRight;
    engine::Ref<engine::Text> bestResult;
    engine::Ref<engine::GameObject> failScreen;
    engine::Ref<engine::Text> failReason;     // the fail card's sentence
    engine::Ref<engine::Text> countDownText;  // shown and hidden on the label itself
    engine::Ref<engine::GameObject> settingScreen;
    engine::Ref<engine::Image> soundButton;
    engine::Ref<engine::Image> musicButton;
    engine::Ref<engine::Image> vibrationButton;
    std::shared_ptr<engine::Texture> soundOn, soundOff;
    std::shared_ptr<engine::Texture> musicOn, musicOff;
    std::shared_ptr<engine::Texture> vibrationOn, vibrationOff;
    engine::Ref<engine::ParticleSystem> firework;

    // The running countdown (none when stopped).
    engine::RoutineHandle countDown;

    // Every button below the screens gives a haptic tap when pressed.
    void Awake() override;

    // Lobby of a level that has just loaded: guide, caption "Level N", settings and skip buttons.
    virtual void RenderLobby(int level);
    // true: shows the countdown label and counts 5 down to 0, one step a second; false: hides it
    // and stops the count.
    virtual void RenderCountDown(bool display);
    // Win screen (fireworks, time, players' percentage) or fail screen.
    virtual void RenderEndGameScreen(bool success, std::string time);
    // The win card's stars: the first `stars` of the three lit, the others dimmed.
    virtual void RenderStars(int stars);
    // The lobby's line with the best stars won on the level ("BEST" and the stars; empty when it
    // was never won).
    virtual void RenderBestResult(int stars);
    // What lost the level, in words, for the fail card that follows (a new lobby forgets it).
    virtual void ShowLossCause(const std::string& sentence);
    // Said on the fail card when nothing more is known.
    static constexpr const char* FAIL_REASON_UNKNOWN =
        "Part of the load came off the truck.\nTry the straps on other buckles.";
    virtual void EnableTutorial();
    // true: the strapping controls (start and reset); false: the driving view (caption emptied,
    // reset and skip gone).
    virtual void EnableStartButton(bool enable);
    virtual void EnableLoadingScreen(bool enable);
    virtual void EnableSettingScreen(bool enable);
    virtual void ToggleSound(bool on);
    virtual void ToggleMusic(bool on);
    virtual void ToggleVibration(bool on);

    // Where the fireworks go off: this far in front of the main camera (world units), under this
    // point of the screen's height (0 top, 1 bottom).
    static constexpr float FIREWORK_DISTANCE = 18;
    static constexpr float FIREWORK_SCREEN_HEIGHT = 0.3f;
    // An unearned star: the same picture, dark and see-through on the card.
    static constexpr glm::vec4 STAR_UNLIT{0.16f, 0.2f, 0.3f, 0.45f};
    static constexpr glm::vec4 STAR_LIT{1, 1, 1, 1};

private:
    engine::Routine CountDownRoutine();
    void PlaceFireworkInView();
};
