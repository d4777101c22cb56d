/*
 * Turns anchors, pivot, offsets and scale into screen rectangles. Resolve climbs the parents until
 * it meets a canvas, then lays out each object on the way back down, handing on the rectangle and
 * the pixels per reference pixel. Nothing is cached here, so a call reflects the current screen
 * size and transforms.
 */
#include "engine/ui/RectTransform.h"

#include "engine/app/Screen.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // In a parent 100 wide, left 10 and right 30 give a size of 60 centred at 40, so the rectangle
    // runs from 10 to 70.
    sizeDelta = {-(left + right), -(top + bottom)};
    anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

UIRect RectTransform::ScreenRect() const {
    Frame f;
    if (!Resolve(gameObject(), f)) return {};
    return f.rect;
}

bool RectTransform::Resolve(const GameObject& object, Frame& out) {
    if (auto* canvas = object.GetComponent<Canvas>()) {
        // A canvas is the root of its layout, whatever is above it.
        float s = canvas->scaleFactor();
        out.rect = {{0, 0}, {float(Screen::width), float(Screen::height)}};
        out.unit = {s, s};
        out.canvas = canvas;
        return true;
    }
    Transform* parent = object.transform().parent();
    // The top was reached without a canvas; `out` is left untouched.
    if (!parent) return false;
    Frame p;
    if (!Resolve(parent->gameObject(), p)) return false;
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (!rt) {
        out = p;
        return true;
    }
    glm::vec2 psize = p.rect.size();
    glm::vec2 aMin = p.rect.min + rt->anchorMin * psize;
    glm::vec2 aMax = p.rect.min + rt->anchorMax * psize;
    glm::vec2 size = (aMax - aMin) + rt->sizeDelta * p.unit;
    glm::vec2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition * p.unit;
    glm::vec3 ls = object.transform().localScale();
    glm::vec2 k(ls.x, ls.y);
    // Scaled after pivotAt is fixed, so the pivot stays put: width 200 at scale 0.5 with pivot 0
    // keeps its left edge and ends 100 further right.
    size *= k;
    out.rect.min = pivotAt - rt->pivot * size;
    out.rect.max = out.rect.min + size;
    // A negative size (flipped by scale or insets) still gives an ordered rectangle.
    glm::vec2 lo = glm::min(out.rect.min, out.rect.max), hi = glm::max(out.rect.min, out.rect.max);
    out.rect = {lo, hi};
    // The unit stays positive under a flip, so the children's own sizes and offsets are not
    // mirrored.
    out.unit = p.unit * glm::abs(k);
    out.canvas = p.canvas;
    return true;
}

HAUL_COMPONENT(RectTransform) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
}

}  // namespace engine
