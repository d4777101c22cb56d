#pragma once
#include <glm/glm.hpp>

namespace engine {

// A half-line: starts at origin and runs along direction (unit length).
struct Ray {
    glm::vec3 origin, direction;
};

}  // namespace engine
