#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>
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
    static std::optional<glm::vec2> ScreenPoint(const glm::vec3& world);
    static std::optional<glm::vec2> DropScreenPoint(std::string_view path);
    // Where a clip dropped on the object at `path` is let go: a buckle's snap point (one unit along
    // its local x) moved by `dropOffset`, any other object's own position.
    static std::optional<glm::vec3> DropPoint(std::string_view path);
    // World x, y added to every buckle's drop point (--drop-offset): the clip still snaps to the
    // snap point, but the hand lets it go a little off, as a player's would.
    static inline glm::vec2 dropOffset{0.0f};
    // The way a hand carries the clip at `from` to the buckle at `to`: over the load along the way
    // its strap will lie (the top corners of the load in between, `lift` above them), so the clip
    // never runs further from its anchor than the strap reaches. Points for a drag gesture, looked
    // up again on every frame.
    static std::function<std::vector<glm::vec2>()> OverTheLoad(const std::string& from, const std::string& to, float lift = 0.3f);
};
