/*
 * Maps component type names to their factories and operations, and turns JSON values into typed
 * fields. Lookups go by name or, for a live component, from its runtime type to the registered
 * name and on to the entry. The ReadValue overloads share one contract: they return true after
 * storing the value, or false with the reason in ctx.error. References to objects are the
 * exception in timing, as they are checked at once but looked up in a deferred step.
 */
#include "engine/data/ComponentRegistry.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/JsonExcerpt.h"
#include "engine/data/Template.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
    // The lambda runs once, on the first call, so the hooks are in place before a caller gets the
    // registry. They can use it without capturing it because it is static.
    static ComponentRegistry& instance = []() -> ComponentRegistry& {
        static ComponentRegistry registry;
        // The scene layer sits below this one and reaches the registry only through these hooks.
        Component::SetTypeHooks({
            .typeName = [](const Component& c) -> const std::string* {
                // The name returned is the one stored in the registry entry, not a copy; an
                // unregistered type gives null.
                const ComponentType* type = registry.TypeOf(c);
                return type ? &type->name : nullptr;
            },
            .call = [](Component& c, const std::string& method) { return registry.Call(c, method); },
            .create = [](const std::string& name) -> std::unique_ptr<Component> {
                const ComponentType* type = registry.Find(name);
                return type ? type->create() : nullptr;
            },
        });
        return registry;
    }();
    return instance;
}

// A name that is already present returns its existing entry with the other fields kept, so a
// second Add extends the type and does not start over. The runtime type lookup is not filled here.
ComponentType& ComponentRegistry::Add(const std::string& name) {
    ComponentType& type = types[name];
    type.name = name;
    return type;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
    // typeid on the reference gives the object's actual class. A subclass that is not registered
    // itself is therefore not found, even if its base is.
    auto it = byRtti.find(typeid(component).name());
    return it == byRtti.end() ? nullptr : Find(it->second);
}

// Runs a registered operation by name. An unknown type, an unknown operation and an operation that
// reports failure each log a warning and return false, so the caller need not log again.
bool ComponentRegistry::Call(Component& component, const std::string& method, const MethodArg& arg) {
    const ComponentType* type = TypeOf(component);
    if (!type) {
        Log::Warning("Call '" + method + "': component type is not registered");
        return false;
    }
    auto it = type->methods.find(method);
    if (it == type->methods.end()) {
        Log::Warning("Call: " + type->name + " has no operation '" + method + "'");
        return false;
    }
    std::string error;
    // The operation signals failure by returning false and puts the reason into error.
    if (!it->second(component, arg, error)) {
        Log::Warning("Call " + type->name + "." + method + ": " + error);
        return false;
    }
    return true;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [name, type] : types) names.push_back(name);
    return names;
}

