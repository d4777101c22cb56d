#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

using Json = nlohmann::json;
class Template;

// Argument of an operation called by name (a button binding, Invoke).
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

// Context of one scene or template build: resolves references by id once every object exists.
class BindContext {
public:
    virtual ~BindContext() = default;
    // The object with this id in the file being built (nullptr if none).
    virtual GameObject* FindById(const std::string& id) const = 0;
    // Runs after every object of the file exists; return false (and set error) to refuse the file.
    virtual void Defer(std::function<bool(BindContext&)> fixup) = 0;
    std::string error;  // why the last value was refused
};

// No number field of a real scene comes near this; beyond it (or not finite) a value is refused.
constexpr float FLOAT_FIELD_LIMIT = 1.0e6f;

// Value readers for scene fields. Other modules add overloads for their own handle types
// (materials, textures, clips...), found by argument-dependent lookup.
bool ReadValue(const Json& j, bool& out, BindContext& ctx);
bool ReadValue(const Json& j, int& out, BindContext& ctx);
bool ReadValue(const Json& j, float& out, BindContext& ctx);
bool ReadValue(const Json& j, std::string& out, BindContext& ctx);
bool ReadValue(const Json& j, glm::vec3& out, BindContext& ctx);
bool ReadValue(const Json& j, glm::vec2& out, BindContext& ctx);
bool ReadValue(const Json& j, glm::vec4& out, BindContext& ctx);
bool ReadValue(const Json& j, Ref<GameObject>& out, BindContext& ctx);
bool ReadValue(const Json& j, std::shared_ptr<const Template>& out, BindContext& ctx);

// A value for a message: its JSON text, cut short (engine/data/JsonExcerpt.h: a hostile file may
// nest a value deeper than writing it out could follow, or make it megabytes long).
std::string DescribeJson(const Json& j);

// Helpers for the reference readers below.
bool ReadObjectRef(const Json& j, std::string& id, BindContext& ctx);
bool IsJsonInteger(const Json& j, long long& out);
bool IsJsonArray(const Json& j, size_t& size);
const Json& JsonAt(const Json& j, size_t index);

// Enumerations are written as their number.
template <class E>
    requires std::is_enum_v<E>
bool ReadValue(const Json& j, E& out, BindContext& ctx) {
    long long v;
    if (!IsJsonInteger(j, v) || v < INT32_MIN || v > INT32_MAX) {
        ctx.error = "expected a whole number";
        return false;
    }
    out = static_cast<E>(v);
    return true;
}

// Reads a reference {"ref": "objectId"} (or null, which calls `bind` with nullptr at once); once
// every object of the file exists, `bind` gets the object and reports a mismatch through ctx.error.
bool ReadReference(const Json& j, BindContext& ctx, std::function<bool(GameObject* object, BindContext& ctx)> bind);

// A component reference is written {"ref": "objectId"}: the component of that type on that object.
template <class T>
    requires std::is_base_of_v<Component, T>
bool ReadValue(const Json& j, Ref<T>& out, BindContext& ctx) {
    return ReadReference(j, ctx, [&out](GameObject* go, BindContext& c) {
        if (!go) {
            out = nullptr;
            return true;
        }
        T* component = go->GetComponent<T>();
        if (!component) {
            c.error = "object '" + go->name + "' has no component of the referenced type";
            return false;
        }
        out = Ref<T>(component);
        return true;
    });
}

template <class V>
bool ReadValue(const Json& j, std::vector<V>& out, BindContext& ctx) {
    size_t n;
    if (!IsJsonArray(j, n)) {
        ctx.error = "expected an array";
        return false;
    }
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (!ReadValue(JsonAt(j, i), out[i], ctx)) {
            ctx.error = "element " + std::to_string(i) + ": " + ctx.error;
            return false;
        }
    return true;
}

// How one registered component type is created, filled from data and called by name.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Field name -> reader that sets the field on a component of this type.
    std::map<std::string, std::function<bool(Component&, const Json&, BindContext&)>> fields;
    // Operation name -> call. The argument is checked against what the operation takes.
    std::map<std::string, std::function<bool(Component&, const MethodArg&, std::string& error)>> methods;
    // An object with a component of such a type is one body of the physics world; a scene file may
    // create only so many (SceneLoader).
    bool physicsBody = false;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    ComponentType& Add(const std::string& name);
    const ComponentType* Find(const std::string& name) const;
    // The registered type of a component (nullptr if it was not registered).
    const ComponentType* TypeOf(const Component& component) const;
    // Calls an operation of a component by name; false (with a logged warning) if unknown.
    bool Call(Component& component, const std::string& method, const MethodArg& arg = {});
    std::vector<std::string> Names() const;

