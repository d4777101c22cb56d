/*
 * Folds mouse, touch and injected events into button and position state for one frame. QueueEvent
 * adds to a list under a mutex; BeginFrame takes the whole list, clears the last frame's edges and
 * passes the events through Apply in arrival order. Only the list is locked, so BeginFrame, Reset
 * and the getters belong on one thread.
 */
#include "engine/input/Input.h"

#include <mutex>
#include <vector>

#include "engine/app/EngineState.h"

namespace engine {

namespace {
struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
};

std::mutex _queueMutex;
std::vector<PointerEvent> _queue;
ButtonState _buttons[3];
glm::vec2 _position{0};
glm::vec2 _pressPosition{0};
bool _known = false;
bool _touchActive = false;
int64_t _touchFinger = 0;

void Press(int button, glm::vec2 at) {
    ButtonState& b = _buttons[button];
    // A repeated DOWN changes neither the edge nor the press position.
    if (b.held) return;
    b.held = true;
    b.down = true;
    if (button == 0) _pressPosition = at;
}

void Release(int button) {
    ButtonState& b = _buttons[button];
    if (!b.held) return;
    b.held = false;
    b.up = true;
}

void Apply(const PointerEvent& e) {
    int button = 0;
    if (e.source == PointerSource::TOUCH) {
        // Only the first finger drives the primary pointer.
        if (e.action == PointerAction::DOWN) {
            if (_touchActive) return;
            _touchActive = true;
            _touchFinger = e.fingerId;
        } else if (!_touchActive || e.fingerId != _touchFinger) {
            // A second finger still down when the first lifts does not take over: its moves are
            // dropped until it goes down anew.
            return;
        }
        if (e.action == PointerAction::UP) _touchActive = false;
    } else if (e.source == PointerSource::MOUSE) {
        if (e.button < 0 || e.button > 2) return;
        button = e.button;
    }
    // Pressing or releasing button 1 or 2 leaves the position alone, while a move counts whichever
    // valid button it carries.
    if (button == 0 || e.action == PointerAction::MOVE) {
        _position = e.position;
        _known = true;
    }
    if (e.action == PointerAction::DOWN) Press(button, e.position);
    if (e.action == PointerAction::UP) Release(button);
}
const int _reset = EngineState::AddReset([] { Input::Reset(); });
}  // namespace

bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < 3 && _buttons[button].down; }
bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && _buttons[button].held; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && _buttons[button].up; }
glm::vec2 Input::mousePosition() { return _position; }
glm::vec2 Input::pressPosition() { return _pressPosition; }
bool Input::pointerKnown() { return _known; }

void Input::InjectPointer(PointerAction action, float x, float y) {
    PointerEvent e;
    e.action = action;
    e.position = {x, y};
    e.source = PointerSource::INJECTED;
    QueueEvent(e);
}

void Input::QueueEvent(const PointerEvent& event) {
    std::lock_guard lock(_queueMutex);
    _queue.push_back(event);
}

void Input::BeginFrame() {
    std::vector<PointerEvent> events;
    {
        std::lock_guard lock(_queueMutex);
        events.swap(_queue);
    }
    // The held flag carries over, but edges last one frame. A press and release queued together
    // end with down and up both true and held false, so a quick tap is still seen.
    for (auto& b : _buttons) b.down = b.up = false;
    for (const PointerEvent& e : events) Apply(e);
}

void Input::Reset() {
    std::lock_guard lock(_queueMutex);
    _queue.clear();
    for (auto& b : _buttons) b = {};
    _position = _pressPosition = glm::vec2(0);
    _known = false;
    _touchActive = false;
    _touchFinger = 0;
}

}  // namespace engine
