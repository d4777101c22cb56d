#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Shapes the renderer builds in code.
enum class MeshKind { BOX, ROUNDED_BOX, CYLINDER, WHEEL, SPHERE, CAPSULE, PLANE };

// Name used in scene data: "box", "roundedBox", "cylinder", "wheel", "sphere", "capsule", "plane".
const char* ToString(MeshKind kind);
bool ParseMeshKind(const std::string& text, MeshKind& out);

// Size parameters of a built shape (each kind reads the ones it needs):
//   BOX, ROUNDED_BOX: size (x, y, z), cornerRadius (rounded box only)
//   PLANE: size.x by size.z, facing +y
//   CYLINDER: radius, height along local y
//   WHEEL: radius, height = tyre width along local x, cornerRadius = tyre shoulder rounding
//   SPHERE: radius
//   CAPSULE: radius, height = total length along local y
struct MeshParams {
    glm::vec3 size{1};
    float radius = 0.5f;
    float height = 1;
    float cornerRadius = 0.1f;
    int segments = 24;

    bool operator==(const MeshParams&) const = default;
};

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Triangles with counter-clockwise front faces (seen from outside, right-handed maths) and
// outward normals.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0}, boundsMax{0};
};

MeshData BuildMesh(MeshKind kind, const MeshParams& params);

}  // namespace engine
