#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Graphics quality tiers. A software rasteriser (no GPU) draws every pixel on the CPU: the low tier
// keeps the game's look with what costs the least there.
enum class QualityTier { LOW, MEDIUM, HIGH };

// What a tier sets in the renderer.
struct RenderQuality {
    QualityTier tier = QualityTier::HIGH;
    int msaaSamples = 4;              // multisampling of the frame, 0: none
    int shadowTaps = 8;               // depth comparisons per shadowed pixel (soft edge)
    bool simpleShadowCasters = false;  // shadows drawn from low-detail versions of the meshes
    bool reuseShadowMap = false;       // the shadow map kept while no caster moves and the light's view holds

    static RenderQuality Of(QualityTier tier);
    // "low", "medium", "high"; nothing for anything else.
    static std::optional<QualityTier> Parse(std::string_view name);
    static const char* Name(QualityTier tier);
    // The tier for a GL_RENDERER string: software rasterisers (llvmpipe, softpipe, SwiftShader) get
    // LOW, everything else HIGH.
    static QualityTier DefaultFor(std::string_view glRenderer);
};

}  // namespace engine
