#pragma once
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws one built shape at its object's placement (scaled by the transform).
//
// Scene data: {"type": "MeshRenderer", "mesh": "roundedBox", "size": [2, 1, 4], "cornerRadius": 0.15,
//              "material": "CarRed", "castShadows": true, "offset": [0, 0.5, 0]}
class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::BOX;
    glm::vec3 size{1};
    float radius = 0.5f;
    float height = 1;
    float cornerRadius = 0.1f;
    int segments = 24;
    glm::vec3 offset{0};  // shape centre in the object's local space

    MeshParams Params() const { return {size, radius, height, cornerRadius, segments}; }
    // The built geometry (rebuilt when the kind or size parameters changed).
    const MeshData& Geometry();
    // Object-to-world matrix of the shape (transform and offset).
    glm::mat4 ModelMatrix() const;
    // Axis-aligned world bounds of the shape.
    void WorldBounds(glm::vec3& min, glm::vec3& max);

private:
    MeshData data;
    MeshKind builtKind = MeshKind::BOX;
    MeshParams builtParams;
    bool built = false;
};

}  // namespace engine
