#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Button;
class Canvas;
class GameObject;
class Graphic;

// The screen-overlay event system: which control is under the pointer, and button presses.
class UI {
public:
    // True when the primary pointer is over a shown raycast-target graphic of any canvas.
    static bool IsPointerOverControl();
    static bool IsPointOverControl(glm::vec2 pixel);
    // The topmost raycast-target graphic under a screen pixel (nullptr over the 3D view).
    static Graphic* RaycastControl(glm::vec2 pixel);
    // The button a press at that pixel would press (nullptr if none).
    static Button* ButtonAt(glm::vec2 pixel);

    // Feeds this frame's pointer state (engine::Input) to the buttons: hover, press, click.
    // Both backends call it right after input sampling, before Update.
    static void ProcessInput();

    // Every shown graphic, in drawing order (canvases by sortingOrder, then depth-first).
    static std::vector<Graphic*> DrawList();
    // Root canvases, in drawing order.
    static std::vector<Canvas*> Canvases();

    static void Reset();
};

}  // namespace engine
