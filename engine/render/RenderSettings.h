#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// Sky, ambient light and fog of the scene it is in. Without one, the defaults below are used.
class RenderSettings : public Component {
public:
    glm::vec3 skyColor{0.38f, 0.62f, 0.92f};      // top of the sky
    glm::vec3 horizonColor{0.80f, 0.90f, 0.98f};  // sky at the horizon, and the fog colour
    glm::vec3 ambientSky{0.62f, 0.70f, 0.82f};    // ambient light from above
    glm::vec3 ambientGround{0.36f, 0.33f, 0.30f}; // ambient light from below
    float ambientIntensity = 0.55f;
    float fogStart = 60;
    float fogEnd = 220;  // 0 or less: no fog

    // The settings in force: the first enabled component, else a default instance.
    static const RenderSettings& Current();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
