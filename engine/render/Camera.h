#pragma once
#include <glm/glm.hpp>

#include "engine/math/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

// A perspective camera looking along its transform's forward axis (+z local) with +y up and +x to
// the right of the picture.
//
// Screen points are pixels of the drawable surface (engine::Screen), origin top-left, y downward:
// the same pixels as Input::mousePosition().
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    glm::vec4 backgroundColor{0.55f, 0.75f, 0.95f, 1};
    bool solidBackground = false;  // true: clear to backgroundColor instead of the sky gradient
    int depth = 0;                 // Camera::main prefers the lowest depth among equals

    // The camera drawing the scene: the first enabled camera on an active object tagged
    // "MainCamera", otherwise the first enabled camera; nullptr when there is none.
    static Camera* main();

    float aspect() const;
    glm::mat4 projectionMatrix() const;
    // World to camera space (camera looks down -z there, as OpenGL expects).
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // Ray from the near plane through a screen pixel.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    // x, y in screen pixels; z = distance in front of the camera (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The screen rectangle (pixels) a world box from `lo` to `hi` covers: the bounds of its eight
    // corners' projections. False, leaving `min` and `max` alone, when any corner is behind the camera.
    bool WorldBoxToScreenRect(const glm::vec3& lo, const glm::vec3& hi, glm::vec2& min, glm::vec2& max) const;
    // The point `distance` in front of the camera under a screen pixel.
    glm::vec3 ScreenToWorldPoint(glm::vec2 pixel, float distance) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
