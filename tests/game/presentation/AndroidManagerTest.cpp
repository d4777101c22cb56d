/*
 * Runs the haptic effects of AndroidManager against a fake Android bridge that counts class
 * lookups, field reads and calls. One table of kinds lets the loops put every effect through the
 * same steps: the first request builds that effect's manager from a Java constant and the player's
 * view, and later requests reuse it. The managers are static, so the fixture drops them around
 * each test and installs a fresh bridge with vibration on. Single tests then vary the vibration
 * setting, the view's answers, the step that fails, or the bridge itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Trace.h"
#include "game/core/GameManager.h"
#include "game/presentation/AndroidManager.h"
#include "sdk/android/AndroidBridge.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/FakeAndroidBridge.h"
#include "support/EngineTest.h"

using sdk::FakeAndroidBridge;
using Touch = sdk::FakeAndroidBridge::Touch;

namespace {

const char* const CONSTANTS = "android.view.HapticFeedbackConstants";

// One row per kind: the operation, whether its manager exists, and the constant it must read.
struct Kind {
    const char* name;
    bool (*perform)();
    // A lambda without captures converts to a plain function pointer, so each row can look at its
    // own static member through one common type.
    bool (*created)();
    const char* constant;
    // The number expected in HapticRequests once the constant has been read and passed to the
    // view.
    int value;
};
// LONG_PRESS is 0, a real request like the others, so tests compare the whole recorded list
// instead of looking for a non-zero value.
const Kind KINDS[] = {
    {"HapticFeedback", &AndroidManager::HapticFeedback, [] { return AndroidManager::mHapticFeedbackManager != nullptr; },
     "VIRTUAL_KEY", 1},
    {"SuccessFeedback", &AndroidManager::SuccessFeedback,
     [] { return AndroidManager::mConfirmFeedbackManager != nullptr; }, "CONTEXT_CLICK", 6},
    {"RejectFeedback", &AndroidManager::RejectFeedback, [] { return AndroidManager::mRejectFeedbackManager != nullptr; },
     "LONG_PRESS", 0},
    {"InteractFeedback", &AndroidManager::InteractFeedback,
     [] { return AndroidManager::mInteractFeedbackManager != nullptr; }, "KEYBOARD_TAP", 3},
};

class AndroidManagerTest : public EngineTest {
protected:
    // Old managers are dropped before the effects run, so the first request has to build against
    // this test's bridge and its touches are counted there.
    void SetUp() override {
        EngineTest::SetUp();
        AndroidManager::ResetForTests();
        bridge = FakeAndroidBridge::WithHaptics();
        sdk::AndroidBridge::Install(bridge);
        SetVibrate(1);
    }
    void TearDown() override {
        AndroidManager::ResetForTests();
        sdk::AndroidBridge::Install(nullptr);
        EngineTest::TearDown();
    }
    static void SetVibrate(int value) { GameManager::Instance()->Data.Vibrate = value; }
    // Each bool adds 0 or 1, so the sum runs from 0 to 4. A sum of 1 after one effect shows that
    // no other manager was made with it.
    static int CreatedCount() {
        int n = 0;
        for (const Kind& k : KINDS) n += k.created();
        return n;
    }

    // The same object that is installed, kept here to script and count. Assigning a new one has no
    // effect on the manager until it is installed too.
    std::shared_ptr<FakeAndroidBridge> bridge;
};

TEST_F(AndroidManagerTest, WithVibrationOffNothingOnTheBridgeIsTouched) {
    SetVibrate(0);
    for (const Kind& k : KINDS) {
        EXPECT_FALSE(k.perform()) << k.name;
        // Asked twice, because a refused first call could still have left something behind for the
        // second to use.
        EXPECT_FALSE(k.perform()) << k.name;
    }
    EXPECT_EQ(bridge->TotalTouches(), 0);
    EXPECT_EQ(CreatedCount(), 0);
}

TEST_F(AndroidManagerTest, EachKindMakesOneManagerReadsItsConstantOnceAndLeavesTheOthersAlone) {
    for (const Kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        // Without a reset and a new bridge for each row, the second row would see two managers and
        // counts carried over from the first.
        AndroidManager::ResetForTests();
        bridge = FakeAndroidBridge::WithHaptics();
        sdk::AndroidBridge::Install(bridge);

        EXPECT_TRUE(k.perform());
        EXPECT_TRUE(k.created());
        EXPECT_EQ(CreatedCount(), 1) << "kinds are independent";
        EXPECT_TRUE(k.perform());
        EXPECT_TRUE(k.perform());
        EXPECT_EQ(CreatedCount(), 1);
        EXPECT_EQ(bridge->Count(Touch::CLASS, CONSTANTS), 1);
        EXPECT_EQ(bridge->Count(Touch::FIELD, k.constant), 1);
        // Three requests still give 3 reads; building the manager again for each request would
        // give 9.
        EXPECT_EQ(bridge->Count(Touch::FIELD), 3) << "constant, currentActivity and the view, once each";
        EXPECT_EQ(bridge->Count(Touch::CLASS, sdk::EnginePlayer::CLASS_NAME), 1);
        EXPECT_EQ(bridge->Count(Touch::CALL, "performHapticFeedback"), 3);
        EXPECT_EQ(bridge->HapticRequests(), (std::vector<int>{k.value, k.value, k.value}));
    }
}

TEST_F(AndroidManagerTest, TheViewsAnswerIsPassedThrough) {
    // Answers are used up in call order, whichever effect asks: false for the first, true for the
    // second, false for the third.
    bridge->ScriptHapticResults({false, true, false});
    EXPECT_FALSE(AndroidManager::HapticFeedback());
    EXPECT_TRUE(AndroidManager::SuccessFeedback());
    EXPECT_FALSE(AndroidManager::RejectFeedback());
    EXPECT_TRUE(AndroidManager::InteractFeedback());  // script used up: the view says yes
    EXPECT_EQ(bridge->HapticRequests(), (std::vector<int>{1, 6, 0, 3}));
}

TEST_F(AndroidManagerTest, SwitchingVibrationOffAndOnKeepsTheManager) {
    ASSERT_TRUE(AndroidManager::RejectFeedback());
    auto* first = AndroidManager::mRejectFeedbackManager.get();
    SetVibrate(0);
    EXPECT_FALSE(AndroidManager::RejectFeedback());
    EXPECT_EQ(bridge->Count(Touch::CALL), 1) << "no call while off";
    SetVibrate(1);
    EXPECT_TRUE(AndroidManager::RejectFeedback());
    EXPECT_EQ(AndroidManager::mRejectFeedbackManager.get(), first);
}

TEST_F(AndroidManagerTest, AFailingConstructorStoresNothingAndTheNextCallRetries) {
    // Each step of the constructor failing in turn; the error reaches the caller every time.
    const std::pair<Touch, std::string> failures[] = {
        {Touch::CLASS, CONSTANTS},
        {Touch::FIELD, "VIRTUAL_KEY"},
        {Touch::CLASS, sdk::EnginePlayer::CLASS_NAME},
        {Touch::FIELD, sdk::EnginePlayer::CURRENT_ACTIVITY},
        {Touch::FIELD, sdk::EnginePlayer::VIEW_FIELD},
    };
    for (const auto& [kind, member] : failures) {
        SCOPED_TRACE(member);
        // The previous round ended with a working manager. Keeping it would skip the constructor,
        // and the failure set up below would not be reached.
        AndroidManager::ResetForTests();
        // The failure applies once, which is why the second request succeeds without anything
        // being cleared.
        bridge->FailNext(kind, member);
        EXPECT_THROW(AndroidManager::HapticFeedback(), sdk::AndroidJavaException);
        EXPECT_FALSE(AndroidManager::mHapticFeedbackManager);
        EXPECT_TRUE(AndroidManager::HapticFeedback());
        EXPECT_TRUE(AndroidManager::mHapticFeedbackManager);
    }
}

TEST_F(AndroidManagerTest, AViewThatIsNotThereYetIsNotKept) {
    auto activity = bridge->NewObject(sdk::EnginePlayer::ACTIVITY_CLASS);
    // The field exists but holds a null object, unlike the test above, where the read itself
    // fails.
    activity->SetField(sdk::EnginePlayer::VIEW_FIELD, std::shared_ptr<sdk::JavaObject>());
    bridge->AddClass(sdk::EnginePlayer::CLASS_NAME)
        .SetField(sdk::EnginePlayer::CURRENT_ACTIVITY, std::shared_ptr<sdk::JavaObject>(activity));
    EXPECT_THROW(AndroidManager::HapticFeedback(), sdk::AndroidJavaException);
    EXPECT_FALSE(AndroidManager::mHapticFeedbackManager);
    activity->SetField(sdk::EnginePlayer::VIEW_FIELD, std::shared_ptr<sdk::JavaObject>(bridge->PlayerView()));
    EXPECT_TRUE(AndroidManager::HapticFeedback()) << "the view is captured once it exists";
}

TEST_F(AndroidManagerTest, AFailingCallKeepsTheManagerAndReachesTheCaller) {
    bridge->FailNext(Touch::CALL, "performHapticFeedback");
    EXPECT_THROW(AndroidManager::InteractFeedback(), sdk::AndroidJavaException);
    EXPECT_TRUE(AndroidManager::mInteractFeedbackManager);
    EXPECT_TRUE(AndroidManager::InteractFeedback());
    // Still one read after two requests: the second used the kept manager. Only a failing
    // constructor leads to a rebuild, not a failing call.
    EXPECT_EQ(bridge->Count(Touch::FIELD, "KEYBOARD_TAP"), 1);
}

TEST_F(AndroidManagerTest, AMissingClassIsReportedAsNotFound) {
    bridge->RemoveClass(sdk::EnginePlayer::CLASS_NAME);
    // Caught by hand instead of with EXPECT_THROW, because the Java class name and the message are
    // checked as well.
    try {
        AndroidManager::SuccessFeedback();
        FAIL() << "expected an exception";
    } catch (const sdk::AndroidJavaException& e) {
        EXPECT_EQ(e.javaClass(), "java.lang.ClassNotFoundException");
        EXPECT_NE(std::string(e.what()).find(sdk::EnginePlayer::CLASS_NAME), std::string::npos);
    }
    EXPECT_FALSE(AndroidManager::mConfirmFeedbackManager);
}

TEST_F(AndroidManagerTest, TheDesktopBridgeTracesEachEffect) {
    sdk::AndroidBridge::Install(nullptr);  // the desktop stand-in
    std::vector<nlohmann::json> haptics;
    engine::Trace::SetListener([&haptics](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "haptic") haptics.push_back(j);
    });
    for (const Kind& k : KINDS) EXPECT_TRUE(k.perform()) << k.name;
    // Stops the test on a wrong count, since the loop below indexes the events by row.
    ASSERT_EQ(haptics.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(haptics[i]["kind"], KINDS[i].constant);
        EXPECT_EQ(haptics[i]["result"], true);
    }
}

}  // namespace
