#pragma once
#include <deque>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// Leaves a fading ribbon behind its moving object. A point is added whenever the object moved at
// least minVertexDistance; points older than `time` seconds (game time) are dropped.
class TrailRenderer : public Renderer {
public:
    float time = 0.6f;
    float startWidth = 0.2f;
    float endWidth = 0;
    glm::vec4 startColor{1, 1, 1, 0.9f};
    glm::vec4 endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    struct Point {
        glm::vec3 position;
        float born;
    };
    // Drops every point accumulated so far.
    void Clear() { trail.clear(); }
    int positionCount() const { return int(trail.size()); }
    const std::deque<Point>& points() const { return trail; }

    void LateUpdate() override;

private:
    std::deque<Point> trail;
};

}  // namespace engine
