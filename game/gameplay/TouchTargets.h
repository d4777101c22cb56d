#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Camera;
class Collider;
}  // namespace engine

// Where a finger lands on a clip or a buckle. Every target's hit area is its drawn rectangle on the
// screen grown to at least a fingertip across (9 mm on a 6-inch phone); where two areas would
// overlap, the point belongs to the target whose centre is nearer, so no point ever picks two.
// Pure screen geometry: the dragging system feeds it the colliders' projections.
class TouchTargets {
public:
    struct Target {
        glm::vec2 centre{0};    // screen pixels
        glm::vec2 halfSize{0};  // half the hit area's width and height, in pixels
    };

    // A fingertip on a phone: 9 mm across, on a screen whose diagonal is 6 inches.
    static constexpr float FINGER_MM = 9.0f;
    static constexpr float PHONE_DIAGONAL_MM = 6.0f * 25.4f;
    // The side of the smallest hit area on a `width` x `height` pixel screen (65 px at 540x960).
    static float MinSidePixels(int width, int height);

    // The hit area around a drawn rectangle: centred on it, at least `minSide` along each side.
    static Target Grown(glm::vec2 centre, glm::vec2 drawnHalfSize, float minSide);
    // The drawn rectangle of a collider as the camera sees it (the projection of its world bounds)
    // and its centre's projection; false when any of it is behind the camera.
    static bool OnScreen(const engine::Collider& collider, const engine::Camera& camera, Target& drawn);

    // The index of the target whose hit area holds `point`: among every area holding it, the one
    // with the nearest centre (ties to the lower index). -1 when none holds it.
    static int Pick(const std::vector<Target>& targets, glm::vec2 point);
    static bool Holds(const Target& target, glm::vec2 point);
};
