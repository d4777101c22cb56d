#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// Root of a screen overlay. Everything below its object is laid out in reference pixels of a
// 1080 x 1920 portrait screen and scaled to the real screen: the scale blends (in log space) between
// fitting the width (match 0) and fitting the height (match 1).
class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;
    glm::vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher is drawn later, on top

    // Screen pixels per reference pixel for the current engine::Screen size.
    float scaleFactor() const;
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
    // Every canvas in existence, in no particular order: the pointer test looks here each frame
    // instead of searching the scenes.
    static const std::vector<Canvas*>& All();
};

}  // namespace engine
