#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A directional light (the sun): shines along its transform's forward axis and casts soft shadows
// from a shadow map that follows the camera.
class Light : public Component {
public:
    glm::vec3 color{1, 0.97f, 0.92f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0 no darkening .. 1 black shadows
    float shadowDistance = 40;    // shadows are drawn this far from the camera
    float shadowSoftness = 2.5f;  // filter radius in texels of a 2048-texel shadow map (same spread on any size)

    // The light used for drawing: the first enabled one.
    static Light* main();
    glm::vec3 direction() const;  // unit vector the light travels along

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
