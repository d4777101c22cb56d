/*
 * Keeps the list of living canvases, which the constructor and destructor maintain, and works out
 * how many screen pixels one reference pixel covers.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
std::vector<Canvas*>& Registry() {
    static auto* all = new std::vector<Canvas*>;  // never freed: canvases outlive static destruction
    return *all;
}
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
Canvas::~Canvas() { std::erase(Registry(), this); }
const std::vector<Canvas*>& Canvas::All() { return Registry(); }

// Blending logarithms makes halving and doubling cancel: 540 x 3840 against 1080 x 1920 at match
// 0.5 gives logs -1 and 1, so the scale is 1. A size of zero or less gives 1, as it has no usable
// logarithm.
float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float m = std::clamp(match, 0.0f, 1.0f);
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    return ScaleFor(glm::vec2(Screen::width, Screen::height), referenceResolution, matchWidthOrHeight);
}

HAUL_COMPONENT(Canvas) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
