#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[LEFT] = r3 + r0;
    planes[RIGHT] = r3 - r0;
    planes[BOTTOM] = r3 + r1;
    planes[TOP] = r3 - r1;
    planes[NEAR] = r3 + r2;
    planes[FAR] = r3 - r2;
    for (glm::vec4& p : planes) {
        float len = glm::length(glm::vec3(p));
        if (len > 0 && std::isfinite(len)) p /= len;
    }
}

bool Frustum::Intersects(const glm::vec3& mn, const glm::vec3& mx) const {
    for (const glm::vec4& p : planes) {
        // The box corner furthest along the plane normal: if even that one is outside, all are.
        glm::vec3 far(p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
}

bool Frustum::Contains(const glm::vec3& q) const {
    for (const glm::vec4& p : planes)
        if (p.x * q.x + p.y * q.y + p.z * q.z + p.w < 0) return false;
    return true;
}

}  // namespace engine
