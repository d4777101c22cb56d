/*
 * Draws a scene with OpenGL ES: shadow map first, then opaque meshes, sky, ribbons, transparent
 * meshes, particles and debug lines, with an optional overlay on top. Init must succeed before
 * Render draws anything. Each frame one walk of the scene fills per-kind lists, which the later
 * passes read, and DrawShadowMap hands its matrix and texel size on to DrawMeshes. Mesh buffers
 * are cached by shape, lit shader variants are built when first needed, and quality settings feed
 * both caches. Passes share GL state, so each sets what it depends on and puts back what the next
 * ones expect.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Log.h"
#include "engine/app/Screen.h"
#include "engine/app/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "engine/scene/Transform.h"

namespace engine {

RenderPipeline::RenderPipeline(std::unique_ptr<RenderOverlay> overlay) : overlay(std::move(overlay)) {}
RenderPipeline::~RenderPipeline() = default;

// Builds one lit shader from the bits in variant: the #version line has to come first, then the
// defines, then the shared body. The tap count is a constant in the shader source, so it is
// swapped in as text before compiling, held to 1..16; a request for 40 compiles as 16.
bool RenderPipeline::BuildLit(int variant, std::string& error) {
    std::string fragment = "#version 300 es\n";
    if (variant & LIT_TEXTURED) fragment += "#define TEXTURED\n";
    if (variant & LIT_UNLIT) fragment += "#define UNLIT\n";
    fragment += shaders::LIT_FS;
    const std::string taps = "const int SHADOW_TAPS = 8;";
    size_t at = fragment.find(taps);
    // If the shader text does not hold this exact declaration, the source is compiled as it stands
    // and shadowTaps has no effect, so keep the two spellings the same.
    if (at != std::string::npos)
        fragment.replace(at, taps.size(), "const int SHADOW_TAPS = " + std::to_string(std::clamp(renderQuality.shadowTaps, 1, 16)) + ";");
    // A failed build leaves the flag false, so LitVariant will not hand out the broken program.
    litBuilt[variant] = lit[variant].Build("lit", shaders::LIT_VS, fragment.c_str(), error);
    return litBuilt[variant];
}

// Compiles a variant the first time a mesh needs it. Returns null when the build fails, which
// callers must check; the next request then tries again.
GlProgram* RenderPipeline::LitVariant(int variant) {
    if (!litBuilt[variant]) {
        std::string error;
        if (!BuildLit(variant, error)) {
            Log::Error("Renderer: " + error);
            return nullptr;
        }
    }
    return &lit[variant];
}

// Stores the settings and redoes just the GPU work they touch. Before Init there is nothing to
// rebuild, so the values are merely kept for it. Variants not yet built need no work here, since
// BuildLit reads the stored tap count when their turn comes.
void RenderPipeline::SetQuality(const RenderQuality& q) {
    bool tapsChanged = q.shadowTaps != renderQuality.shadowTaps;
    renderQuality = q;
    std::string error;
    for (int v = 0; v < LIT_VARIANTS; ++v)
        if (ready && tapsChanged && litBuilt[v] && !BuildLit(v, error)) Log::Error("Renderer: " + error);
    if (ready && (renderQuality.shadowMapSize != shadowMapSize || renderQuality.shadowDepthBits != shadowDepthBits))
        AllocateShadowMap();
}

// Gives shadowTex new storage, so the texture name must already exist. It leaves that texture
// bound, and Init counts on this when it sets the filter and compare modes.
void RenderPipeline::AllocateShadowMap() {
    shadowMapSize = std::clamp(renderQuality.shadowMapSize, 256, 4096);
    // Depth is either 16 or 24 bits; a value other than 16 ends up as 24.
    shadowDepthBits = renderQuality.shadowDepthBits == 16 ? 16 : 24;
    // The new storage has undefined contents, so the next DrawShadowMap has to draw even if its
    // signature matches the old one.
    shadowMapValid = false;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    if (shadowDepthBits == 16)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
}

// Needs a current GL context. Stops at the first failure with the reason in error.
bool RenderPipeline::Init(std::string& error) {
    for (bool& built : litBuilt) built = false;
    // The plain variant is built up front so that a broken lit shader fails here; the textured and
    // unlit ones wait for LitVariant.
    if (!BuildLit(0, error)) return false;
    if (!depth.Build("depth", shaders::DEPTH_VS, shaders::DEPTH_FS, error)) return false;
    if (!sky.Build("sky", shaders::SKY_VS, shaders::SKY_FS, error)) return false;
    if (!fx.Build("fx", shaders::FX_VS, shaders::FX_FS, error)) return false;

    glGenTextures(1, &shadowTex);
    AllocateShadowMap();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In compare mode a shadow sampler returns the result of testing the reference depth against
    // the stored one, not the depth itself, and linear filtering then blends those results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has depth and no colour attachment, so colour drawing and reading are
    // switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "shadow framebuffer is incomplete";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // A vertex array with no attributes enabled, for DrawSky, which draws three vertices without a
    // buffer.
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &fxVao);
    glGenBuffers(1, &fxVbo);
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    glEnableVertexAttribArray(0);
    // The attribute pointers remember fxVbo, the buffer bound at this moment. DrawFx can therefore
    // refill that buffer each time without describing the layout again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), (void*)offsetof(FxVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex), (void*)offsetof(FxVertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), (void*)offsetof(FxVertex, uv));
    glBindVertexArray(0);

    if (overlay && !overlay->Init(*this, error)) return false;
    // Set last, so Render does nothing until every step above has succeeded.
    ready = true;
    return true;
}

// The ready flag makes a second call harmless. The overlay goes first, while the pipeline it was
// given in Init still has its GL objects.
void RenderPipeline::Shutdown() {
    if (!ready) return;
    if (overlay) overlay->Shutdown();
    for (auto& [key, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    glDeleteTextures(1, &shadowTex);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &fxVao);
    glDeleteBuffers(1, &fxVbo);
    multisample.Release();
    ready = false;
}

// Returns the GL name for a texture, uploading the pixels when its version differs from the one
// last sent. An upload binds to the active texture unit, so unit 0 must be active: with unit 1 it
// would push out the shadow map. Without an upload nothing is bound, so the caller still binds the
// handle.
GLuint RenderPipeline::TextureHandle(Texture& t) {
    if (!t.gpuHandle) glGenTextures(1, &t.gpuHandle);
    if (t.gpuVersion != t.Version()) {
        glBindTexture(GL_TEXTURE_2D, t.gpuHandle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
        // The minifying filter reads the smaller levels, so they have to be made anew after each
        // upload of the base level.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.gpuVersion = t.Version();
    }
    return t.gpuHandle;
}

// Orders keys field by field for the mesh cache. A parameter that changes the geometry must be in
// this list, or two different shapes would compare equal and share one set of buffers.
bool RenderPipeline::MeshKey::operator<(const MeshKey& o) const {
    auto fields = [](const MeshKey& k) {
        const MeshParams& p = k.params;
        return std::tie(k.kind, k.shadow, p.size.x, p.size.y, p.size.z, p.radius, p.height, p.cornerRadius, p.segments);
    };
    return fields(*this) < fields(o);
}

// Puts a mesh on the GPU under its key. If the key is already present, data is ignored and the
// existing entry comes back. DrawShadowMap keeps pointers to these entries while adding others, so
// the container must not move them as it grows.
RenderPipeline::GpuMesh& RenderPipeline::Upload(const MeshKey& key, const MeshData& data) {
    auto [it, inserted] = meshes.try_emplace(key);
    GpuMesh& m = it->second;
    if (inserted) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // m.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
        glBindVertexArray(0);
        // Counts indices, not triangles; the statistics divide it by 3.
        m.count = GLsizei(data.indices.size());
    }
    return m;
}

namespace {
// Meshes wider than this (world units) are ground: drawn after the other opaque meshes.
constexpr float GROUND_WIDTH = 8.0f;
// Ground no thicker than this (the road, the verges, the kerbs, the painted lines) throws no shadow
// that shows: nothing lies under it, and beside it the shadow is a sliver this wide at most.
constexpr float FLAT_GROUND_HEIGHT = 0.25f;
// Judges by the longer horizontal side and ignores height. A 2 by 9 strip counts as ground; a mesh
// exactly 8 wide does not.
bool IsGround(const glm::vec3& min, const glm::vec3& max) {
    glm::vec3 extent = max - min;
    return std::max(extent.x, extent.z) > GROUND_WIDTH;
}
// A shadow only shows a shape's outline: rounded corners become square, round shapes get few sides.
constexpr int SHADOW_SEGMENTS = 8;
}  // namespace

// Finds or creates the mesh for normal drawing. With a cap of 2, a rounded box asking for 6
// segments is stored under 2, so changing the cap leads to another cache entry rather than a stale
// one. A cap of 0 or less means no limit.
RenderPipeline::GpuMesh& RenderPipeline::MeshFor(MeshRenderer& r) {
    MeshKey key{r.mesh, false, r.Params()};
    int cap = renderQuality.roundedBoxSegments;
    bool capped = r.mesh == MeshKind::ROUNDED_BOX && cap > 0 && key.params.segments > cap;
    if (capped) key.params.segments = cap;
    if (auto it = meshes.find(key); it != meshes.end()) return it->second;
    return Upload(key, capped ? BuildMesh(key.kind, key.params) : r.Geometry());
}

// Finds or creates the simplified outline used in the shadow map. A shape with 24 segments gets 8,
// one with 6 keeps 6. The shadow flag in the key keeps these apart from the meshes MeshFor makes.
RenderPipeline::GpuMesh& RenderPipeline::ShadowMeshFor(MeshRenderer& r) {
    MeshKind kind = r.mesh == MeshKind::ROUNDED_BOX ? MeshKind::BOX : r.mesh;
    MeshParams p = r.Params();
    p.segments = std::min(p.segments, SHADOW_SEGMENTS);
    if (kind == MeshKind::WHEEL) p.cornerRadius = 0;
    MeshKey key{kind, true, p};
    if (auto it = meshes.find(key); it != meshes.end()) return it->second;
    return Upload(key, BuildMesh(kind, p));
}

// Draws one frame; does nothing until Init has succeeded. Without a camera it still clears the
// target and draws the overlay.
void RenderPipeline::Render(int width, int height) {
    if (!ready) return;
    {
        // Texture names waiting for deletion are freed before this frame draws anything.
        auto& pending = PendingTextureDeletes();
        if (!pending.empty()) {
            glDeleteTextures(GLsizei(pending.size()), pending.data());
            pending.clear();
        }
    }
    if (overlay) overlay->Prepare();
    const RenderSettings& env = RenderSettings::Current();
    Camera* camera = Camera::main();
    glm::mat4 lightViewProj(1);
    bool shadowsOn = false;
    // Reset before the passes below, which add to the counters.
    frameStats = {};
    if (camera) {
        CollectRenderers();
        Light* light = Light::main();
        if (light && light->shadows) {
            DrawShadowMap(*camera, lightViewProj);
            shadowsOn = true;
        }
    }
    bool refused = false;
    GLuint target = multisample.Bind(width, height, renderQuality.msaaSamples, refused);
    if (refused) {
        Log::Warning("Renderer: no multisampled frame (" + std::to_string(renderQuality.msaaSamples) + " samples); drawing without");
        // Setting the count to 0 keeps later frames from asking again and logging the same
        // warning, until SetQuality brings a new value.
        renderQuality.msaaSamples = 0;
    }
    // DrawShadowMap may have left its own framebuffer and viewport in place, so both are set again
    // here.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // glClear obeys the write masks, so they must be on or the old depth and colour would survive.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glm::vec3 clear = camera && camera->solidBackground ? glm::vec3(camera->backgroundColor) : env.horizonColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        DrawMeshes(*camera, lightViewProj, shadowsOn, false);
        // After the opaque meshes: the depth test leaves only the pixels where the sky shows.
        if (!camera->solidBackground) DrawSky(*camera);
        // Ribbons, transparent meshes and particles write no depth. They must follow the sky,
        // which would otherwise paint over them wherever no opaque mesh lies behind.
        DrawRibbons(*camera);
        DrawMeshes(*camera, lightViewProj, shadowsOn, true);
        DrawParticles(*camera);
        if (DebugDraw::enabled) DrawDebug(*camera);
        else DebugDraw::Collect();  // drop this frame's immediate lines
    }
    if (overlay) overlay->Render(width, height);
    // Target 0 is the default framebuffer and has nothing to resolve. Resolving after the overlay
    // makes it part of the finished picture.
    if (target) multisample.Resolve();
}

// Sorts the live, enabled renderers into one list per kind. The lists hold plain pointers into the
// scene, so they are refilled every frame there is a camera and must not be used after an object
// is destroyed.
void RenderPipeline::CollectRenderers() {
    frameMeshes.clear();
    frameLines.clear();
    frameTrails.clear();
    frameParticles.clear();
    // In scene order, as a walk per kind would find them.
    ForEachObject([this](GameObject& go) {
        if (go.IsDestroying() || !go.activeInHierarchy()) return;
        for (const auto& c : go.Components()) {
            auto* renderer = dynamic_cast<Renderer*>(c.get());
            if (!renderer || !renderer->IsAlive() || renderer->IsDestroying() || !renderer->enabled()) continue;
            if (auto* mesh = dynamic_cast<MeshRenderer*>(renderer)) {
                MeshItem item{mesh, glm::vec3(0), glm::vec3(0)};
                // World bounds are worked out once here and serve both the shadow fit and the view
                // culling.
                mesh->WorldBounds(item.min, item.max);
                frameMeshes.push_back(item);
            } else if (auto* line = dynamic_cast<LineRenderer*>(renderer)) {
                frameLines.push_back(line);
            } else if (auto* trail = dynamic_cast<TrailRenderer*>(renderer)) {
                frameTrails.push_back(trail);
            } else if (auto* particles = dynamic_cast<ParticleSystem*>(renderer)) {
                frameParticles.push_back(particles);
            }
        }
    });
}

// Fits an orthographic box to the casters and the visible region, then draws depth from the light.
// Needs a main light and the lists from CollectRenderers. The matrix and shadowTexelWorld are set
// even when the old map is reused, because DrawMeshes reads both.
void RenderPipeline::DrawShadowMap(Camera& camera, glm::mat4& lightViewProj) {
    Light& light = *Light::main();
    glm::vec3 dir = light.direction();
    std::vector<const MeshItem*> casters;
    // The bounds start inside out, so the first caster replaces both ends.
    glm::vec3 bmin(1e30f), bmax(-1e30f);
    for (const MeshItem& item : frameMeshes) {
        MeshRenderer* r = item.renderer;
        if (!r->castShadows || r->mesh == MeshKind::PLANE) continue;
        // Materials below half opacity cast nothing. One with alpha 0.7 is drawn as transparent
        // yet casts a full shadow, as the depth map has no partial coverage.
        if (r->material && r->material->color.a < 0.5f) continue;
        bmin = glm::min(bmin, item.min);
        bmax = glm::max(bmax, item.max);
        casters.push_back(&item);
    }
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light uses z instead of y.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::vec3 centre = casters.empty() ? camera.transform().position() : (bmin + bmax) * 0.5f;
    glm::mat4 view = glm::lookAt(centre - dir * 200.0f, centre, up);
    glm::vec3 lmin(1e30f), lmax(-1e30f);
    auto addLight = [&](glm::vec3 w, glm::vec3& mn, glm::vec3& mx) {
        glm::vec3 l = glm::vec3(view * glm::vec4(w, 1));
        mn = glm::min(mn, l);
        mx = glm::max(mx, l);
    };
    // The three low bits of i pick min or max on each axis, giving the eight corners of the box: i
    // = 5 takes max x, min y, max z.
    for (int i = 0; i < 8 && !casters.empty(); ++i)
        addLight({(i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z}, lmin, lmax);
    // The part of the view that can show shadows.
    glm::vec3 fmin(1e30f), fmax(-1e30f);
    float farD = std::min(camera.farClipPlane, light.shadowDistance);
    float w = float(std::max(1, Screen::width)), h = float(std::max(1, Screen::height));
    // Four screen corners at the near and far distance give the eight corners of the visible
    // volume, measured in the light's space.
    for (float d : {camera.nearClipPlane, farD})
        for (glm::vec2 px : {glm::vec2(0, 0), glm::vec2(w, 0), glm::vec2(0, h), glm::vec2(w, h)})
            addLight(camera.ScreenToWorldPoint(px, d), fmin, fmax);
    // With no casters the light bounds are still inside out, so the view's own bounds stand in to
    // keep the matrix finite.
    if (casters.empty()) {
        lmin = fmin;
        lmax = fmax;
    }
    // Covers just the overlap of casters and view, with half a unit to spare, so texels are not
    // spent where no shadow could be seen.
    glm::vec2 xyMin = glm::max(glm::vec2(lmin), glm::vec2(fmin)) - 0.5f;
    glm::vec2 xyMax = glm::min(glm::vec2(lmax), glm::vec2(fmax)) + 0.5f;
    // No overlap at all: casters at x 0..4 and a view at 10..20 give 9.5 and 4.5, an inverted
    // range. The casters' whole box is used instead.
    if (xyMax.x <= xyMin.x || xyMax.y <= xyMin.y) {
        xyMin = glm::vec2(lmin);
        xyMax = glm::vec2(lmax);
    }
    // Square texels, snapped to the texel grid so the shadow edges do not crawl.
    float extent = std::max(xyMax.x - xyMin.x, xyMax.y - xyMin.y);
    float texel = extent / float(shadowMapSize);
    glm::vec2 mid = (xyMin + xyMax) * 0.5f;
    // With a texel of 0.02, a centre at 1.234 becomes 1.22, and it stays there until the camera
    // has moved it a full texel.
    mid = glm::floor(mid / texel) * texel;
    float half = extent * 0.5f;
    // The light looks down its negative z axis, so distances are negated z. Depths from -190 to
    // -210 give a near plane of 185 and a far plane of 215, with 5 units of margin each way. Both
    // casters and view are included, so receivers fall inside the range too.
    float zNear = -std::max(lmax.z, fmax.z) - 5.0f, zFar = -std::min(lmin.z, fmin.z) + 5.0f;
    glm::mat4 proj = glm::ortho(mid.x - half, mid.x + half, mid.y - half, mid.y + half, zNear, zFar);
    lightViewProj = proj * view;
    shadowTexelWorld = texel;

    // The map's box spans every caster in depth, so a caster outside it sideways leaves no mark.
    // Flat ground still sets the map's box (so its texels and the filter's spread stay as they
    // were) but, on tiers that leave it out, is not drawn into it: filling its depth under the
    // whole map each time the map is drawn was most of the shadow pass while driving.
    Frustum volume(lightViewProj);
    struct Draw {
        const GpuMesh* mesh;
        glm::mat4 model;
    };
    std::vector<Draw> draws;
    draws.reserve(casters.size());
    for (const MeshItem* item : casters) {
        bool flatGround = IsGround(item->min, item->max) && item->max.y - item->min.y < FLAT_GROUND_HEIGHT;
        if (!volume.Intersects(item->min, item->max) || (flatGround && !renderQuality.flatGroundCastsShadows)) {
            ++frameStats.shadowCastersCulled;
            continue;
        }
        ++frameStats.shadowCasters;
        MeshRenderer* r = item->renderer;
        GpuMesh& m = renderQuality.simpleShadowCasters ? ShadowMeshFor(*r) : MeshFor(*r);
        frameStats.shadowTriangles += m.count / 3;
        draws.push_back({&m, r->ModelMatrix()});
    }
    // While nothing that casts has moved and the light's view holds (the scenery, a level waiting
    // for straps), last frame's map is still right.
    uint64_t signature = 1469598103934665603ull;
    // Folds bytes into the signature one at a time; the unsigned multiplication wraps by design.
    // The result depends on order, so the same draws in another order give a different signature
    // and a redraw.
    auto mix = [&signature](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) signature = (signature ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    };
    mix(&lightViewProj, sizeof lightViewProj);
    for (const Draw& d : draws) {
        // A cached mesh is not changed after Upload, so its vertex array name is enough to stand
        // for its geometry.
        mix(&d.mesh->vao, sizeof d.mesh->vao);
        mix(&d.model, sizeof d.model);
    }
    if (renderQuality.reuseShadowMap && shadowMapValid && signature == shadowSignature) {
        frameStats.shadowMapReused = true;
        return;
    }
    shadowSignature = signature;
    shadowMapValid = true;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of each triangle are drawn, so open or thin shapes cast from either side.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep slopes, so that lit
    // surfaces do not shadow themselves. It is turned off again below so the visible meshes are
    // not shifted as well.
    glPolygonOffset(1.5f, 2.0f);
    depth.Use();
    depth.Set("uLightViewProj", lightViewProj);
    for (const Draw& d : draws) {
        depth.Set("uModel", d.model);
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Fills the background with one triangle, passing the inverse view-projection so that screen
// positions can be turned back into view directions.
void RenderPipeline::DrawSky(Camera& camera) {
    const RenderSettings& env = RenderSettings::Current();
    glEnable(GL_DEPTH_TEST);  // the sky lies on the far plane, behind everything drawn
    // The cleared depth is also the far plane's, so a strict less-than test would reject the sky
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    sky.Use();
    sky.Set("uInvViewProj", glm::inverse(camera.viewProjectionMatrix()));
    sky.Set("uCamPos", camera.transform().position());
    sky.Set("uSky", env.skyColor);
    sky.Set("uHorizon", env.horizonColor);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes go back on because the shadow map's glClear next frame would otherwise leave
    // the old depth.
    glDepthMask(GL_TRUE);
}

// Draws one half of the visible meshes, opaque or transparent, in sorted order. Render calls it
// once for each half, with the sky and ribbons in between.
void RenderPipeline::DrawMeshes(Camera& camera, const glm::mat4& lightViewProj, bool shadowsOn, bool transparent) {
    const RenderSettings& env = RenderSettings::Current();
    Light* light = Light::main();
    std::vector<std::pair<float, MeshRenderer*>>& list = drawList;  // drawing order, then the mesh
    list.clear();
    Frustum view(camera.viewProjectionMatrix());
    glm::vec3 eye = camera.transform().position();
    for (const MeshItem& item : frameMeshes) {
        MeshRenderer* r = item.renderer;
        // A mesh without a material counts as opaque.
        bool isTransparent = r->material && r->material->color.a < 0.999f;
        if (isTransparent != transparent) continue;
        // Culling comes after the opacity test, so a mesh is counted in one of the two passes and
        // not in both.
        if (!view.Intersects(item.min, item.max)) {
            ++frameStats.meshesCulled;
            continue;
        }
        ++frameStats.meshes;
        float distance = glm::distance(eye, r->transform().position());
        if (transparent) {
            list.emplace_back(-distance, r);  // farthest first, so each blends over what is behind it
        } else {
            // Nearest first: the depth test then skips shading what later meshes would hide. The
            // ground, the road and the verges lie under and behind everything else; by their
            // centres they would come early and be shaded where the truck and its load then cover
            // them, so they come last.
            list.emplace_back(distance + (IsGround(item.min, item.max) ? 1e6f : 0.0f), r);
        }
    }
    if (list.empty()) return;
    // Ground 12 units away has a key of 1000012 and so follows an ordinary mesh at 900. The stable
    // sort keeps scene order between equal keys, so such meshes do not swap places from frame to
    // frame.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Sorting by centres can be wrong where transparent meshes overlap; without depth writes a
    // misplaced one still cannot hide another completely.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // The camera's mirror flip turns outward faces clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // With no light the colour is black, and the direction is merely a usable unit vector.
    glm::vec3 lightDir = light ? light->direction() : glm::normalize(glm::vec3(-0.3f, -1, 0.4f));
    glm::vec3 lightColor = light ? light->color * light->intensity : glm::vec3(0);
    // Colours the same for every pixel go into linear light here rather than per pixel.
    auto linear = [](glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0)), glm::vec3(2.2f)); };
    // What is the same for every mesh of the pass, given to each variant the first time it draws.
    bool passSet[LIT_VARIANTS] = {};
    // Uniform values belong to a program object, so every variant used in the pass needs its own
    // copy.
    auto setPass = [&](GlProgram& p) {
        p.Set("uViewProj", camera.viewProjectionMatrix());
        p.Set("uLightViewProj", lightViewProj);
        p.Set("uCamPos", eye);
        p.Set("uLightDir", lightDir);
        // A channel of 0.5 becomes about 0.22. Negative channels are raised to 0 first, since pow
        // is undefined for them.
        p.Set("uLightColor", linear(lightColor));
        p.Set("uAmbSky", linear(env.ambientSky));
        p.Set("uAmbGround", linear(env.ambientGround));
        p.Set("uAmbIntensity", env.ambientIntensity);
        p.Set("uFogColor", env.horizonColor);
        // An empty or reversed fog range is sent as (0, 0).
        p.Set("uFog", env.fogEnd > env.fogStart ? glm::vec2(env.fogStart, env.fogEnd) : glm::vec2(0));
        p.Set("uShadowStrength", light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
        // The light's softness counts texels of a 2048 map: the same spread in the world on any size.
        p.Set("uShadowRadius", (light ? light->shadowSoftness : 1.0f) * float(shadowMapSize) / 2048.0f);
        p.Set("uShadowTexel", glm::vec2(1.0f / float(shadowMapSize)));
        // An offset of one and a half shadow texels in world units, so it grows as the map gets
        // coarser.
        p.Set("uNormalOffset", shadowTexelWorld * 1.5f);
        p.Set("uTex", 0);
        p.Set("uShadow", 1);
    };
    // The shadow map stays on unit 1 for the whole pass. Unit 0 is made active again because the
    // texture binds in the loop act on the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    // Matches no variant, so the first mesh selects a program.
    int current = -1;
    GlProgram* program = nullptr;
    for (const auto& [order, r] : list) {
        const Material* mat = r->material.get();
        int variant = (mat && mat->mainTexture ? LIT_TEXTURED : 0) | (mat && mat->unlit ? LIT_UNLIT : 0);
        if (variant != current) {
            current = variant;
            program = LitVariant(variant);
            // The failed variant stays current, so the following meshes of that variant are
            // skipped without compiling again for each one.
            if (!program) continue;
            program->Use();
            if (!passSet[variant]) {
                setPass(*program);
                passSet[variant] = true;
            }
        }
        if (!program) continue;
        GlProgram& p = *program;
        GpuMesh& m = MeshFor(*r);
        glm::mat4 model = r->ModelMatrix();
        p.Set("uModel", model);
        // The inverse transpose keeps normals perpendicular to their surface when a mesh is scaled
        // unevenly, which the model matrix alone would not.
        p.Set("uNormalMat", glm::mat3(glm::transpose(glm::inverse(model))));
        glm::vec4 color = mat ? mat->color : glm::vec4(1);
        p.Set("uColor", color);
        // A textured mesh's base colour varies by pixel, so the conversion can be done ahead for
        // untextured variants alone.
        if (!(variant & LIT_TEXTURED)) p.Set("uAlbedo", linear(glm::vec3(color)));
        p.Set("uEmission", mat ? mat->emission : glm::vec3(0));
        p.Set("uSmoothness", mat ? std::clamp(mat->smoothness, 0.0f, 1.0f) : 0.3f);
        p.Set("uShadowOn", shadowsOn && r->receiveShadows ? 1 : 0);
        // The textured bit is set just when both material and texture exist, so the dereference
        // needs no check.
        if (variant & LIT_TEXTURED) glBindTexture(GL_TEXTURE_2D, TextureHandle(*mat->mainTexture));
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        frameStats.triangles += m.count / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
}

// Turns a polyline into a strip of quads that faces the eye and appends it to out. Widths and
// colors need an entry for each point. Fewer than two points add nothing.
void RenderPipeline::Ribbon(const std::vector<glm::vec3>& pts, const std::vector<float>& widths,
                            const std::vector<glm::vec4>& colors, const glm::vec3& eye, std::vector<FxVertex>& out) {
    size_t n = pts.size();
    if (n < 2) return;
    std::vector<glm::vec3> side(n);
    glm::vec3 last(0, 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // Each direction runs from the previous point to the next; the two ends use their single
        // neighbour.
        glm::vec3 a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < n ? i + 1 : n - 1];
        glm::vec3 tangent = b - a;
        glm::vec3 toEye = eye - pts[i];
        glm::vec3 s = glm::cross(tangent, toEye);
        float len = glm::length(s);
        // The cross product vanishes when neighbouring points coincide or the line runs straight
        // at the eye. The previous side is reused then, which avoids dividing by zero and keeps
        // the strip from twisting.
        s = len > 1e-8f ? s / len : last;
        last = s;
        side[i] = s * (widths[i] * 0.5f);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Five points give u values of 0, 0.25, 0.5, 0.75 and 1. The early return ensures n - 1 is
        // at least 1.
        float u0 = float(i) / float(n - 1), u1 = float(i + 1) / float(n - 1);
        FxVertex a{pts[i] - side[i], colors[i], {u0, 0}};
        FxVertex b{pts[i] + side[i], colors[i], {u0, 1}};
        FxVertex c{pts[i + 1] - side[i + 1], colors[i + 1], {u1, 0}};
        FxVertex d{pts[i + 1] + side[i + 1], colors[i + 1], {u1, 1}};
        // Two triangles per segment. Neighbouring segments use the same side vector at their
        // shared point, so the strip has no gaps at bends.
        out.insert(out.end(), {a, b, d, a, d, c});
    }
}

// Gathers all lines into one batch and all trails into another, since DrawFx takes one shader mode
// per call: 1 for lines, 0 for trails.
void RenderPipeline::DrawRibbons(Camera& camera) {
    glm::vec3 eye = camera.transform().position();
    std::vector<FxVertex> verts;
    for (LineRenderer* l : frameLines) {
        std::vector<glm::vec3> pts = l->WorldPositions();
        if (pts.size() < 2) continue;
        std::vector<float> widths(pts.size());
        std::vector<glm::vec4> colors(pts.size(), l->color * l->Color());
        for (size_t i = 0; i < pts.size(); ++i) {
            // Width follows the point's index, not the length covered: the middle of three points
            // gets the mean width wherever it lies.
            float t = float(i) / float(pts.size() - 1);
            widths[i] = l->startWidth + (l->endWidth - l->startWidth) * t;
        }
        Ribbon(pts, widths, colors, eye, verts);
    }
    std::vector<FxVertex> trailVerts;
    for (TrailRenderer* tr : frameTrails) {
        const auto& points = tr->points();
        if (points.empty()) continue;
        std::vector<glm::vec3> pts;
        std::vector<float> widths;
        std::vector<glm::vec4> colors;
        auto add = [&](glm::vec3 p, float born) {
            // Runs from 0 when a point is new to 1 at the end of the trail's time. With a time of
            // 2, a point born half a second ago has age 0.25. A time of 0 or less keeps the
            // starting width and colour.
            float age = tr->time > 0 ? std::clamp((Time::time - born) / tr->time, 0.0f, 1.0f) : 0.0f;
            pts.push_back(p);
            widths.push_back(tr->startWidth + (tr->endWidth - tr->startWidth) * age);
            colors.push_back((tr->startColor + (tr->endColor - tr->startColor) * age) * tr->Color());
        };
        for (const auto& p : points) add(p.position, p.born);
        // The trail's recorded points can lag behind the object, so an emitting trail gets a
        // temporary last point at its present position. The distance test avoids adding a
        // duplicate.
        if (glm::distance(points.back().position, tr->transform().position()) > 1e-4f && tr->emitting)
            add(tr->transform().position(), Time::time);
        Ribbon(pts, widths, colors, eye, trailVerts);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glm::mat4 vp = camera.viewProjectionMatrix();
    if (!verts.empty()) DrawFx(verts, GL_TRIANGLES, 1, vp);
    if (!trailVerts.empty()) DrawFx(trailVerts, GL_TRIANGLES, 0, vp);
    glDepthMask(GL_TRUE);
}

// Builds a quad for each live particle and draws ordinary and additive ones in separate batches,
// because their blending differs.
void RenderPipeline::DrawParticles(Camera& camera) {
    std::vector<FxVertex> glowing, plain;  // added light / ordinary transparency
    // Quads built on the camera's own axes face it without a matrix per particle.
    glm::vec3 right = camera.transform().right(), up = camera.transform().up();
    for (ParticleSystem* ps : frameParticles) {
        std::vector<FxVertex>& verts = ps->additive ? glowing : plain;
        glm::vec4 tint = ps->Color();
        for (const auto& p : ps->particles()) {
            // A lifetime of 0 or less counts as finished, which gives zero alpha below and avoids
            // the division.
            float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
            // Fades slowly at first: half way through its life a particle still has 0.75 of its
            // alpha.
            float fade = 1 - life * life;
            glm::vec4 c = p.color * tint;
            c.a *= fade;
            // Shrinks to 0.6 of the size by the end. This is half the quad's side, so a size of
            // 0.18 starts out 0.36 across.
            float s = p.size * (1.0f - 0.4f * life);
            glm::vec3 r = right * s, u = up * s;
            FxVertex a{p.position - r - u, c, {0, 0}}, b{p.position + r - u, c, {1, 0}};
            FxVertex cc{p.position + r + u, c, {1, 1}}, d{p.position - r + u, c, {0, 1}};
            verts.insert(verts.end(), {a, b, cc, a, cc, d});
        }
    }
    if (glowing.empty() && plain.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Ordinary particles go first, so they do not cover the light added by the glowing ones.
    if (!plain.empty()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawFx(plain, GL_TRIANGLES, 2, camera.viewProjectionMatrix());
    }
    if (!glowing.empty()) {
        // Adds the colour to what is already there, so overlapping glowing particles need no
        // sorting among themselves.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        DrawFx(glowing, GL_TRIANGLES, 2, camera.viewProjectionMatrix());
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

// Draws the collected lines as vertex pairs, two for each line.
void RenderPipeline::DrawDebug(Camera& camera) {
    std::vector<DebugLine> lines = DebugDraw::Collect();
    if (lines.empty()) return;
    std::vector<FxVertex> verts;
    verts.reserve(lines.size() * 2);
    for (const auto& l : lines) {
        verts.push_back({l.from, l.color, {0, 0}});
        verts.push_back({l.to, l.color, {0, 0}});
    }
    // Lines show through meshes. The test is left off, and the passes that rely on it turn it on
    // themselves.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawFx(verts, GL_LINES, 0, camera.viewProjectionMatrix());
}

// Sends the vertices through the one shared effects buffer and draws them. Blending and depth
// state are the caller's job. Several calls a frame can share the buffer because glBufferData
// gives it fresh contents each time, without disturbing draws already issued.
void RenderPipeline::DrawFx(const std::vector<FxVertex>& v, GLenum mode, int fxMode, const glm::mat4& viewProj) {
    fx.Use();
    fx.Set("uViewProj", viewProj);
    fx.Set("uMode", fxMode);
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FxVertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, GLsizei(v.size()));
    glBindVertexArray(0);
}

// Copies the current read framebuffer into rgba, top row first. rgba is left as it was when the
// size is not positive or GL reports an error.
bool RenderPipeline::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with a height of 3, output
    // row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    // Blending leaves arbitrary alpha in the framebuffer, so the picture is made fully opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace engine
