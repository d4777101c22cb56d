/*
 * Lets C++ code read fields and call methods of a Java object with typed results. Get and Call
 * first go through Target, which refuses a null handle, then hand the returned variant to Convert,
 * which picks the branch for T at compile time and checks the alternative held at run time. The
 * texts passed along describe the access and end up in the exception's message.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "sdk/android/JavaObject.h"

namespace sdk {

// A handle to a Java object through the bridge. Reads and calls convert the Java value to the C++
// type asked for and throw AndroidJavaException when the member is missing or has another type.
//
//   AndroidJavaObject view = activity.Get<AndroidJavaObject>("mPlayerView");
//   bool done = view.Call<bool>("performHapticFeedback", {int32_t{1}});
class AndroidJavaObject {
public:
    AndroidJavaObject() = default;  // null
    // Shares ownership, so the object lives at least as long as this handle; a null pointer makes
    // a null handle.
    explicit AndroidJavaObject(std::shared_ptr<JavaObject> object) : target(std::move(object)) {}

    bool IsNull() const { return !target; }
    explicit operator bool() const { return static_cast<bool>(target); }
    const std::shared_ptr<JavaObject>& Raw() const { return target; }
    std::string ClassName() const;

    template <class T>
    T Get(const std::string& field) const {
        return Convert<T>(Target("read field '" + field + "'").GetField(field), "field '" + field + "'");
    }
    template <class T = void>
    T Call(const std::string& method, const JavaArgs& args = {}) const {
        JavaValue result = Target("call '" + method + "'").Call(method, args);
        // With the default void the result is dropped unchecked, whatever its type.
        if constexpr (!std::is_void_v<T>) return Convert<T>(result, "result of '" + method + "'");
    }

protected:
    JavaObject& Target(const std::string& what) const;
    template <class T>
    static T Convert(const JavaValue& value, const std::string& what);

private:
    std::shared_ptr<JavaObject> target;
};

// Being noreturn, it lets the branches of Convert end without a return.
[[noreturn]] void ThrowWrongType(const std::string& what, const char* wanted, const JavaValue& value);

template <class T>
T AndroidJavaObject::Convert(const JavaValue& value, const std::string& what) {
    if constexpr (std::is_same_v<T, AndroidJavaObject>) {
        // A Java null is a valid object result and becomes a null handle, whereas a request for
        // int or bool refuses it.
        if (std::holds_alternative<std::monostate>(value)) return AndroidJavaObject();
        if (auto* o = std::get_if<std::shared_ptr<JavaObject>>(&value)) return AndroidJavaObject(*o);
        ThrowWrongType(what, "object", value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&value)) return *b;
        ThrowWrongType(what, "boolean", value);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) {
        if (auto* i = std::get_if<int32_t>(&value)) return *i;
        ThrowWrongType(what, "int", value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        if (auto* i = std::get_if<int64_t>(&value)) return *i;
        // A Java int widens to long without loss. The reverse is refused: asking for int when the
        // value is a long throws.
        if (auto* i = std::get_if<int32_t>(&value)) return *i;
        ThrowWrongType(what, "long", value);
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* f = std::get_if<float>(&value)) return *f;
        ThrowWrongType(what, "float", value);
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* d = std::get_if<double>(&value)) return *d;
        if (auto* f = std::get_if<float>(&value)) return *f;
        ThrowWrongType(what, "double", value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&value)) return *s;
        ThrowWrongType(what, "String", value);
    } else if constexpr (std::is_same_v<T, JavaValue>) {
        return value;
    } else {
        // The condition depends on T, so it fails only when this branch is instantiated for an
        // unsupported type.
        static_assert(sizeof(T) == 0, "no Java counterpart for this type");
    }
}

}  // namespace sdk
