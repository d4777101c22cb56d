#pragma once
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

// A filled rectangle, optionally with a picture (`sprite`, swappable at run time) multiplied by
// `color`, rounded corners and a soft drop shadow. Sizes are in reference pixels.
class Image : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    float cornerRadius = 0;
    bool preserveAspect = false;  // fit the picture inside the rectangle, keeping its proportions
    glm::vec4 shadowColor{0, 0, 0, 0};
    glm::vec2 shadowOffset{0, 8};
    float shadowBlur = 16;

    void SetSprite(std::shared_ptr<Texture> s) { sprite = std::move(s); }
    // The rectangle the picture actually covers (preserveAspect applied).
    UIRect DrawRect() const;
};

}  // namespace engine
