/*
 * Runs a button's click and reads the button from scene data. The reader checks the component and
 * method names of each onClick binding against the component registry at load time, and Click
 * later finds that component on the target by type name and calls the method through the same
 * registry. Code can also add listeners, which run after the bindings. The pressed and hovered
 * flags feed the tint and scale; Click itself looks at interactable alone.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/render/Material.h"

namespace engine {

// Ids start at 1 and are not reused, even after RemoveAllListeners, so an old id cannot remove a
// newer listener.
int Button::AddListener(std::function<void()> listener) {
    listeners.emplace_back(nextListener, std::move(listener));
    return nextListener++;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners, [id](auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() { listeners.clear(); }

// Clears both flags so that a button disabled in mid-press is not still tinted or shrunk when
// enabled again.
void Button::OnDisable() {
    pressed = false;
    hovered = false;
}

// The order is the priority: a disabled button shows disabledColor even while pressed, and pressed
// wins over hovered.
glm::vec4 Button::CurrentTint() const {
    if (!interactable) return disabledColor;
    if (pressed) return pressedColor;
    if (hovered) return highlightedColor;
    return normalColor;
}

void Button::Click() {
    if (!interactable) return;
    // Taken by value because the warnings below may run after a binding has destroyed this object.
    const std::string objectName = gameObject().name;
    Trace::Emit("button", {{"name", objectName}});
    // Copies: a binding may destroy this button or change its bindings.
    auto bindings = onClick;
    // A listener removed by a binding still runs for this click, and one added waits for the next.
    auto calls = listeners;
    for (const ButtonBinding& b : bindings) {
        // Looked up for each binding, as an earlier one may have destroyed this target; a missing
        // target skips only its own binding.
        GameObject* target = b.target.Get();
        if (!target) {
            Log::Warning("Button '" + objectName + "': the target of " + b.component + "." + b.method + " is gone");
            continue;
        }
        Component* found = nullptr;
        for (auto& c : target->Components())
            if (c->IsAlive() && !c->IsDestroying() && c->TypeName() == b.component) {
                found = c.get();
                break;
            }
        if (!found) {
            Log::Warning("Button '" + objectName + "': object '" + target->name + "' has no " + b.component);
            continue;
        }
        ComponentRegistry::Get().Call(*found, b.method, b.arg);
    }
    // Calling an empty std::function would throw, so those are passed over.
    for (auto& [id, fn] : calls)
        if (fn) fn();
}

namespace {
bool ReadBinding(const Json& j, ButtonBinding& b, BindContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "a click binding must be an object with target, component and method";
        return false;
    }
    for (const char* key : {"target", "component", "method"})
        if (!j.contains(key)) {
            ctx.error = std::string("click binding lacks '") + key + "'";
            return false;
        }
    // Unknown fields are refused so that a misspelled optional 'arg' is an error instead of a
    // silently missing argument.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
            ctx.error = "unknown click binding field '" + it.key() + "'";
            return false;
        }
    if (!j["component"].is_string() || !j["method"].is_string()) {
        ctx.error = "click binding 'component' and 'method' must be names";
        return false;
    }
    b.component = j["component"].get<std::string>();
    b.method = j["method"].get<std::string>();
    // Checked before the method lookup below, which dereferences what Find returns.
    if (!ComponentRegistry::Get().Find(b.component)) {
        ctx.error = "click binding names unknown component type '" + b.component + "'";
        return false;
    }
    if (!ComponentRegistry::Get().Find(b.component)->methods.count(b.method)) {
        ctx.error = "component type '" + b.component + "' has no operation '" + b.method + "'";
        return false;
    }
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // Integers are tested before general numbers, since is_number also accepts them: 3 becomes
        // an int, 3.0 a float.
        if (a.is_null()) b.arg = std::monostate{};
        else if (a.is_boolean()) b.arg = a.get<bool>();
        else if (a.is_number_integer()) b.arg = a.get<int>();
        else if (a.is_number()) b.arg = a.get<float>();
        else if (a.is_string()) b.arg = a.get<std::string>();
        else {
            ctx.error = "click binding 'arg' must be a boolean, number or string";
            return false;
        }
    }
    return ReadValue(j["target"], b.target, ctx);
}
}  // namespace

HAUL_COMPONENT(Button) {
    t.Field("interactable", &Button::interactable);
    t.FieldWith("onClick", [](Button& button, const Json& j, BindContext& ctx) {
        // Sized up front: target references are filled in later through pointers into this vector.
        if (j.is_array()) {
            button.onClick.assign(j.size(), ButtonBinding{});
            for (size_t i = 0; i < j.size(); ++i)
                if (!ReadBinding(j[i], button.onClick[i], ctx)) {
                    // Puts the position before the message, as in "onClick[1]: click binding lacks
                    // 'method'".
                    ctx.error = "onClick[" + std::to_string(i) + "]: " + ctx.error;
                    return false;
                }
            return true;
        }
        button.onClick.assign(1, ButtonBinding{});
        return ReadBinding(j, button.onClick[0], ctx);
    });
    for (auto [name, field] : {std::pair{"normalColor", &Button::normalColor}, std::pair{"highlightedColor", &Button::highlightedColor},
                               std::pair{"pressedColor", &Button::pressedColor}, std::pair{"disabledColor", &Button::disabledColor}})
        t.FieldWith(name, [member = field](Button& b, const Json& j, BindContext& ctx) {  // clang 14: no binding captures
            std::string error;
            if (!ReadColor(j, b.*member, error)) {
                ctx.error = error;
                return false;
            }
            return true;
        });
    t.Field("pressedScale", &Button::pressedScale);
    t.Method("Click", &Button::Click);
}

}  // namespace engine
