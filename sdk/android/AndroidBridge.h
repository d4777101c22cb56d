#pragma once
#include <memory>
#include <string>

#include "sdk/android/JavaObject.h"

namespace sdk {

// The way into the Java side: classes by fully qualified name. On a phone this is the JNI; on the
// desktop a stand-in with the few classes the game uses; in tests a scriptable fake.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    // The class object of `className`; throws AndroidJavaException ("java.lang.ClassNotFoundException").
    virtual std::shared_ptr<JavaObject> FindClass(const std::string& className) = 0;

    // The bridge in use (the desktop stand-in unless another was installed).
    static std::shared_ptr<AndroidBridge> Current();
    // Installs a bridge for the rest of the run (nullptr: back to the desktop stand-in).
    static void Install(std::shared_ptr<AndroidBridge> bridge);
};

}  // namespace sdk
