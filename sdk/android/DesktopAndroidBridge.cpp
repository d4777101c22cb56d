/*
 * Builds a small set of Java objects in memory so that haptic calls run on the desktop. A caller
 * finds the player class, reads its activity, then the activity's view, and calls
 * performHapticFeedback there, which emits a trace event. Only the constants class and the player
 * class can be found by name; the activity and the view are reached through fields.
 */
#include "sdk/android/DesktopAndroidBridge.h"

#include "engine/app/Trace.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/PlainJavaObject.h"

namespace sdk {

const char* HapticFeedbackConstants::NameOf(int value) {
    switch (value) {
        case LONG_PRESS: return "LONG_PRESS";
        case VIRTUAL_KEY: return "VIRTUAL_KEY";
        case KEYBOARD_TAP: return "KEYBOARD_TAP";
        case CLOCK_TICK: return "CLOCK_TICK";
        case CONTEXT_CLICK: return "CONTEXT_CLICK";
        case KEYBOARD_RELEASE: return "KEYBOARD_RELEASE";
        case VIRTUAL_KEY_RELEASE: return "VIRTUAL_KEY_RELEASE";
        case TEXT_HANDLE_MOVE: return "TEXT_HANDLE_MOVE";
        case GESTURE_START: return "GESTURE_START";
        case GESTURE_END: return "GESTURE_END";
        case CONFIRM: return "CONFIRM";
        case REJECT: return "REJECT";
        default: return "";
    }
}

namespace {

// Checks the arguments by hand: none at all, a second one or an int64_t is reported as a method
// that does not exist.
JavaValue PerformHapticFeedback(const JavaArgs& args) {
    if (args.size() != 1 || !std::holds_alternative<int32_t>(args[0]))
        throw AndroidJavaException("java.lang.NoSuchMethodError",
                                   "performHapticFeedback takes one int (the feedback constant)");
    const int32_t constant = std::get<int32_t>(args[0]);
    const char* name = HapticFeedbackConstants::NameOf(constant);
    // 1 is traced as "VIRTUAL_KEY"; 2 has no name and is traced as "2".
    const std::string kind = *name ? std::string(name) : std::to_string(constant);
    engine::Trace::Emit("haptic", {{"kind", kind}, {"result", true}});
    return true;
}

}  // namespace

DesktopAndroidBridge::DesktopAndroidBridge() {
    auto constants = std::make_shared<PlainJavaObject>(HapticFeedbackConstants::CLASS_NAME, true);
    using H = HapticFeedbackConstants;
    // The field names come from NameOf, so a constant added here also needs a case there, or it
    // would be stored under an empty name.
    for (int value : {H::LONG_PRESS, H::VIRTUAL_KEY, H::KEYBOARD_TAP, H::CLOCK_TICK, H::CONTEXT_CLICK,
                      H::KEYBOARD_RELEASE, H::VIRTUAL_KEY_RELEASE, H::TEXT_HANDLE_MOVE, H::GESTURE_START,
                      H::GESTURE_END, H::CONFIRM, H::REJECT})
        constants->SetField(H::NameOf(value), int32_t{value});
    classes[H::CLASS_NAME] = constants;

    auto view = std::make_shared<PlainJavaObject>(EnginePlayer::VIEW_CLASS);
    view->SetMethod("performHapticFeedback", &PerformHapticFeedback);
    auto activity = std::make_shared<PlainJavaObject>(EnginePlayer::ACTIVITY_CLASS);
    // Converted to the base pointer so that the value holds the object alternative of JavaValue.
    activity->SetField(EnginePlayer::VIEW_FIELD, std::shared_ptr<JavaObject>(view));
    auto player = std::make_shared<PlainJavaObject>(EnginePlayer::CLASS_NAME, true);
    player->SetField(EnginePlayer::CURRENT_ACTIVITY, std::shared_ptr<JavaObject>(activity));
    classes[EnginePlayer::CLASS_NAME] = player;
}

std::shared_ptr<JavaObject> DesktopAndroidBridge::FindClass(const std::string& className) {
    std::lock_guard lock(mutex);
    auto it = classes.find(className);
    if (it == classes.end()) throw AndroidJavaException("java.lang.ClassNotFoundException", className);
    // Repeated lookups give the same object, shared with the map.
    return it->second;
}

}  // namespace sdk
