/*
 * Looks members up by name in two maps and reports a missing one as the matching Java error.
 * Setters and removers return the object so that set-up can be chained, and do not notify the
 * observer.
 */
#include "sdk/android/PlainJavaObject.h"

namespace sdk {

JavaValue PlainJavaObject::GetField(const std::string& field) {
    if (observer) observer(Touch::FIELD, *this, field);
    auto it = fields.find(field);
    if (it == fields.end())
        throw AndroidJavaException("java.lang.NoSuchFieldError",
                                   (classObject ? "no static field '" : "no field '") + field + "' in " + name);
    return it->second;
}

JavaValue PlainJavaObject::Call(const std::string& method, const JavaArgs& args) {
    // Runs before the lookup, so calls to missing methods are seen as well; if the observer
    // throws, the method body does not run.
    if (observer) observer(Touch::CALL, *this, method);
    auto it = methods.find(method);
    if (it == methods.end())
        throw AndroidJavaException("java.lang.NoSuchMethodError", "no method '" + method + "' in " + name);
    return it->second(args);
}

PlainJavaObject& PlainJavaObject::SetField(const std::string& field, JavaValue value) {
    fields[field] = std::move(value);
    return *this;
}

PlainJavaObject& PlainJavaObject::RemoveField(const std::string& field) {
    fields.erase(field);
    return *this;
}

PlainJavaObject& PlainJavaObject::SetMethod(const std::string& method, Method body) {
    methods[method] = std::move(body);
    return *this;
}

PlainJavaObject& PlainJavaObject::RemoveMethod(const std::string& method) {
    methods.erase(method);
    return *this;
}

}  // namespace sdk
