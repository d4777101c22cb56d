#pragma once
#include <glm/glm.hpp>

namespace engine {

// One world-space segment of the physics debug view (collider outlines, joint frames).
struct PhysicsDebugLine {
    glm::vec3 from{0};
    glm::vec3 to{0};
    glm::vec3 color{1};
};

}  // namespace engine
