#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/android/AndroidBridge.h"

namespace sdk {

class PlainJavaObject;

// The desktop stand-in: android.view.HapticFeedbackConstants with Android's values, and the engine
// player (currentActivity → player view) whose performHapticFeedback(int) writes a "haptic" trace
// event naming the effect and reports it performed. Any other class is not found.
class DesktopAndroidBridge : public AndroidBridge {
public:
    DesktopAndroidBridge();
    std::shared_ptr<JavaObject> FindClass(const std::string& className) override;

private:
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<PlainJavaObject>> classes;
};

}  // namespace sdk
