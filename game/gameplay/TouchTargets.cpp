/*
 * Projects colliders to screen rectangles, enlarges small ones to fingertip size and picks the one
 * a point belongs to; no state is kept between calls, so the caller carries each result to the
 * next step, all in the same pixel space.
 */
#include "game/gameplay/TouchTargets.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

float TouchTargets::MinSidePixels(int width, int height) {
    const float diagonal = std::sqrt(float(width) * float(width) + float(height) * float(height));
    return FINGER_MM * diagonal / PHONE_DIAGONAL_MM;
}

TouchTargets::Target TouchTargets::Grown(glm::vec2 centre, glm::vec2 drawnHalfSize, float minSide) {
    // Each axis grows separately: with minSide 65, a half size of (20, 50) becomes (32.5, 50).
    return {centre, glm::max(drawnHalfSize, glm::vec2(minSide * 0.5f))};
}

bool TouchTargets::OnScreen(const engine::Collider& collider, const engine::Camera& camera, Target& drawn) {
    glm::vec3 lo, hi;
    collider.GetBounds(lo, hi);
    glm::vec2 min(0), max(0);
    // On failure `drawn` is left as it was.
    if (!camera.WorldBoxToScreenRect(lo, hi, min, max)) return false;
    const glm::vec3 centre = camera.WorldToScreenPoint((lo + hi) * 0.5f);
    // The rectangle is kept around the centre's own projection, as wide as it reaches either way.
    drawn.centre = glm::vec2(centre);
    // Perspective can put the projected centre off the rectangle's middle, so the longer reach
    // counts on both sides: x from 10 to 50 about 25 gives 25, covering 0 to 50.
    drawn.halfSize = glm::max(drawn.centre - min, max - drawn.centre);
    return true;
}

bool TouchTargets::Holds(const Target& target, glm::vec2 point) {
    const glm::vec2 d = glm::abs(point - target.centre);
    return d.x <= target.halfSize.x && d.y <= target.halfSize.y;
}

int TouchTargets::Pick(const std::vector<Target>& targets, glm::vec2 point) {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < int(targets.size()); ++i) {
        if (!Holds(targets[size_t(i)], point)) continue;
        const float d = glm::distance(point, targets[size_t(i)].centre);
        // bestDistance starts at 0, so without the best < 0 test no target could ever be chosen.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