bool ReadValue(const Json& j, bool& out, BindContext& ctx) {
    // Nothing is converted: 1 and "true" are both refused.
    if (!j.is_boolean()) {
        ctx.error = "expected true or false";
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool ReadValue(const Json& j, int& out, BindContext& ctx) {
    long long v;
    if (!j.is_number_integer()) {
        ctx.error = "expected a whole number";
        return false;
    }
    // The type check above refuses 3.0, which JSON stores as a float. Here 3000000000 fails, being
    // whole but beyond 32 bits, and IsJsonInteger catches values too large even for v.
    if (!IsJsonInteger(j, v) || v < INT32_MIN || v > INT32_MAX) {
        ctx.error = "number out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

namespace {
// A finite number within the field limit, read as double first so that nothing overflows a float.
bool ReadLimitedFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // too.
    if (!(std::abs(d) <= FLOAT_FIELD_LIMIT)) return false;
    out = static_cast<float>(d);
    return true;
}
// Built from the constant, so the message follows when the limit changes.
const std::string LIMITED_NUMBER = "a number from -" + std::to_string(static_cast<int>(FLOAT_FIELD_LIMIT)) + " to " +
                                   std::to_string(static_cast<int>(FLOAT_FIELD_LIMIT));
}  // namespace

bool ReadValue(const Json& j, float& out, BindContext& ctx) {
    if (!ReadLimitedFloat(j, out)) {
        ctx.error = "expected " + LIMITED_NUMBER;
        return false;
    }
    return true;
}

bool ReadValue(const Json& j, std::string& out, BindContext& ctx) {
    if (!j.is_string()) {
        ctx.error = "expected a text";
        return false;
    }
    out = j.get<std::string>();
    return true;
}

namespace {
template <int N, class V>
bool ReadVector(const Json& j, V& out, BindContext& ctx) {
    // The length must match exactly; missing components are not filled in and extra ones are not
    // ignored.
    if (!j.is_array() || j.size() != N) {
        ctx.error = "expected an array of " + std::to_string(N) + " numbers";
        return false;
    }
    for (int i = 0; i < N; ++i) {
        float v;
        if (!ReadLimitedFloat(j[static_cast<size_t>(i)], v)) {
            ctx.error = "expected an array of " + std::to_string(N) + " numbers, each " + LIMITED_NUMBER;
            return false;
        }
        // Components are stored as they are read, so [1, 2, "x"] fails with the first two already
        // written. The content of out counts only when the result is true.
        out[i] = v;
    }
    return true;
}
}  // namespace

bool ReadValue(const Json& j, glm::vec2& out, BindContext& ctx) { return ReadVector<2>(j, out, ctx); }
bool ReadValue(const Json& j, glm::vec3& out, BindContext& ctx) { return ReadVector<3>(j, out, ctx); }
bool ReadValue(const Json& j, glm::vec4& out, BindContext& ctx) { return ReadVector<4>(j, out, ctx); }

// Extracts the id from a reference. A null succeeds with an empty id, which is how the caller
// recognises "no object".
bool ReadObjectRef(const Json& j, std::string& id, BindContext& ctx) {
    if (j.is_null()) {
        id.clear();
        return true;
    }
    // The object test comes first because the key lookups need an object. Exactly one key is
    // allowed, so a reference with extra fields is refused.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1) {
        ctx.error = "expected a reference {\"ref\": \"objectId\"} or null";
        return false;
    }
    id = j["ref"].get<std::string>();
    // An empty id given in the file must fail here, or it would pass for null.
    if (id.empty()) {
        ctx.error = "empty reference";
        return false;
    }
    return true;
}

// Null is bound immediately. With an id, true only means that the reference is well formed: the
// object is looked up in the deferred step, which can still fail.
bool ReadReference(const Json& j, BindContext& ctx, std::function<bool(GameObject*, BindContext&)> bind) {
    std::string id;
    if (!ReadObjectRef(j, id, ctx)) return false;
    if (id.empty()) return bind(nullptr, ctx);
    // The closure owns bind and id, since the locals of this call are gone once it returns. It
    // reports errors through the context it is handed at that time.
    ctx.Defer([bind = std::move(bind), id](BindContext& c) {
        GameObject* go = c.FindById(id);
        if (!go) {
            c.error = "no object with id '" + id + "'";
            return false;
        }
        return bind(go, c);
    });
    return true;
}

bool ReadValue(const Json& j, Ref<GameObject>& out, BindContext& ctx) {
    // The target is captured by reference, so the field must stay at its address until the
    // deferred step has run.
    return ReadReference(j, ctx, [&out](GameObject* go, BindContext&) {
        out = go ? Ref<GameObject>(go) : Ref<GameObject>();
        return true;
    });
}

bool ReadValue(const Json& j, std::shared_ptr<const Template>& out, BindContext& ctx) {
    std::string name;
    // Accepts "name", {"template": "name"} or null. Unlike an object reference, further keys
    // beside "template" are tolerated.
    if (j.is_string())
        name = j.get<std::string>();
    else if (j.is_object() && j.contains("template") && j["template"].is_string())
        name = j["template"].get<std::string>();
    else if (j.is_null()) {
        out = nullptr;
        return true;
    } else {
        ctx.error = "expected a template name";
        return false;
    }
    // Loading happens during the read and not in a deferred step. On failure out has already been
    // overwritten with null.
    out = Template::Load(name);
    if (!out) {
        ctx.error = "template '" + name + "' cannot be loaded";
        return false;
    }
    return true;
}

std::string DescribeJson(const Json& j) { return JsonExcerpt(j); }

bool IsJsonInteger(const Json& j, long long& out) {
    // This test also holds for unsigned numbers, which is why they need the range check that
    // follows: 9223372036854775808 is one too many for out.
    if (!j.is_number_integer()) return false;
    // An unsigned number beyond the signed range would wrap round to a negative one.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX)) return false;
    out = j.get<long long>();
    return true;
}

bool IsJsonArray(const Json& j, size_t& size) {
    if (!j.is_array()) return false;
    size = j.size();
    return true;
}

// There is no range check, so index must be below the size that IsJsonArray reported.
const Json& JsonAt(const Json& j, size_t index) { return j[index]; }

}  // namespace engine
