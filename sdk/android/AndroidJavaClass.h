#pragma once
#include <string>

#include "sdk/android/AndroidJavaObject.h"

namespace sdk {

// A Java class by its fully qualified name, for its static fields and methods. Constructing one for a
// class the bridge does not know throws AndroidJavaException.
//
//   int key = AndroidJavaClass("android.view.HapticFeedbackConstants").GetStatic<int>("VIRTUAL_KEY");
class AndroidJavaClass : public AndroidJavaObject {
public:
    explicit AndroidJavaClass(const std::string& className);

    const std::string& className() const { return name; }

    template <class T>
    T GetStatic(const std::string& field) const {
        return Convert<T>(Target("read static field '" + field + "'").GetField(field),
                          "static field '" + name + "." + field + "'");
    }
    template <class T = void>
    T CallStatic(const std::string& method, const JavaArgs& args = {}) const {
        JavaValue result = Target("call static '" + method + "'").Call(method, args);
        if constexpr (!std::is_void_v<T>) return Convert<T>(result, "result of '" + name + "." + method + "'");
    }

private:
    std::string name;
};

}  // namespace sdk
