#pragma once
#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"
#include "sdk/android/AndroidJavaObject.h"

// Short haptic feedback through the Android player view. Each kind asks the view to perform one
// standard Android effect and returns whether it did; nothing happens while the player's record has
// vibration off. A kind's manager is made on its first use and kept; if making it fails (the bridge
// throws), nothing is kept and the next call tries again.
class AndroidManager : public engine::Component {
public:
    // What every kind's manager holds: the effect's constant, read once from
    // android.view.HapticFeedbackConstants, and the player view, captured once.
    class FeedbackManager {
    public:
        int32_t HapticFeedbackConstantsKey = 0;
        sdk::AndroidJavaObject PlayerView;
        // Asks the view to perform the effect; its answer is the result.
        bool Execute();

    protected:
        explicit FeedbackManager(const char* constantName);
    };
    class HapticFeedbackManager : public FeedbackManager {
    public:
        HapticFeedbackManager();  // "VIRTUAL_KEY"
    };
    class ConfirmVibrateManager : public FeedbackManager {
    public:
        ConfirmVibrateManager();  // "CONTEXT_CLICK"
    };
    class RejectVibrateManager : public FeedbackManager {
    public:
        RejectVibrateManager();  // "LONG_PRESS"
    };
    class InteractVibrateManager : public FeedbackManager {
    public:
        InteractVibrateManager();  // "KEYBOARD_TAP"
    };

    static inline std::unique_ptr<HapticFeedbackManager> mHapticFeedbackManager;
    static inline std::unique_ptr<ConfirmVibrateManager> mConfirmFeedbackManager;
    static inline std::unique_ptr<RejectVibrateManager> mRejectFeedbackManager;
    static inline std::unique_ptr<InteractVibrateManager> mInteractFeedbackManager;

    static bool HapticFeedback();
    static bool SuccessFeedback();
    static bool RejectFeedback();
    static bool InteractFeedback();

    // The moments of the game a player feels, each one kind: grabbing a clip is a light tap, a clip
    // snapping into a buckle and a won level confirm, a clip sent back and a lost level reject, an
    // on-screen button is a key tap. Unlike the kinds themselves they never throw: a bridge that
    // fails is logged and the game goes on without the effect.
    static void ClipGrabbed();   // InteractFeedback
    static void ClipSnapped();   // SuccessFeedback
    static void ClipSentBack();  // RejectFeedback
    static void ButtonPressed(); // HapticFeedback
    static void LevelWon();      // SuccessFeedback
    static void LevelLost();     // RejectFeedback

    // Tests: forgets the four managers.
    static void ResetForTests();
};
