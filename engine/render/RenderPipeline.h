#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/Mesh.h"
#include "engine/render/MultisampleTarget.h"
#include "engine/render/RenderQuality.h"

namespace engine {

class Camera;
class RenderPipeline;
class Texture;

// Drawn after the scene into the same framebuffer (the screen overlay: canvases and the cursor).
// The layer above the renderer supplies it, so the renderer never sees the widgets it draws.
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    // Called from RenderPipeline::Init with the GL context current; false (with error) refuses it.
    virtual bool Init(RenderPipeline& pipeline, std::string& error) = 0;
    // Called at the start of each frame, before anything is drawn: uploads what the overlay will
    // need (uploading in the middle of a frame makes a software rasteriser finish what it has first).
    virtual void Prepare() {}
    virtual void Render(int width, int height) = 0;
    // Called from RenderPipeline::Shutdown, with the GL context still current: frees GL objects.
    virtual void Shutdown() = 0;
};

// Draws one frame with OpenGL ES 3 into the current context: shadow map of the main light, sky,
// meshes, lines and trails, particles, the debug overlay, then the screen overlay and the cursor.
// Needs a current GL context from Init to Shutdown.
class RenderPipeline {
public:
    explicit RenderPipeline(std::unique_ptr<RenderOverlay> overlay = nullptr);
    ~RenderPipeline();

    bool Init(std::string& error);
    void Shutdown();
    // Draws everything into the default framebuffer of `width` x `height` pixels.
    void Render(int width, int height);
    // The current framebuffer as RGBA rows from the top (alpha forced to opaque).
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;

    // The graphics quality tier's knobs (multisampling, shadow taps and map size, mesh detail).
    void SetQuality(const RenderQuality& q);
    const RenderQuality& quality() const { return renderQuality; }
    // What the last frame drew: meshes are skipped when their world bounds lie outside the
    // camera's view (main pass) or outside the shadow map's volume (shadow pass).
    struct FrameStats {
        int meshes = 0, meshesCulled = 0;
        int triangles = 0;  // of the meshes drawn in the main pass
        int shadowCasters = 0, shadowCastersCulled = 0;
        int shadowTriangles = 0;
        bool shadowMapReused = false;  // nothing that casts moved: last frame's shadow map served
    };
    const FrameStats& stats() const { return frameStats; }
    // GPU texture of a picture (uploaded or refreshed as needed).
    GLuint TextureHandle(Texture& texture);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct FxVertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 uv;
    };
    // A mesh renderer of this frame with its world bounds, found once and shared by the passes.
    struct MeshItem {
        class MeshRenderer* renderer;
        glm::vec3 min, max;
    };
    // What a built mesh is made from; the low-detail shadow stand-ins are kept apart.
    struct MeshKey {
        MeshKind kind;
        bool shadow;
        MeshParams params;
        bool operator<(const MeshKey& o) const;
    };
    GpuMesh& MeshFor(class MeshRenderer& renderer);
    // A low-detail stand-in of the renderer's mesh for the shadow pass.
    GpuMesh& ShadowMeshFor(class MeshRenderer& renderer);
    GpuMesh& Upload(const MeshKey& key, const MeshData& data);
    // The lit program's variants: TEXTURED (1) and UNLIT (2) bits, each built on first use.
    static constexpr int LIT_TEXTURED = 1, LIT_UNLIT = 2, LIT_VARIANTS = 4;
    bool BuildLit(int variant, std::string& error);
    GlProgram* LitVariant(int variant);
    // One walk over the scene fills this frame's lists of meshes, lines, trails and particles.
    void CollectRenderers();
    void DrawShadowMap(Camera& camera, glm::mat4& lightViewProj);
    void DrawSky(Camera& camera);
    void DrawMeshes(Camera& camera, const glm::mat4& lightViewProj, bool shadowsOn, bool transparent);
    void DrawRibbons(Camera& camera);
    void DrawParticles(Camera& camera);
    void DrawDebug(Camera& camera);
    void DrawFx(const std::vector<FxVertex>& vertices, GLenum mode, int fxMode, const glm::mat4& viewProj);
    void Ribbon(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                const std::vector<glm::vec4>& colors, const glm::vec3& eye, std::vector<FxVertex>& out);

    GlProgram lit[LIT_VARIANTS], depth, sky, fx;
    bool litBuilt[LIT_VARIANTS] = {};
    std::unique_ptr<RenderOverlay> overlay;
    std::map<MeshKey, GpuMesh> meshes;
    // (Re)allocates the shadow map at the quality's size; its contents are then undefined.
    void AllocateShadowMap();
    GLuint shadowTex = 0, shadowFbo = 0;
    int shadowMapSize = 0;  // of the allocated map
    int shadowDepthBits = 0;
    GLuint emptyVao = 0;
    GLuint fxVao = 0, fxVbo = 0;
    RenderQuality renderQuality;
    MultisampleTarget multisample;
    float shadowTexelWorld = 0.01f;
    uint64_t shadowSignature = 0;  // light view and casters the shadow map was drawn for
    bool shadowMapValid = false;
    std::vector<MeshItem> frameMeshes;
    std::vector<class LineRenderer*> frameLines;
    std::vector<class TrailRenderer*> frameTrails;
    std::vector<class ParticleSystem*> frameParticles;
    std::vector<std::pair<float, MeshRenderer*>> drawList;
    FrameStats frameStats;
    bool ready = false;
};

}  // namespace engine
