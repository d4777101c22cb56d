#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// The length of the line through `points` in order (0 for fewer than two).
template <class Vec>
float PolylineLength(const std::vector<Vec>& points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += glm::distance(points[i - 1], points[i]);
    return length;
}

// The point `fraction` (0 to 1) of the way along the line through `points`, by length; the last
// point beyond the end. `points` holds at least one point.
template <class Vec>
Vec PointAlongPolyline(const std::vector<Vec>& points, float fraction) {
    float left = fraction * PolylineLength(points);
    for (size_t i = 1; i < points.size(); ++i) {
        const float leg = glm::distance(points[i - 1], points[i]);
        if (left <= leg && leg > 0) return points[i - 1] + (points[i] - points[i - 1]) * (left / leg);
        left -= leg;
    }
    return points.back();
}

}  // namespace engine
