/*
 * Keeps the built shape of a renderer and places it in the world. The shape fields are public and
 * send no notice when changed, so Geometry compares them with the last build on each call, and
 * WorldBounds goes through it to stay current.
 */
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/render/RendererFields.h"
#include "engine/scene/Transform.h"

namespace engine {

const MeshData& MeshRenderer::Geometry() {
    MeshParams p = Params();
    // `built` covers the first call: an untouched default box would match the stored defaults
    // while `data` is still empty.
    if (!built || builtKind != mesh || !(builtParams == p)) {
        data = BuildMesh(mesh, p);
        builtKind = mesh;
        builtParams = p;
        built = true;
    }
    return data;
}

glm::mat4 MeshRenderer::ModelMatrix() const {
    glm::mat4 m = transform().localToWorldMatrix();
    // Multiplied on the right, the offset applies in local space first, so it turns and scales
    // with the object.
    if (offset != glm::vec3(0)) m = m * glm::translate(glm::mat4(1), offset);
    return m;
}

void MeshRenderer::WorldBounds(glm::vec3& outMin, glm::vec3& outMax) {
    const MeshData& g = Geometry();
    glm::mat4 m = ModelMatrix();
    outMin = glm::vec3(1e30f);
    outMax = glm::vec3(-1e30f);
    // The bits of i choose the corner: 5 (binary 101) takes max x, min y, max z. All eight are
    // transformed because after a rotation a different corner can be the extreme.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 c((i & 1) ? g.boundsMax.x : g.boundsMin.x, (i & 2) ? g.boundsMax.y : g.boundsMin.y,
                    (i & 4) ? g.boundsMax.z : g.boundsMin.z);
        glm::vec3 w = glm::vec3(m * glm::vec4(c, 1));
        outMin = glm::min(outMin, w);
        outMax = glm::max(outMax, w);
    }
}

HAUL_COMPONENT(MeshRenderer) {
    t.FieldWith("mesh", [](MeshRenderer& r, const Json& j, BindContext& ctx) {
        if (!j.is_string() || !ParseMeshKind(j.get<std::string>(), r.mesh)) {
            ctx.error = "expected one of box, roundedBox, cylinder, wheel, sphere, capsule, plane";
            return false;
        }
        return true;
    });
    t.Field("size", &MeshRenderer::size);
    t.Field("radius", &MeshRenderer::radius);
    t.Field("height", &MeshRenderer::height);
    t.Field("cornerRadius", &MeshRenderer::cornerRadius);
    t.Field("segments", &MeshRenderer::segments);
    t.Field("offset", &MeshRenderer::offset);
    RegisterRendererFields(t);
}

}  // namespace engine
