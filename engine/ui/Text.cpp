/*
 * Turns a label's string into positioned glyph quads and binds the label's fields to scene data.
 * Layout drives the work: it settles the pixel size through FittedPixelSize, splits the text with
 * BreakLines, then moves a pen along each line. WidthOf adds up the same advances and kerning as
 * that pen, so measured and placed text agree. Without a font the line and quad lists come back
 * empty and the size unchanged.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"

namespace engine {

// The index in names becomes the enum value, so both lists must keep the same order: "MiddleRight"
// is 5 in each. Matching is exact, case included, and out keeps its old value on failure.
bool ParseTextAnchor(const std::string& text, TextAnchor& out) {
    static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (text == names[i]) {
            out = TextAnchor(i);
            return true;
        }
    return false;
}

Font* Text::font() const { return Font::Get(bold); }

namespace {
// Every term is multiplied by px, so the width grows in proportion to the size. FittedPixelSize
// relies on that.
float WidthOf(Font& f, const std::vector<uint32_t>& cps, float px) {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += f.Advance(cps[i]) * px;
        if (i + 1 < cps.size()) w += f.Kerning(cps[i], cps[i + 1]) * px;
    }
    return w;
}
}  // namespace

// Greedy wrapping: each word is tried on the current line, which is measured again as a whole so
// that kerning across the join counts. Empty text gives one empty line, and a final '\n' adds an
// empty last line. Without a font, widths is left untouched.
std::vector<std::vector<uint32_t>> Text::BreakLines(float px, float maxWidth, std::vector<float>* widths) const {
    std::vector<std::vector<uint32_t>> lines;
    Font* f = font();
    if (!f) return lines;
    std::vector<uint32_t> all = DecodeUtf8(text);
    std::vector<uint32_t> line;
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    size_t i = 0;
    // The extra pass at i == all.size() flushes the last line, which no '\n' ends.
    while (i <= all.size()) {
        if (i == all.size()) {
            flush();
            break;
        }
        uint32_t c = all[i];
        if (c == '\n') {
            flush();
            ++i;
            continue;
        }
        // Next word (with the spaces before it).
        size_t j = i;
        while (j < all.size() && all[j] == ' ') ++j;
        while (j < all.size() && all[j] != ' ' && all[j] != '\n') ++j;
        std::vector<uint32_t> word(all.begin() + long(i), all.begin() + long(j));
        std::vector<uint32_t> candidate = line;
        candidate.insert(candidate.end(), word.begin(), word.end());
        // An empty line takes its word whatever the width, so a word wider than maxWidth overflows
        // rather than being split. With maxWidth 100, a line of 70 and a word of 40 make 110: the
        // line is flushed and the word opens the next one without its leading spaces.
        if (wrap && maxWidth > 0 && !line.empty() && WidthOf(*f, candidate, px) > maxWidth) {
            flush();
            size_t k = 0;
            while (k < word.size() && word[k] == ' ') ++k;
            line.assign(word.begin() + long(k), word.end());
        } else {
            line = std::move(candidate);
        }
        i = j;
    }
    if (widths) {
        widths->clear();
        for (auto& l : lines) widths->push_back(WidthOf(*f, l, px));
    }
    return lines;
}

float Text::FittedPixelSize(const UIRect& rect, float px) const {
    const float room = rect.size().x;
    if (!shrinkToFit || px <= 0 || room <= 0) return px;
    Font* f = font();
    if (!f) return px;
    float widest = 0;
    for (const auto& line : BreakLines(px, 0, nullptr)) widest = std::max(widest, WidthOf(*f, line, px));
    // One division is enough because width is proportional to size: at 48 px with a widest line of
    // 400 in a room of 300, the result is 36.
    return widest > room ? px * room / widest : px;
}

std::vector<Text::GlyphQuad> Text::Layout(const UIRect& rect, float px) const {
    std::vector<GlyphQuad> quads;
    Font* f = font();
    if (!f || text.empty() || px <= 0) return quads;
    px = FittedPixelSize(rect, px);
    std::vector<float> widths;
    auto lines = BreakLines(px, rect.size().x, &widths);
    float lineH = f->lineHeight() * px * lineSpacing;
    // The last line has no extra spacing below it. Three lines of 50 px at lineSpacing 1.2 advance
    // by 60 each, and the block is 180 - 10 = 170 high.
    float blockH = lineH * float(lines.size()) - (lineSpacing - 1) * f->lineHeight() * px;
    // The enum runs row by row, three to a row: MIDDLE_RIGHT is 5, which gives column 2 and row 1.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float top = rect.min.y;
    if (row == 1) top = rect.center().y - blockH * 0.5f;
    if (row == 2) top = rect.max.y - blockH;
    for (size_t li = 0; li < lines.size(); ++li) {
        float x = rect.min.x;
        if (col == 1) x = rect.center().x - widths[li] * 0.5f;
        if (col == 2) x = rect.max.x - widths[li];
        float baseline = top + lineH * float(li) + f->ascent() * px;
        const auto& cps = lines[li];
        for (size_t k = 0; k < cps.size(); ++k) {
            const Font::Glyph& g = f->GetGlyph(cps[k]);
            if (g.hasImage) {
                glm::vec2 mn(x + g.offset.x * px, baseline + g.offset.y * px);
                quads.push_back({mn, mn + g.size * px, g.uvMin, g.uvMax});
            }
            // Glyphs without an image, such as spaces, still move the pen.
            x += g.advance * px;
            if (k + 1 < cps.size()) x += f->Kerning(cps[k], cps[k + 1]) * px;
        }
    }
    return quads;
}

HAUL_COMPONENT(Text) {
    t.FieldWith("color", [](Text& x, const Json& j, BindContext& ctx) {
        std::string error;
        if (!ReadColor(j, x.color, error)) {
            ctx.error = error;
            return false;
        }
        return true;
    });
    t.Field("raycastTarget", &Text::raycastTarget);
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.FieldWith("alignment", [](Text& x, const Json& j, BindContext& ctx) {
        if (j.is_string() && ParseTextAnchor(j.get<std::string>(), x.alignment)) return true;
        // The range check comes before the cast, so a number such as 9 is refused and alignment
        // keeps its value.
        if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 8) {
            x.alignment = TextAnchor(j.get<int>());
            return true;
        }
        ctx.error = "expected UpperLeft, UpperCenter, ..., LowerRight";
        return false;
    });
    t.Field("bold", &Text::bold);
    t.Field("wrap", &Text::wrap);
    t.Field("shrinkToFit", &Text::shrinkToFit);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.FieldWith("outlineColor", [](Text& x, const Json& j, BindContext& ctx) {
        std::string error;
        if (!ReadColor(j, x.outlineColor, error)) {
            ctx.error = error;
            return false;
        }
        return true;
    });
    t.Field("outlineWidth", &Text::outlineWidth);
}

}  // namespace engine
