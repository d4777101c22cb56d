#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class BindContext;
class Texture;

// How a surface looks: base colour (alpha < 1 draws it blended), an optional texture multiplied in,
// shininess and an emitted colour. Shared between renderers through std::shared_ptr; change the
// fields at run time, or give a renderer another material.
//
// Asset file assets/materials/NAME.json:
//   {"color": [0.9, 0.1, 0.1, 1] or "#E53935", "texture": "name", "smoothness": 0.4,
//    "emission": [0, 0, 0], "unlit": false}
struct Material {
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    std::shared_ptr<Texture> mainTexture;
    float smoothness = 0.3f;   // 0 matte .. 1 glossy
    glm::vec3 emission{0};     // added after lighting
    bool unlit = false;        // colour as it is, no light or shadow

    static std::shared_ptr<Material> Create(const glm::vec4& color, std::string name = "");
    // Loads assets/materials/NAME.json (cached); nullptr with a logged error when missing or malformed.
    static std::shared_ptr<Material> Load(const std::string& name);
    // Reads a material description (the asset file format); nullptr and error text when refused.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& name, std::string& error);
    static void PurgeCache();
};

// Reads a colour: [r, g, b] / [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool ReadColor(const nlohmann::json& j, glm::vec4& out, std::string& error);

// Scene fields: "CarRed" or {"material": "CarRed"} (an asset), {"color": ...} (an inline material), or null.
bool ReadValue(const nlohmann::json& j, std::shared_ptr<Material>& out, BindContext& ctx);

}  // namespace engine
