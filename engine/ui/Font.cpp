/*
 * Loads a TrueType file with stb_truetype, measures text from it and packs glyph images into one
 * atlas. LoadFile sets up the metrics and the empty atlas the other methods rely on; GetGlyph then
 * renders a character once, caches it and widens the range of changed rows. A raised atlasVersion
 * and the range from TakeChangedRows tell an uploader that there is something to copy and where.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/app/Log.h"
#include "engine/data/Assets.h"

namespace engine {

struct Font::Impl {
    stbtt_fontinfo info;
    float scale = 1;  // font units -> size 1
};

Font::~Font() = default;

namespace {
std::unique_ptr<Font> LoadFirst(const std::vector<std::string>& paths) {
    for (const auto& p : paths)
        if (auto f = Font::LoadFile(p)) return f;
    Log::Error("No font file found (looked for " + paths.front() + ")");
    return nullptr;
}
}  // namespace

// A failed load is kept too: the static is set once, so the files are not looked for again.
Font* Font::Regular() {
    static std::unique_ptr<Font> font = LoadFirst(
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", Assets::Path("fonts/DejaVuSans.ttf")});
    return font.get();
}

Font* Font::Bold() {
    static std::unique_ptr<Font> font = LoadFirst({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                   Assets::Path("fonts/DejaVuSans-Bold.ttf")});
    return font ? font.get() : Regular();
}

std::unique_ptr<Font> Font::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::unique_ptr<Font> f(new Font());
    // stb_truetype keeps a pointer into these bytes, so fileData must stay unchanged as long as
    // impl is used.
    f->fileData.assign(std::istreambuf_iterator<char>(in), {});
    f->impl = std::make_unique<Impl>();
    if (f->fileData.empty() || !stbtt_InitFont(&f->impl->info, f->fileData.data(), stbtt_GetFontOffsetForIndex(f->fileData.data(), 0))) {
        Log::Error("Font file is not usable: " + path);
        return nullptr;
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&f->impl->info, &ascent, &descent, &gap);
    // Size 1 means one pixel from the ascender to the descender line.
    f->impl->scale = 1.0f / float(ascent - descent);
    f->ascentValue = ascent * f->impl->scale;
    // The font's descent is normally negative, hence the sign: 1500 and -500 give a scale of
    // 1/2000, ascent 0.75 and descent 0.25, which add up to 1.
    f->descentValue = -descent * f->impl->scale;
    f->lineGapValue = gap * f->impl->scale;
    f->atlasPixels.assign(size_t(ATLAS_SIZE) * ATLAS_SIZE, 0);
    return f;
}

float Font::Advance(uint32_t cp) const {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&impl->info, int(cp), &adv, &lsb);
    return adv * impl->scale;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&impl->info, int(a), int(b)) * impl->scale;
}

const Font::Glyph& Font::GetGlyph(uint32_t cp) {
    if (auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
    Glyph g;
    g.advance = Advance(cp);
    float pixelScale = impl->scale * BASE_SIZE;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetCodepointSDF(&impl->info, pixelScale, int(cp), PADDING, uint8_t(ON_EDGE),
                                               ON_EDGE / PADDING, &w, &h, &xoff, &yoff);
    // A character without an outline, such as a space, has no image but is still cached with its
    // advance.
    if (sdf && w > 0 && h > 0) {
        // Glyphs fill rows from left to right with one free texel between them, so that filtering
        // does not mix neighbours; a row is as tall as its tallest glyph.
        if (penX + w + 1 > ATLAS_SIZE) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + h + 1 <= ATLAS_SIZE) {
            for (int y = 0; y < h; ++y)
                std::memcpy(&atlasPixels[size_t(penY + y) * ATLAS_SIZE + penX], sdf + size_t(y) * w, size_t(w));
            g.hasImage = true;
            // The image is rendered at BASE_SIZE but stored at size 1: a box 24 texels wide
            // becomes 0.5.
            g.offset = glm::vec2(xoff, yoff) / float(BASE_SIZE);
            g.size = glm::vec2(w, h) / float(BASE_SIZE);
            g.uvMin = glm::vec2(penX, penY) / float(ATLAS_SIZE);
            g.uvMax = glm::vec2(penX + w, penY + h) / float(ATLAS_SIZE);
            changedTop = std::min(changedTop, penY);
            changedBottom = std::max(changedBottom, penY + h);
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
            ++atlasVersion;
        } else {
            // The glyph is cached without an image below, so this is logged once per character and
            // font.
            Log::Warning("Glyph atlas is full; a character is not drawn");
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return glyphs.emplace(cp, g).first->second;
}

void Font::Prepare(const std::string& text) {
    for (uint32_t cp : DecodeUtf8(text))
        if (cp != '\n') GetGlyph(cp);
}

bool Font::TakeChangedRows(int& top, int& bottom) {
    // An empty range is top 1024 and bottom 0, so the min and max in GetGlyph take over the first
    // glyph's rows as they are.
    if (changedBottom <= changedTop) return false;
    top = changedTop;
    bottom = changedBottom;
    changedTop = ATLAS_SIZE;
    changedBottom = 0;
    return true;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        int extra;
        // The lead byte's high bits give the number of continuation bytes: 0xC3 0xA9 starts with
        // 3, then (3 << 6) | 0x29 makes 0xE9.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1f; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0f; extra = 2; }
        else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        // Only the lead byte is skipped, so a valid character right after a broken sequence is
        // still read.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
