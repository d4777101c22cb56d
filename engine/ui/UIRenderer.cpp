/*
 * Draws the UI as textured triangles through one shader program, whose uMode selects image (0),
 * text (1) or shadow (2) drawing. Init creates the GL objects, Prepare uploads glyphs and pictures
 * ahead of time, and Render goes through UI::DrawList from back to front, then adds the cursor.
 * DrawImage and DrawText set the uniforms and texture, build vertices with Quad and hand them to
 * Submit, which draws at once. That makes the order of these steps binding.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Cursor.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace engine {

UIRenderer::~UIRenderer() { Shutdown(); }

// Needs the GL context to be current when there is anything to delete. The names are zeroed, so a
// second run, such as the destructor after an explicit call, finds nothing to delete.
void UIRenderer::Shutdown() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (white) glDeleteTextures(1, &white);
    vao = vbo = white = 0;
    for (Font* f : {Font::Regular(), Font::Bold()})
        if (f && f->gpuHandle) {
            glDeleteTextures(1, &f->gpuHandle);
            f->gpuHandle = 0;
            // Version 0 makes FontTexture allocate and upload the full atlas again after a later
            // Init.
            f->gpuVersion = 0;
        }
}

bool UIRenderer::Init(RenderPipeline& target, std::string& error) {
    pipeline = &target;
    if (!program.Build("ui", shaders::UI_VS, shaders::UI_FS, error)) return false;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // The vertex array records the buffer and the layout, so Submit only has to refill vbo.
    // Attributes 0 and 1 must match the inputs of the UI vertex shader.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glBindVertexArray(0);
    // All four bytes are 255, so the texel is opaque white in any byte order. It is bound whenever
    // uHasTex is 0.
    uint32_t px = 0xffffffffu;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    return true;
}

// Brings the GPU copy of the atlas up to date and returns its texture. Equal versions mean there
// is nothing to send, so calling it for each label costs little.
GLuint UIRenderer::FontTexture(Font& font) {
    if (!font.gpuHandle) glGenTextures(1, &font.gpuHandle);
    if (font.gpuVersion != font.atlasVersion) {
        glBindTexture(GL_TEXTURE_2D, font.gpuHandle);
        // Atlas rows are packed bytes, one per texel. The default alignment of 4 would misread
        // rows whose length is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // bottom is exclusive: top 100 and bottom 132 send 32 rows, read from 100 * ATLAS_SIZE
        // bytes into the atlas.
        int top = 0, bottom = 0;
        bool changed = font.TakeChangedRows(top, bottom);
        if (font.gpuVersion == 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::ATLAS_SIZE, Font::ATLAS_SIZE, 0, GL_RED, GL_UNSIGNED_BYTE,
                         font.atlas().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else if (changed) {
            // Only the rows new glyphs went into: the rest of the atlas is already there.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, Font::ATLAS_SIZE, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                            font.atlas().data() + size_t(top) * Font::ATLAS_SIZE);
        }
        font.gpuVersion = font.atlasVersion;
    }
    return font.gpuHandle;
}

// Two triangles, a-b-c and a-c-d, share the diagonal. Drawing is unindexed, so each quad costs six
// vertices.
void UIRenderer::Quad(const UIRect& r, glm::vec2 uvMin, glm::vec2 uvMax, std::vector<Vertex>& out) {
    Vertex a{r.min, uvMin}, b{{r.max.x, r.min.y}, {uvMax.x, uvMin.y}};
    Vertex c{r.max, uvMax}, d{{r.min.x, r.max.y}, {uvMin.x, uvMax.y}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Replaces the buffer's contents and draws immediately, with whatever uniforms and texture are set
// at that moment.
void UIRenderer::Submit(const std::vector<Vertex>& v) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
}

namespace {
// The nearest button on this object or above it (up to its canvas).
Button* OwningButton(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent()) {
        if (auto* b = t->gameObject().GetComponent<Button>()) return b;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Scaling the span 100..200 by 0.9 about 150 gives 105..195.
UIRect ScaleAbout(const UIRect& r, float k, glm::vec2 c) { return {c + (r.min - c) * k, c + (r.max - c) * k}; }
}  // namespace

// rect and unit arrive with the button's scale already applied, so corners and shadow shrink along
// with the picture.
void UIRenderer::DrawImage(Image& image, const UIRect& rect, float unit, const glm::vec4& tint) {
    std::vector<Vertex> v;
    glm::vec2 half = rect.size() * 0.5f;
    float radius = image.cornerRadius * unit;
    if (image.shadowColor.a > 0) {
        // The blur is kept at one pixel or more, so uSoft is never zero.
        float blur = std::max(1.0f, image.shadowBlur * unit);
        UIRect s{rect.min + image.shadowOffset * unit, rect.max + image.shadowOffset * unit};
        // The quad is larger than the shape to leave room for the soft edge: shadowBlur 8 at unit
        // 2 gives a blur of 16 and a margin of 24 on each side. uCenter and uHalf still describe
        // the ungrown shape.
        UIRect grown{s.min - glm::vec2(blur * 1.5f), s.max + glm::vec2(blur * 1.5f)};
        program.Set("uMode", 2);
        // The shadow's alpha is multiplied by those of the image and the tint, so a fading image
        // takes its shadow with it.
        program.Set("uColor", image.shadowColor * glm::vec4(1, 1, 1, tint.a * image.color.a));
        program.Set("uHasTex", 0);
        program.Set("uCenter", s.center());
        program.Set("uHalf", half);
        program.Set("uRadius", radius + blur * 0.5f);
        program.Set("uSoft", blur);
        glBindTexture(GL_TEXTURE_2D, white);
        Quad(grown, {0, 0}, {1, 1}, v);
        Submit(v);
        v.clear();
    }
    program.Set("uMode", 0);
    program.Set("uColor", image.color * tint);
    program.Set("uCenter", rect.center());
    program.Set("uHalf", half);
    program.Set("uRadius", radius);
    if (image.sprite) {
        glBindTexture(GL_TEXTURE_2D, pipeline->TextureHandle(*image.sprite));
        program.Set("uHasTex", 1);
    } else {
        glBindTexture(GL_TEXTURE_2D, white);
        program.Set("uHasTex", 0);
    }
    Quad(rect, {0, 0}, {1, 1}, v);
    Submit(v);
}

void UIRenderer::DrawText(Text& text, const UIRect& rect, float unit, float scale, glm::vec2 about) {
    Font* font = text.font();
    if (!font || text.text.empty()) return;
    // The fitted size is needed here as well as in Layout, because the outline width below is
    // worked out from the size really drawn.
    float px = text.FittedPixelSize(rect, text.fontSize * unit);
    auto quads = text.Layout(rect, px);
    if (quads.empty()) return;
    std::vector<Vertex> v;
    v.reserve(quads.size() * 6);
    // Layout runs at the unscaled size and the finished quads are scaled, so the line breaks stay
    // put while a button changes its scale.
    for (const auto& q : quads) Quad(ScaleAbout({q.min, q.max}, scale, about), q.uvMin, q.uvMax, v);
    program.Set("uMode", 1);
    program.Set("uColor", text.color);
    program.Set("uOutlineColor", text.outlineColor);
    // Outline width in distance-field units: pixels on screen -> pixels of the glyph images.
    float outlinePx = text.outlineWidth * unit;
    // Dividing by the drawn size turns screen pixels into glyph image pixels: if BASE_SIZE were
    // 64, an outline of 3 on 48 px text would span 4. The lower limit of 1 prevents division by
    // zero when scale is 0.
    float units = outlinePx * float(Font::BASE_SIZE) / std::max(1.0f, px * scale) * font->DistanceUnitsPerPixel();
    program.Set("uOutline", std::min(units, 0.45f));
    // The upload has to come after Layout, which may have put new glyphs into the atlas that these
    // quads refer to.
    glBindTexture(GL_TEXTURE_2D, FontTexture(*font));
    Submit(v);
}

void UIRenderer::Prepare() {
    // Handles the graphics added since the last call. TextureHandle is called for its upload, so
    // its result is dropped.
    for (Graphic* g : Graphic::TakeNew()) {
        if (auto* text = dynamic_cast<Text*>(g)) {
            if (Font* font = text->font()) font->Prepare(text->text);
        } else if (auto* image = dynamic_cast<Image*>(g); image && image->sprite) {
            pipeline->TextureHandle(*image->sprite);
        }
    }
    // Done after the loop, so the glyphs of all the new labels go up together rather than label by
    // label.
    for (Font* f : {Font::Regular(), Font::Bold()})
        if (f) FontTexture(*f);
}

void UIRenderer::Render(int width, int height) {
    // Depth plays no part in the overlay: later graphics simply cover earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque 1 stays 1,
    // where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program.Use();
    program.Set("uScreen", glm::vec2(width, height));
    program.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    for (Graphic* g : UI::DrawList()) {
        RectTransform::Frame frame;
        if (!RectTransform::Resolve(g->gameObject(), frame)) continue;
        // The smaller axis is used, so font sizes and corner radii stay uniform when the two units
        // differ.
        float unit = std::min(frame.unit.x, frame.unit.y);
        Button* button = OwningButton(g->gameObject());
        float scale = button ? button->CurrentScale() : 1.0f;
        glm::vec2 about = frame.rect.center();
        // A button's parts all scale about the button's centre, which keeps label and picture
        // together. If its frame cannot be resolved, the graphic's own centre is used.
        if (button && scale != 1.0f) {
            RectTransform::Frame bf;
            if (RectTransform::Resolve(button->gameObject(), bf)) about = bf.rect.center();
        }
        if (auto* image = dynamic_cast<Image*>(g)) {
            // Only an image on the button's own object is tinted; images on child objects keep
            // their colours.
            glm::vec4 tint = button && &button->gameObject() == &g->gameObject() ? button->CurrentTint() : glm::vec4(1);
            UIRect r = ScaleAbout(image->DrawRect(), scale, about);
            DrawImage(*image, r, unit * scale, tint);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            // The rectangle and unit go in unscaled, with scale passed separately, since DrawText
            // applies it after layout.
            DrawText(*text, frame.rect, unit, scale, about);
        }
    }
    // Software cursor on top of everything.
    if (Cursor::texture() && Cursor::visible && Input::pointerKnown()) {
        Texture& t = *Cursor::texture();
        // The hotspot, not the corner, sits on the pointer: mouse (100, 100) with hotspot (4, 4)
        // puts the corner at (96, 96). The size is the texture's own in pixels, with no canvas
        // unit applied.
        glm::vec2 at = Input::mousePosition() - Cursor::hotspot();
        UIRect r{at, at + glm::vec2(t.width(), t.height())};
        std::vector<Vertex> v;
        program.Set("uMode", 0);
        program.Set("uColor", glm::vec4(1));
        program.Set("uCenter", r.center());
        program.Set("uHalf", r.size() * 0.5f);
        program.Set("uRadius", 0.0f);
        program.Set("uHasTex", 1);
        glBindTexture(GL_TEXTURE_2D, pipeline->TextureHandle(t));
        Quad(r, {0, 0}, {1, 1}, v);
        Submit(v);
    }
    // Depth test and face culling stay off on return, so drawing that needs them has to enable
    // them itself.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine
