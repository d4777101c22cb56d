#pragma once
#include <array>

#include <glm/glm.hpp>

namespace engine {

// The six clip planes of a view-projection matrix (OpenGL clip space, -w <= x, y, z <= w), in world
// space. A point p is inside plane i when dot(planes[i], vec4(p, 1)) >= 0.
class Frustum {
public:
    enum Side { LEFT, RIGHT, BOTTOM, TOP, NEAR, FAR, SIDE_COUNT };

    Frustum() = default;
    // Works for perspective and orthographic matrices alike, and for mirrored ones.
    explicit Frustum(const glm::mat4& viewProj);

    // False only when the axis-aligned box lies wholly outside one of the planes: a box that may
    // show anything inside the volume is never rejected (a few boxes near the corners outside it
    // are kept, which costs a draw but never a pixel).
    bool Intersects(const glm::vec3& boxMin, const glm::vec3& boxMax) const;
    bool Contains(const glm::vec3& point) const;

    const glm::vec4& plane(Side side) const { return planes[side]; }

private:
    std::array<glm::vec4, SIDE_COUNT> planes{};
};

}  // namespace engine
