/*
 * Queues pointer gestures and plays them one at a time as injected input events. Raw, Press, Drag
 * and Pause only append to the queue; OnFrameStart advances the front gesture by one Step per
 * frame and removes it once Step returns true. A gesture keeps its own progress (stage, start
 * time, start point) between frames, while its targets are called again as it runs.
 */
#include "game/autoplay/PointerGestures.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Polyline.h"

namespace {

// The point a fraction `s` of the way along start -> via... -> end, by length.
glm::vec2 PointAlong(glm::vec2 start, const PointerGestures::Path& via, glm::vec2 end, float s) {
    std::vector<glm::vec2> points{start};
    if (via)
        for (glm::vec2 p : via()) points.push_back(p);
    points.push_back(end);
    return engine::PointAlongPolyline(points, s);
}

}  // namespace

// Registered for the object's whole life; the destructor takes it out so that the engine holds no
// pointer to a destroyed system.
PointerGestures::PointerGestures() { engine::Engine::Get().AddSystem(this); }
PointerGestures::~PointerGestures() { engine::Engine::Get().RemoveSystem(this); }

void PointerGestures::Raw(const std::string& action, glm::vec2 at) {
    Gesture g{Gesture::RAW};
    g.rawAction = action;
    g.rawAt = at;
    queue.push_back(std::move(g));
}

void PointerGestures::Press(Target target, std::string what) {
    Gesture g{Gesture::PRESS};
    g.to = std::move(target);
    g.what = std::move(what);
    queue.push_back(std::move(g));
}

void PointerGestures::Drag(Target from, Target to, float seconds, std::string what, Path via) {
    Gesture g{Gesture::DRAG};
    g.from = std::move(from);
    g.to = std::move(to);
    g.via = std::move(via);
    // A negative time becomes 0, which Step treats as a drag already at its end.
    g.seconds = std::max(seconds, 0.0f);
    g.what = std::move(what);
    queue.push_back(std::move(g));
}

void PointerGestures::Pause(float seconds) {
    Gesture g{Gesture::PAUSE};
    g.seconds = seconds;
    queue.push_back(std::move(g));
}

void PointerGestures::OnFrameStart() {
    // One step of the front gesture per frame; a finished gesture lets the next start next frame.
    if (queue.empty()) return;
    if (holdWhile && holdWhile()) return;
    // The gesture stays in the queue while it runs, so Idle is false until its last step is done.
    if (Step(queue.front())) queue.pop_front();
}

bool PointerGestures::Step(Gesture& g) {
    using engine::Input;
    using engine::PointerAction;
    // Returns true so that the caller reports the gesture as finished and the queue moves on.
    auto missing = [&] {
        std::string text = "Pointer gesture dropped: '" + g.what + "' is not on the screen";
        engine::Log::Warning(text);
        if (onMissing) onMissing(g.what);
        return true;
    };
    double now = engine::Time::timeAsDouble;
    switch (g.kind) {
        case Gesture::RAW: {
            PointerAction a = g.rawAction == "down" ? PointerAction::DOWN : g.rawAction == "up" ? PointerAction::UP : PointerAction::MOVE;
            Input::InjectPointer(a, g.rawAt.x, g.rawAt.y);
            return true;
        }
        case Gesture::PAUSE:
            // A negative startedAt means not started: the time runs from the pause's first step,
            // not from when it was queued.
            if (g.startedAt < 0) g.startedAt = now;
            return now - g.startedAt >= g.seconds - 1e-9;
        case Gesture::PRESS: {
            auto at = g.to();
            if (g.stage == 0) {
                if (!at) return missing();
                Input::InjectPointer(PointerAction::MOVE, at->x, at->y);
                Input::InjectPointer(PointerAction::DOWN, at->x, at->y);
                g.start = *at;
                g.stage = 1;
                return false;
            }
            // A target that vanished after the down is released where it was pressed, so the
            // pointer does not stay down.
            glm::vec2 p = at.value_or(g.start);
            Input::InjectPointer(PointerAction::UP, p.x, p.y);
            return true;
        }
        case Gesture::DRAG: {
            if (g.stage == 0) {
                auto from = g.from();
                if (!from) return missing();
                Input::InjectPointer(PointerAction::MOVE, from->x, from->y);
                Input::InjectPointer(PointerAction::DOWN, from->x, from->y);
                g.start = *from;
                g.startedAt = now;
                g.stage = 1;
                return false;
            }
            auto to = g.to();
            if (!to) {
                // The pointer is already down here, so it is let go at the drag's start before the
                // gesture is dropped.
                Input::InjectPointer(PointerAction::UP, g.start.x, g.start.y);
                return missing();
            }
            double t = g.seconds > 0 ? (now - g.startedAt) / g.seconds : 1.0;
            if (g.stage == 1) {
                // Clamped because a frame can land past the end. A quarter of the time gives s =
                // 0.0625 * 2.5 = 0.156 of the way, half the time gives 0.5.
                float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
                // Ease in and out, like a hand.
                float s = f * f * (3 - 2 * f);
                glm::vec2 p = PointAlong(g.start, g.via, *to, s);
                Input::InjectPointer(PointerAction::MOVE, p.x, p.y);
                // The release waits for the next frame, so even a drag of 0 seconds takes three:
                // down, move, up.
                if (t >= 1.0) g.stage = 2;
                return false;
            }
            // The target may have moved since the last frame, so the pointer goes to its present
            // place before letting go.
            Input::InjectPointer(PointerAction::MOVE, to->x, to->y);
            Input::InjectPointer(PointerAction::UP, to->x, to->y);
            return true;
        }
    }
    return true;
}
