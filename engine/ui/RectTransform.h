#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Canvas;

// A rectangle on the screen in pixels; origin top-left, y downward.
struct UIRect {
    glm::vec2 min{0}, max{0};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// Where a screen object sits inside its parent's rectangle (the canvas for top-level objects).
// All values are in reference pixels of the canvas, with y downward:
//   anchorMin / anchorMax: corners of the anchor box as fractions of the parent (0,0 top-left,
//                          1,1 bottom-right); equal anchors pin to a point, different ones stretch;
//   sizeDelta: the size (pinned) or how much larger than the anchor box (stretched);
//   anchoredPosition: offset of the pivot from the pivot's spot in the anchor box;
//   pivot: the point of the rectangle (fractions of its size) that is placed, and scaled about.
// The object's Transform localScale (x, y) scales the rectangle and its children about the pivot.
// Layout needs no GPU: headless runs lay out and hit-test exactly like the window.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100, 100};
    glm::vec2 anchoredPosition{0};

    // Stretch to fill the parent (with optional insets in reference pixels).
    void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // The rectangle in screen pixels (empty rect when not under a canvas).
    UIRect ScreenRect() const;

    // Layout of any object under a canvas: its rectangle in pixels and the pixels per reference
    // pixel there (canvas scale times the scales of the objects above). Objects without a
    // RectTransform fill their parent's rectangle. False when the object is not under a canvas.
    struct Frame {
        UIRect rect;
        glm::vec2 unit{1};
        Canvas* canvas = nullptr;
    };
    static bool Resolve(const GameObject& object, Frame& out);
};

}  // namespace engine
