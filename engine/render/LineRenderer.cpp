/*
 * Edits a line's point list and binds it to scene data. Points are stored exactly as given;
 * conversion from local space happens on each WorldPositions call, so a local-space line follows
 * its object without the list being touched.
 */
#include "engine/render/LineRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/render/RendererFields.h"
#include "engine/scene/Transform.h"

namespace engine {

// Negative counts become 0 before the cast, since size_t(-1) would ask for a huge list.
void LineRenderer::SetPositionCount(int count) { points.resize(size_t(std::max(0, count)), glm::vec3(0)); }

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
    if (index >= 0 && index < int(points.size())) points[size_t(index)] = position;
}

// A bad index gives the origin, which a caller can't tell from a real point there.
glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < int(points.size()) ? points[size_t(index)] : glm::vec3(0);
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return points;
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (auto& p : points) out.push_back(transform().TransformPoint(p));
    return out;
}

HAUL_COMPONENT(LineRenderer) {
    RegisterRendererFields(t);
    t.FieldWith("width", [](LineRenderer& r, const Json& j, BindContext& ctx) {
        float w;
        if (!ReadValue(j, w, ctx)) return false;
        r.SetWidth(w);
        return true;
    });
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("color", &LineRenderer::color);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    // Parsed into a temporary first, so a refused value leaves the current points in place.
    t.FieldWith("positions", [](LineRenderer& r, const Json& j, BindContext& ctx) {
        std::vector<glm::vec3> p;
        if (!ReadValue(j, p, ctx)) return false;
        r.SetPositions(p);
        return true;
    });
}

}  // namespace engine
