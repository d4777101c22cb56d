#pragma once
#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

// Base of everything drawn in the 3D view (meshes, lines, trails, particles). `material` can be
// swapped at run time; a renderer without a material draws in plain white.
class Renderer : public Component {
public:
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;

    void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
    const std::shared_ptr<Material>& sharedMaterial() const { return material; }
    // The material's colour (white without one).
    glm::vec4 Color() const { return material ? material->color : glm::vec4(1); }
};

}  // namespace engine
