/*
 * Keeps a queue of timed points behind a moving object, oldest at the front: each late update
 * drops expired points from the front and, while emitting, appends the current position at the
 * back.
 */
#include "engine/render/TrailRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/app/Time.h"
#include "engine/render/RendererFields.h"
#include "engine/scene/Transform.h"

namespace engine {

void TrailRenderer::LateUpdate() {
    float now = Time::time;
    while (!trail.empty() && now - trail.front().born > time) trail.pop_front();
    // Expiry has already run, so a trail that stops emitting still shrinks away instead of
    // freezing.
    if (!emitting) return;
    glm::vec3 p = transform().position();
    // The empty test must come first, because back() needs at least one point.
    if (trail.empty() || glm::distance(trail.back().position, p) >= minVertexDistance) trail.push_back({p, now});
}

HAUL_COMPONENT(TrailRenderer) {
    RegisterRendererFields(t);
    t.Field("time", &TrailRenderer::time);
    t.Field("startWidth", &TrailRenderer::startWidth);
    t.Field("endWidth", &TrailRenderer::endWidth);
    t.Field("startColor", &TrailRenderer::startColor);
    t.Field("endColor", &TrailRenderer::endColor);
    t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.Field("emitting", &TrailRenderer::emitting);
    t.Method("Clear", &TrailRenderer::Clear);
}

}  // namespace engine
