/*
 * Tracks the enabled cameras, picks the one to draw with, and converts between world space and
 * screen pixels. Cameras join a shared list in OnEnable and leave it in OnDisable, and main()
 * searches that list. Both directions of conversion use the same view-projection matrix:
 * WorldToScreenPoint applies it and ScreenPointToRay inverts it. The box and distance queries
 * build on those two, so a change to the pixel convention must be made in both.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// Holds non-owning pointers in the order the cameras were enabled.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

Camera* Camera::main() {
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : Cameras()) {
        if (!c->IsAlive() || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        bool tagged = c->gameObject().CompareTag("MainCamera");
        // A tag beats any depth, and depth decides only between equals. The strict comparison
        // leaves a tie with the camera enabled first.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

// Clamping to 1 avoids dividing by zero when the surface has no size.
float Camera::aspect() const { return float(std::max(1, Screen::width)) / float(std::max(1, Screen::height)); }

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    glm::vec3 eye = t.position();
    // The conjugate inverts a rotation only if the quaternion has unit length.
    glm::mat4 rot = glm::mat4_cast(glm::conjugate(t.rotation()));
    // Camera space has +x right, +y up and looks down -z: flip the local forward axis.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * rot * glm::translate(glm::mat4(1), -eye);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    float w = float(std::max(1, Screen::width)), h = float(std::max(1, Screen::height));
    // Pixel y grows downward but NDC y grows upward: on 800 x 600, pixel (200, 150) becomes (-0.5,
    // 0.5).
    glm::vec2 ndc(pixel.x / w * 2 - 1, 1 - pixel.y / h * 2);
    glm::mat4 inv = glm::inverse(viewProjectionMatrix());
    glm::vec4 nearP = inv * glm::vec4(ndc, -1, 1);
    glm::vec4 farP = inv * glm::vec4(ndc, 1, 1);
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    return Ray{a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    float w = float(std::max(1, Screen::width)), h = float(std::max(1, Screen::height));
    glm::vec4 clip = viewProjectionMatrix() * glm::vec4(world, 1);
    float dist = glm::dot(world - transform().position(), transform().forward());
    // On the camera's own plane w reaches zero and the divide would blow up.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, dist};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * w, (1 - ndc.y) * 0.5f * h, dist};
}

bool Camera::WorldBoxToScreenRect(const glm::vec3& lo, const glm::vec3& hi, glm::vec2& min, glm::vec2& max) const {
    glm::vec2 low(0), high(0);
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of `corner` picks one axis: 5 (binary 101) is hi.x, lo.y, hi.z.
        const glm::vec3 world(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const glm::vec3 s = WorldToScreenPoint(world);
        // Points behind the camera project mirrored, which would corrupt the bounds.
        if (s.z <= 0) return false;
        // The first corner seeds the bounds, otherwise the initial zeros would stretch them to the
        // screen origin.
        low = corner == 0 ? glm::vec2(s) : glm::min(low, glm::vec2(s));
        high = corner == 0 ? glm::vec2(s) : glm::max(high, glm::vec2(s));
    }
    min = low;
    max = high;
    return true;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec2 pixel, float distance) const {
    Ray r = ScreenPointToRay(pixel);
    float along = glm::dot(r.direction, transform().forward());
    float nearDist = glm::dot(r.origin - transform().position(), transform().forward());
    if (along < 1e-6f) return r.origin;
    // `distance` runs along the forward axis, not along the slanted ray: with distance 8.3,
    // nearDist 0.3 and along 0.8, the step is 10.
    return r.origin + r.direction * ((distance - nearDist) / along);
}

HAUL_COMPONENT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("solidBackground", &Camera::solidBackground);
    t.Field("depth", &Camera::depth);
}

}  // namespace engine
