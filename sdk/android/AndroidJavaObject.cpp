/*
 * Gives the Java handles their error paths: a null handle, a value of the wrong type and an
 * unknown class each become an AndroidJavaException carrying the name of the matching Java
 * exception.
 */
#include "sdk/android/AndroidJavaObject.h"

#include "sdk/android/AndroidBridge.h"
#include "sdk/android/AndroidJavaClass.h"

namespace sdk {

const char* JavaTypeName(const JavaValue& value) {
    // Indexed by the variant's active alternative, so the order must match the alternatives of
    // JavaValue.
    static const char* const NAMES[] = {"null", "boolean", "int", "long", "float", "double", "String", "object"};
    return NAMES[value.index()];
}

std::string AndroidJavaObject::ClassName() const { return target ? target->ClassName() : std::string("null"); }

JavaObject& AndroidJavaObject::Target(const std::string& what) const {
    if (!target) throw AndroidJavaException("java.lang.NullPointerException", "cannot " + what + " on a null object");
    return *target;
}

void ThrowWrongType(const std::string& what, const char* wanted, const JavaValue& value) {
    throw AndroidJavaException("java.lang.ClassCastException",
                               what + " is " + JavaTypeName(value) + ", not " + wanted);
}

AndroidJavaClass::AndroidJavaClass(const std::string& className)
    : AndroidJavaObject(AndroidBridge::Current()->FindClass(className)), name(className) {
    // Covers a bridge that returns null instead of throwing.
    if (IsNull()) throw AndroidJavaException("java.lang.ClassNotFoundException", className);
}

}  // namespace sdk
