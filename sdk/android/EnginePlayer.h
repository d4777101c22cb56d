#pragma once

namespace sdk {

// Names of the engine's Android player as the bridge sees it: the player class, its static field with
// the running activity, and the activity's field holding the player view (a android.view.View).
struct EnginePlayer {
    static constexpr const char* CLASS_NAME = "com.haulstrap.engine.EnginePlayer";
    static constexpr const char* CURRENT_ACTIVITY = "currentActivity";
    static constexpr const char* VIEW_FIELD = "mPlayerView";
    static constexpr const char* ACTIVITY_CLASS = "com.haulstrap.engine.EnginePlayerActivity";
    static constexpr const char* VIEW_CLASS = "com.haulstrap.engine.EnginePlayerView";
};

// android.view.HapticFeedbackConstants as Android defines them.
struct HapticFeedbackConstants {
    static constexpr const char* CLASS_NAME = "android.view.HapticFeedbackConstants";
    static constexpr int LONG_PRESS = 0;
    static constexpr int VIRTUAL_KEY = 1;
    static constexpr int KEYBOARD_TAP = 3;
    static constexpr int CLOCK_TICK = 4;
    static constexpr int CONTEXT_CLICK = 6;
    static constexpr int KEYBOARD_RELEASE = 7;
    static constexpr int VIRTUAL_KEY_RELEASE = 8;
    static constexpr int TEXT_HANDLE_MOVE = 9;
    static constexpr int GESTURE_START = 12;
    static constexpr int GESTURE_END = 13;
    static constexpr int CONFIRM = 16;
    static constexpr int REJECT = 17;
    // The constant's name for a value ("" if it is none of the above).
    static const char* NameOf(int value);
};

}  // namespace sdk
