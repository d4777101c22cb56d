#include "game/presentation/AndroidManager.h"

#include <string>

#include "engine/app/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "game/core/GameManager.h"
#include "sdk/android/AndroidJavaClass.h"
#include "sdk/android/EnginePlayer.h"

namespace {

// Vibration setting of the player's record. Without a game manager (only while the application is
// quitting) there is no record to allow it.
bool VibrationOn() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->Data.Vibrate != 0;
}

// The shared pattern of the four kinds: the manager is stored only once its constructor has
// succeeded, so a failure (an exception from the bridge) leaves the slot empty for the next call.
template <class M>
bool Perform(std::unique_ptr<M>& slot) {
    if (!VibrationOn()) return false;
    if (!slot) slot = std::make_unique<M>();
    return slot->Execute();
}

}  // namespace

AndroidManager::FeedbackManager::FeedbackManager(const char* constantName) {
    HapticFeedbackConstantsKey =
        sdk::AndroidJavaClass(sdk::HapticFeedbackConstants::CLASS_NAME).GetStatic<int32_t>(constantName);
    sdk::AndroidJavaClass player(sdk::EnginePlayer::CLASS_NAME);
    sdk::AndroidJavaObject activity = player.GetStatic<sdk::AndroidJavaObject>(sdk::EnginePlayer::CURRENT_ACTIVITY);
    PlayerView = activity.Get<sdk::AndroidJavaObject>(sdk::EnginePlayer::VIEW_FIELD);
    // A view that is not there yet (the activity still starting) must not be kept: the manager
    // would fail on every later call instead of capturing the view next time.
    if (PlayerView.IsNull())
        throw sdk::AndroidJavaException("java.lang.NullPointerException", "the player view is not available yet");
}

bool AndroidManager::FeedbackManager::Execute() {
    const sdk::JavaArgs args{sdk::JavaValue(int32_t{HapticFeedbackConstantsKey})};
    return PlayerView.Call<bool>("performHapticFeedback", args);
}

AndroidManager::HapticFeedbackManager::HapticFeedbackManager() : FeedbackManager("VIRTUAL_KEY") {}
AndroidManager::ConfirmVibrateManager::ConfirmVibrateManager() : FeedbackManager("CONTEXT_CLICK") {}
AndroidManager::RejectVibrateManager::RejectVibrateManager() : FeedbackManager("LONG_PRESS") {}
AndroidManager::InteractVibrateManager::InteractVibrateManager() : FeedbackManager("KEYBOARD_TAP") {}

bool AndroidManager::HapticFeedback() { return Perform(mHapticFeedbackManager); }
bool AndroidManager::SuccessFeedback() { return Perform(mConfirmFeedbackManager); }
bool AndroidManager::RejectFeedback() { return Perform(mRejectFeedbackManager); }
bool AndroidManager::InteractFeedback() { return Perform(mInteractFeedbackManager); }

namespace {

void Feel(bool (*kind)(), const char* moment) {
    try {
        kind();
    } catch (const sdk::AndroidJavaException& e) {
        engine::Log::Warning(std::string("AndroidManager: no haptic feedback for ") + moment + ": " + e.what());
    }
}

}  // namespace

void AndroidManager::ClipGrabbed() { Feel(&InteractFeedback, "a grabbed clip"); }
void AndroidManager::ClipSnapped() { Feel(&SuccessFeedback, "a snapped clip"); }
void AndroidManager::ClipSentBack() { Feel(&RejectFeedback, "a clip sent back"); }
void AndroidManager::ButtonPressed() { Feel(&HapticFeedback, "a button"); }
void AndroidManager::LevelWon() { Feel(&SuccessFeedback, "a win"); }
void AndroidManager::LevelLost() { Feel(&RejectFeedback, "a loss"); }

void AndroidManager::ResetForTests() {
    mHapticFeedbackManager.reset();
    mConfirmFeedbackManager.reset();
    mRejectFeedbackManager.reset();
    mInteractFeedbackManager.reset();
}

HAUL_COMPONENT(AndroidManager) {}
