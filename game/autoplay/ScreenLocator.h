#pragma once
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

// Finds scene objects by name or path ("Strap2/Clip": an object named Clip under one named Strap2)
// and where they are on the screen, for the built-in player and input scripts.
class ScreenLocator {
public:
    // The first active object matching the path, in load order (nullptr if none).
    static engine::GameObject* Find(std::string_view path);
    // Screen pixel of an object: the centre of its rectangle for on-screen controls, the projection
    // of its position through the main camera for scene objects. Nothing when it is off screen,
    // behind the camera, or there is no camera.
    static std::optional<glm::vec2> ScreenPoint(const engine::GameObject& object);
    static std::optional<glm::vec2> ScreenPoint(std::string_view path);
};
