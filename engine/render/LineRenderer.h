#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// A polyline drawn as a flat ribbon that always faces the camera, shaded across its width so it
// reads as a round cord. Points are in world space (or the object's local space when
// useWorldSpace is false). The colour is `color` times the material's colour.
class LineRenderer : public Renderer {
public:
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 color{1};
    bool useWorldSpace = true;

    void SetWidth(float w) { startWidth = endWidth = w; }
    float width() const { return startWidth; }
    int positionCount() const { return int(points.size()); }
    // Resizes the point list (new points at the origin).
    void SetPositionCount(int count);
    // Out-of-range indices are ignored.
    void SetPosition(int index, const glm::vec3& position);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<glm::vec3>& positions) { points = positions; }
    const std::vector<glm::vec3>& positions() const { return points; }
    // Points in world space.
    std::vector<glm::vec3> WorldPositions() const;

private:
    std::vector<glm::vec3> points;
};

}  // namespace engine
