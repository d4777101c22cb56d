#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class Font;

// Where text sits in its rectangle.
enum class TextAnchor {
    UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT,
    MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT,
    LOWER_LEFT, LOWER_CENTER, LOWER_RIGHT
};
// Scene data names: "UpperLeft" ... "LowerRight" (or the number 0..8).
bool ParseTextAnchor(const std::string& text, TextAnchor& out);

// A text label in DejaVu Sans. `text` can be changed at any time; "\n" breaks lines and long lines
// wrap inside the rectangle when `wrap` is on. Sizes are in reference pixels. Labels are not
// raycast targets unless asked (so captions over the 3D view do not block it).
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 48;
    TextAnchor alignment = TextAnchor::MIDDLE_CENTER;
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1;
    glm::vec4 outlineColor{0, 0, 0, 0.6f};
    float outlineWidth = 0;  // reference pixels; 0: none
    // The size shrinks (never grows) so that the longest line fits the rectangle's width unwrapped:
    // a caption whose text grows (a longer number) stays inside its box.
    bool shrinkToFit = false;

    struct GlyphQuad {
        glm::vec2 min, max;      // screen pixels
        glm::vec2 uvMin, uvMax;  // font atlas
    };
    // Lays the text out in a rectangle at `pixelSize` pixels per em (glyph images are rendered into
    // the font atlas as needed).
    std::vector<GlyphQuad> Layout(const UIRect& rect, float pixelSize) const;
    // The size the text is laid out at for `pixelSize` in `rect` (smaller only with shrinkToFit).
    float FittedPixelSize(const UIRect& rect, float pixelSize) const;
    // Lines after wrapping to `maxWidth` pixels (<= 0: no wrapping), and the width of each.
    std::vector<std::vector<uint32_t>> BreakLines(float pixelSize, float maxWidth, std::vector<float>* widths = nullptr) const;
    Font* font() const;
};

}  // namespace engine
