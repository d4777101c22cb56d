#pragma once
#include <functional>
#include <map>
#include <string>

#include "sdk/android/JavaObject.h"

namespace sdk {

// A Java object made of a table of fields and methods, for the desktop stand-in and the test fake.
// An optional observer sees every member touched (before the member is looked up) and may throw.
class PlainJavaObject : public JavaObject {
public:
    using Method = std::function<JavaValue(const JavaArgs&)>;
    enum class Touch { FIELD, CALL };
    using Observer = std::function<void(Touch, const PlainJavaObject&, const std::string& member)>;

    explicit PlainJavaObject(std::string className, bool isClass = false)
        : name(std::move(className)), classObject(isClass) {}

    std::string ClassName() const override { return name; }
    bool IsClass() const { return classObject; }
    JavaValue GetField(const std::string& field) override;
    JavaValue Call(const std::string& method, const JavaArgs& args) override;

    PlainJavaObject& SetField(const std::string& field, JavaValue value);
    PlainJavaObject& RemoveField(const std::string& field);
    PlainJavaObject& SetMethod(const std::string& method, Method body);
    PlainJavaObject& RemoveMethod(const std::string& method);
    void SetObserver(Observer watch) { observer = std::move(watch); }

private:
    std::string name;
    bool classObject;
    std::map<std::string, JavaValue> fields;
    std::map<std::string, Method> methods;
    Observer observer;
};

}  // namespace sdk
