#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace sdk {

class JavaObject;

// A value crossing the bridge: a boxed Java primitive, a string, an object reference or null.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               std::shared_ptr<JavaObject>>;
// The argument array of a Java call (each element a boxed value).
using JavaArgs = std::vector<JavaValue>;

// A Java-side error surfacing through the bridge: a missing class, field or method, a wrong type,
// or an exception thrown by the Java code itself. `javaClass` names the Java exception class.
class AndroidJavaException : public std::runtime_error {
public:
    AndroidJavaException(std::string javaClass, const std::string& message)
        : std::runtime_error(javaClass + ": " + message), exceptionClass(std::move(javaClass)) {}
    const std::string& javaClass() const { return exceptionClass; }

private:
    std::string exceptionClass;
};

// One object (or class, for its static members) on the Java side of the bridge.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    // Fully qualified name of the object's class (of the class itself for a class object).
    virtual std::string ClassName() const = 0;
    // Reads a field (static fields on a class object); throws AndroidJavaException if there is none.
    virtual JavaValue GetField(const std::string& name) = 0;
    // Calls a method (static methods on a class object); throws AndroidJavaException if there is none
    // or the arguments do not fit.
    virtual JavaValue Call(const std::string& method, const JavaArgs& args) = 0;
};

// Readable description of a value's type, for error messages.
const char* JavaTypeName(const JavaValue& value);

}  // namespace sdk
