#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/loop/Engine.h"

// Plays pointer gestures frame by frame through the engine's input injection, the path a real
// mouse or finger takes: taps and presses, drags from one place to another over a time. Targets are
// looked up again on every frame, so a drag follows objects that move.
class PointerGestures : public engine::EngineSystem {
public:
    using Target = std::function<std::optional<glm::vec2>()>;
    using Path = std::function<std::vector<glm::vec2>()>;

    PointerGestures();
    ~PointerGestures() override;
    int Order() const override { return 50; }  // before the backends sample input

    void Raw(const std::string& action, glm::vec2 at);
    // Down and up on the target (the up one frame later).
    void Press(Target target, std::string what);
    // Down on `from`, moves towards `to` for `seconds`, up on `to`. With `via`, the pointer passes
    // through those points in order on its way (looked up again every frame).
    void Drag(Target from, Target to, float seconds, std::string what, Path via = {});
    // Nothing for `seconds` (keeps later gestures waiting).
    void Pause(float seconds);

    bool Idle() const { return queue.empty(); }
    void Clear() { queue.clear(); }

    void OnFrameStart() override;
    void OnEngineReset() override { Clear(); }

    // While this returns true no gesture starts or advances (the game is covered, say); a held
    // pointer stays where it is.
    std::function<bool()> holdWhile;
    // Called when a target cannot be found (the gesture is dropped).
    std::function<void(const std::string&)> onMissing;

private:
    struct Gesture {
        enum Kind { RAW, PRESS, DRAG, PAUSE } kind;
        std::string rawAction;
        glm::vec2 rawAt{0};
        Target from, to;
        Path via;
        float seconds = 0;
        std::string what;
        // progress
        int stage = 0;
        double startedAt = -1;
        glm::vec2 start{0};
    };
    bool Step(Gesture& g);  // true when the gesture has finished
    std::deque<Gesture> queue;
};
