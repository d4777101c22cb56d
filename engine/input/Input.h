#pragma once
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

enum class PointerAction { DOWN, MOVE, UP };

// Where a pointer event came from. Mouse and touch are folded into one primary pointer: the left
// mouse button, or the first finger that touched the screen (later fingers are ignored until it lifts).
enum class PointerSource { MOUSE, TOUCH, INJECTED };

// One raw pointer event, queued and applied at the next frame's input sampling.
struct PointerEvent {
    PointerAction action = PointerAction::MOVE;
    glm::vec2 position{0};
    PointerSource source = PointerSource::MOUSE;
    int64_t fingerId = 0;  // touch only
    int button = 0;        // mouse only: 0 left, 1 right, 2 middle
};

// Pointer state of the current frame.
//
// Coordinates are screen pixels of the drawable surface (engine::Screen::width x height), origin at
// the top-left corner, y growing downward. Camera::ScreenPointToRay and the UI use the same pixels.
//
// The window backend queues real SDL events and the built-in player / scripts queue injected ones;
// both go through the same queue and are applied by BeginFrame() at the start of the next frame.
class Input {
public:
    // Primary pointer (button 0). Other buttons of the mouse are reported for button 1 and 2.
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButton(int button);      // held at the end of this frame's sampling
    static bool GetMouseButtonUp(int button);    // released this frame
    static glm::vec2 mousePosition();
    // Where the primary pointer last went down (for a press and release inside one frame).
    static glm::vec2 pressPosition();
    // True once any pointer event arrived (a mouse that never moved has no meaningful position).
    static bool pointerKnown();

    // Queues a pointer action for the next sampling, exactly like a real mouse or finger.
    static void InjectPointer(PointerAction action, float x, float y);
    // Queues a raw event (used by the window backend). Safe from any thread.
    static void QueueEvent(const PointerEvent& event);

    // Applies every queued event to this frame's state (called by the backend in OnInput).
    static void BeginFrame();
    // Forgets all state and queued events (tests, engine reset).
    static void Reset();
};

}  // namespace engine
