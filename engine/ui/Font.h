#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A TrueType font (DejaVu Sans) for labels. Metrics come straight from the font file, so text can be
// measured and laid out without a GPU. Glyphs are rendered on first use as signed-distance images
// into one atlas, which scales cleanly to any text size.
class Font {
public:
    ~Font();
    // The regular and bold DejaVu Sans (nullptr with a logged error if the font file is missing).
    static Font* Regular();
    static Font* Bold();
    static Font* Get(bool bold) { return bold ? Bold() : Regular(); }

    struct Glyph {
        float advance = 0;            // at size 1
        glm::vec2 offset{0};          // top-left of the atlas box relative to the pen, at size 1 (y down)
        glm::vec2 size{0};            // atlas box size at size 1
        glm::vec2 uvMin{0}, uvMax{0}; // in the atlas
        bool hasImage = false;
    };
    // Metrics at size 1 (multiply by the pixel size): ascent above, descent below the baseline.
    float ascent() const { return ascentValue; }
    float descent() const { return descentValue; }
    float lineGap() const { return lineGapValue; }
    float lineHeight() const { return ascentValue + descentValue + lineGapValue; }
    float Advance(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;
    // Glyph with its atlas image (rendered into the atlas on first request).
    const Glyph& GetGlyph(uint32_t codepoint);
    // Renders the glyphs of `text` into the atlas now, so that drawing it later adds nothing.
    void Prepare(const std::string& text);

    // The atlas: one byte per texel; `atlasVersion` grows when glyphs are added.
    static constexpr int ATLAS_SIZE = 1024;
    const std::vector<uint8_t>& atlas() const { return atlasPixels; }
    // The rows [top, bottom) glyphs were added to since the last call (false: none), so that an
    // upload copies only those.
    bool TakeChangedRows(int& top, int& bottom);
    uint64_t atlasVersion = 1;
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;
    // Distance-field scale: atlas value units per pixel at the base size.
    static constexpr int BASE_SIZE = 48;
    static constexpr int PADDING = 6;
    static constexpr float ON_EDGE = 128.0f;
    float DistanceUnitsPerPixel() const { return (ON_EDGE / PADDING) / 255.0f; }

    static std::unique_ptr<Font> LoadFile(const std::string& path);

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::vector<uint8_t> fileData;
    std::vector<uint8_t> atlasPixels;
    std::unordered_map<uint32_t, Glyph> glyphs;
    float ascentValue = 0.8f, descentValue = 0.2f, lineGapValue = 0;
    int penX = 1, penY = 1, rowHeight = 0;
    int changedTop = ATLAS_SIZE, changedBottom = 0;
};

// Decodes UTF-8 (invalid bytes become U+FFFD).
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
