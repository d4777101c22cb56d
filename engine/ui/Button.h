#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

// One operation a button calls when clicked: `method` of the component registered as `component`
// on the object `target`, with `arg` (none, bool, int, float or string).
//
// Scene data: {"target": {"ref": "gameController"}, "component": "GameController",
//              "method": "ToggleSetting", "arg": true}
struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
};

// A pressable control. A click is a press and a release of the primary pointer over the same
// button (its own graphic or any graphic of its children). A click writes a "button" trace event
// with the object's name, then calls the bindings (`onClick`, in order) and the listeners.
// While pressed the button's Image is tinted with pressedColor and the button shrinks slightly;
// under a hovering mouse it is tinted with highlightedColor.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<ButtonBinding> onClick;
    glm::vec4 normalColor{1, 1, 1, 1};
    glm::vec4 highlightedColor{0.94f, 0.94f, 0.94f, 1};
    glm::vec4 pressedColor{0.80f, 0.80f, 0.80f, 1};
    glm::vec4 disabledColor{0.75f, 0.75f, 0.75f, 0.55f};
    float pressedScale = 0.95f;

    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    // Runs the click: trace, bindings, listeners (also what a scripted "press" does).
    void Click();

    bool isPressed() const { return pressed; }
    bool isHovered() const { return hovered; }
    // Tint for the button's image and scale for its drawing, from the current state.
    glm::vec4 CurrentTint() const;
    float CurrentScale() const { return pressed && interactable ? pressedScale : 1.0f; }

    void OnDisable() override;

private:
    friend class UI;
    bool pressed = false;
    bool hovered = false;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextListener = 1;
};

}  // namespace engine
