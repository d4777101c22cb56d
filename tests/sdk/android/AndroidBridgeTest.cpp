#include <gtest/gtest.h>

#include "sdk/android/AndroidBridge.h"
#include "sdk/android/AndroidJavaClass.h"
#include "sdk/android/DesktopAndroidBridge.h"
#include "sdk/android/EnginePlayer.h"
#include "sdk/android/FakeAndroidBridge.h"

using namespace sdk;

namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
    void TearDown() override { AndroidBridge::Install(nullptr); }

    static std::string JavaErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const AndroidJavaException& e) {
            return e.javaClass();
        }
        return "";
    }
};

TEST_F(AndroidBridgeTest, DesktopHasAndroidsHapticConstants) {
    AndroidBridge::Install(std::make_shared<DesktopAndroidBridge>());
    AndroidJavaClass constants("android.view.HapticFeedbackConstants");
    const std::pair<const char*, int> table[] = {
        {"LONG_PRESS", 0}, {"VIRTUAL_KEY", 1}, {"KEYBOARD_TAP", 3}, {"CLOCK_TICK", 4}, {"CONTEXT_CLICK", 6},
        {"KEYBOARD_RELEASE", 7}, {"VIRTUAL_KEY_RELEASE", 8}, {"TEXT_HANDLE_MOVE", 9}, {"CONFIRM", 16}, {"REJECT", 17}};
    for (auto& [name, value] : table) EXPECT_EQ(constants.GetStatic<int>(name), value) << name;
}

TEST_F(AndroidBridgeTest, DesktopPlayerViewPerformsEffects) {
    AndroidJavaClass player(EnginePlayer::CLASS_NAME);
    auto activity = player.GetStatic<AndroidJavaObject>(EnginePlayer::CURRENT_ACTIVITY);
    ASSERT_FALSE(activity.IsNull());
    EXPECT_EQ(activity.ClassName(), EnginePlayer::ACTIVITY_CLASS);
    auto view = activity.Get<AndroidJavaObject>(EnginePlayer::VIEW_FIELD);
    EXPECT_TRUE(view.Call<bool>("performHapticFeedback", {int32_t{1}}));
    EXPECT_EQ(JavaErrorOf([&] { view.Call<bool>("performHapticFeedback", {std::string("1")}); }),
              "java.lang.NoSuchMethodError");
}

TEST_F(AndroidBridgeTest, MissingMembersWrongTypesAndNullObjectsRaiseJavaErrors) {
    AndroidJavaClass constants("android.view.HapticFeedbackConstants");
    AndroidJavaObject none;
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* error;
    } cases[] = {
        {"unknown class", [] { AndroidJavaClass("android.os.Vibrator"); }, "java.lang.ClassNotFoundException"},
        {"unknown field", [&] { constants.GetStatic<int>("BUZZ"); }, "java.lang.NoSuchFieldError"},
        {"unknown method", [&] { constants.CallStatic<bool>("vibrate"); }, "java.lang.NoSuchMethodError"},
        {"int read as object", [&] { constants.GetStatic<AndroidJavaObject>("VIRTUAL_KEY"); },
         "java.lang.ClassCastException"},
        {"int read as string", [&] { constants.GetStatic<std::string>("VIRTUAL_KEY"); },
         "java.lang.ClassCastException"},
        {"call on null", [&] { none.Call<bool>("performHapticFeedback"); }, "java.lang.NullPointerException"},
        {"field of null", [&] { none.Get<int>("x"); }, "java.lang.NullPointerException"},
    };
    for (const Case& c : cases) EXPECT_EQ(JavaErrorOf(c.action), c.error) << c.what;
}

TEST_F(AndroidBridgeTest, FakeCountsTouchesAndFailsOnScript) {
    auto fake = FakeAndroidBridge::Create();
    AndroidBridge::Install(fake);
    auto& cls = fake->AddClass("com.example.Thing");
    auto inner = fake->NewObject("com.example.Inner");
    inner->SetMethod("answer", [](const JavaArgs& args) -> JavaValue { return static_cast<int32_t>(args.size()); });
    cls.SetField("VALUE", int32_t{42}).SetField("inner", std::shared_ptr<JavaObject>(inner));

    AndroidJavaClass thing("com.example.Thing");
    EXPECT_EQ(thing.GetStatic<int>("VALUE"), 42);
    auto object = thing.GetStatic<AndroidJavaObject>("inner");
    EXPECT_EQ(object.Call<int>("answer", {int32_t{1}, true, std::string("x")}), 3);
    EXPECT_EQ(fake->Count(FakeAndroidBridge::Touch::CLASS, "com.example.Thing"), 1);
    EXPECT_EQ(fake->Count(FakeAndroidBridge::Touch::FIELD), 2);
    EXPECT_EQ(fake->Count(FakeAndroidBridge::Touch::CALL, "answer"), 1);
    EXPECT_EQ(fake->TotalTouches(), 4);

    fake->FailNext(FakeAndroidBridge::Touch::FIELD, "VALUE", 2);
    EXPECT_THROW(thing.GetStatic<int>("VALUE"), AndroidJavaException);
    EXPECT_THROW(thing.GetStatic<int>("VALUE"), AndroidJavaException);
    EXPECT_EQ(thing.GetStatic<int>("VALUE"), 42);
    EXPECT_EQ(JavaErrorOf([] { AndroidJavaClass("com.example.Other"); }), "java.lang.ClassNotFoundException");
    EXPECT_EQ(fake->Count(FakeAndroidBridge::Touch::CLASS, "com.example.Other"), 1) << "misses count too";
    fake->ClearCounts();
    EXPECT_EQ(fake->TotalTouches(), 0);
}

TEST_F(AndroidBridgeTest, ObjectsOutlivingTheirFakeStopCounting) {
    std::shared_ptr<PlainJavaObject> view;
    {
        auto fake = FakeAndroidBridge::WithHaptics();
        view = fake->PlayerView();
    }
    EXPECT_EQ(AndroidJavaObject(view).Call<bool>("performHapticFeedback", {int32_t{1}}), true);
}

}  // namespace