private:
    friend class ComponentTypeBuilderBase;
    std::map<std::string, ComponentType> types;
    std::map<std::string, std::string> byRtti;  // typeid name -> registered name
public:
    void NoteRtti(const std::string& rttiName, const std::string& name) { byRtti[rttiName] = name; }
};

// Fluent registration of one component type:
//   HAUL_COMPONENT(CarController) { t.Field("offset", &CarController::offset); t.Method("Move", &CarController::Move); }
template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(const std::string& name) : type(ComponentRegistry::Get().Add(name)) {
        type.create = [] { return std::unique_ptr<Component>(new T()); };
        ComponentRegistry::Get().NoteRtti(typeid(T).name(), name);
    }

    // The member may belong to T or to one of its bases.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    ComponentTypeBuilder& Field(const std::string& name, V C::*member) {
        type.fields[name] = [member](Component& c, const Json& j, BindContext& ctx) {
            return ReadValue(j, static_cast<T&>(c).*member, ctx);
        };
        return *this;
    }
    // A number field refused outside [min, max] (counts that size allocations, loops...).
    template <class V, class C>
        requires std::is_base_of_v<C, T> && std::is_arithmetic_v<V>
    ComponentTypeBuilder& Field(const std::string& name, V C::*member, V min, V max) {
        type.fields[name] = [member, min, max](Component& c, const Json& j, BindContext& ctx) {
            V v{};
            if (!ReadValue(j, v, ctx)) return false;
            if (v < min || v > max) {
                ctx.error = std::to_string(v) + " is outside " + std::to_string(min) + " to " + std::to_string(max);
                return false;
            }
            static_cast<T&>(c).*member = v;
            return true;
        };
        return *this;
    }
    // Marks the type as making its object a physics body (ComponentType::physicsBody).
    ComponentTypeBuilder& PhysicsBody() {
        type.physicsBody = true;
        return *this;
    }
    // A field with a custom reader (for setters or derived values).
    ComponentTypeBuilder& FieldWith(const std::string& name, std::function<bool(T&, const Json&, BindContext&)> read) {
        type.fields[name] = [read](Component& c, const Json& j, BindContext& ctx) {
            return read(static_cast<T&>(c), j, ctx);
        };
        return *this;
    }

    template <class C>
        requires std::is_base_of_v<C, T>
    ComponentTypeBuilder& Method(const std::string& name, void (C::*fn)()) {
        type.methods[name] = [fn](Component& c, const MethodArg&, std::string&) {
            (static_cast<T&>(c).*fn)();
            return true;
        };
        return *this;
    }
    template <class A, class C>
        requires std::is_base_of_v<C, T>
    ComponentTypeBuilder& Method(const std::string& name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        type.methods[name] = [fn](Component& c, const MethodArg& arg, std::string& error) {
            if (auto* v = std::get_if<Arg>(&arg)) {
                (static_cast<T&>(c).*fn)(*v);
                return true;
            }
            if constexpr (std::is_same_v<Arg, float>)
                if (auto* i = std::get_if<int>(&arg)) {
                    (static_cast<T&>(c).*fn)(static_cast<float>(*i));
                    return true;
                }
            error = "wrong argument type";
            return false;
        };
        return *this;
    }

private:
    ComponentType& type;
};

#define HAUL_COMPONENT_CONCAT2(a, b) a##b
#define HAUL_COMPONENT_CONCAT(a, b) HAUL_COMPONENT_CONCAT2(a, b)
// Defines the registration of component type `Type` under its own name; the body fills `t` (a
// ComponentTypeBuilder). Write it at the start of a line of the type's .cpp: the build lists every
// such line of a module (cmake/ComponentList.cmake) and calls the registrations explicitly, so a
// type cannot go missing when its module is linked as a static library.
#define HAUL_COMPONENT(Type)                                                                          \
    static void HAUL_COMPONENT_CONCAT(haulDescribe_, Type)(::engine::ComponentTypeBuilder<Type> & t); \
    extern "C" void HAUL_COMPONENT_CONCAT(haulRegisterComponent_, Type)() {                           \
        ::engine::ComponentTypeBuilder<Type> builder(#Type);                                          \
        HAUL_COMPONENT_CONCAT(haulDescribe_, Type)(builder);                                          \
    }                                                                                                 \
    static void HAUL_COMPONENT_CONCAT(haulDescribe_, Type)(::engine::ComponentTypeBuilder<Type> & t)

}  // namespace engine
