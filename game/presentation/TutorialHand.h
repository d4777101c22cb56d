#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class RectTransform;
}

// The pointing hand of the guide. While the tutorial card is up (level 1) it shows the first move:
// it presses the first clip of the level's solution, carries it over the load the way the strap
// will lie and lets go on its buckle, over and over. In any other lobby it presses the first clip
// still free and pulls it a little way toward the load, over and over (no buckle is given away).
// The guide is hidden at the first grab, and the hand with it. With nothing to point at it stays
// where the scene put it.
//
// Scene data: on the hand's image, {"type": "TutorialHand", "tutorial": {"ref": "tutorial"}}.
class TutorialHand : public engine::Component {
public:
    engine::Ref<engine::GameObject> tutorial;  // scene data

    // One showing: the press on the clip, the carry, the hold on the buckle, the pause before again.
    static constexpr float PRESS = 0.35f, CARRY = 1.3f, HOLD = 0.45f, PAUSE = 0.3f;
    static constexpr float CYCLE = PRESS + CARRY + HOLD + PAUSE;
    // The fingertip in the hand picture (fractions of its size from the top-left).
    static constexpr glm::vec2 FINGERTIP{0.414f, 0.117f};
    // The pull toward the load outside the tutorial: this share of the way from the clip to the
    // middle of the load, at most GESTURE_REACH reference pixels.
    static constexpr float GESTURE_SHARE = 0.6f, GESTURE_REACH = 260;

    // Where the fingertip points now, in screen pixels (only while showing the move).
    bool Showing() const { return showing; }
    glm::vec2 Fingertip() const { return fingertip; }
    // The way shown, in screen pixels: the clip, the corners of the load, the snap point (or, off
    // the tutorial, the clip and a point toward the load).
    const std::vector<glm::vec2>& Way() const { return way; }

    void Awake() override;
    void LateUpdate() override;

private:
    bool FindMove();
    void TowardTheLoad();
    float UnitsToPixels() const;
    void Rest();
    void PointAt(glm::vec2 screen, float press);
    static glm::vec2 Along(const std::vector<glm::vec2>& points, float fraction);

    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition;
        glm::vec3 scale;
    } rest{};
    engine::Ref<engine::GameObject> clip;  // the clip of the move found (a new level finds a new one)
    std::string clipPath, bucklePath;
    std::function<std::vector<glm::vec2>()> overTheLoad;
    std::vector<glm::vec2> way;
    glm::vec2 fingertip{0};
    float elapsed = 0;
    bool showing = false;
};
