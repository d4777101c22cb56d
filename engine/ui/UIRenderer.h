#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Font;
class Image;
class Text;
class Texture;

// Draws the screen overlay (canvases: images and labels) and the software cursor.
class UIRenderer final : public RenderOverlay {
public:
    ~UIRenderer() override;
    bool Init(RenderPipeline& pipeline, std::string& error) override;
    // Renders the glyphs of new labels and uploads the fonts' atlases and new images' pictures.
    void Prepare() override;
    void Render(int width, int height) override;
    void Shutdown() override;

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
    };
    void DrawImage(Image& image, const UIRect& rect, float unit, const glm::vec4& tint);
    void DrawText(Text& text, const UIRect& rect, float unit, float scale, glm::vec2 about);
    void Quad(const UIRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, std::vector<Vertex>& out);
    void Submit(const std::vector<Vertex>& vertices);
    GLuint FontTexture(Font& font);

    RenderPipeline* pipeline = nullptr;
    GlProgram program;
    GLuint vao = 0, vbo = 0;
    GLuint white = 0;
};

}  // namespace engine
