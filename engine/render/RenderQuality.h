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
    int shadowMapSize = 2048;          // texels per side of the sun's shadow map (the filter keeps its spread)
    // Bits per shadow map texel (16 or 24). Clearing, filling and sampling 16-bit depth moves half
    // the memory; the light's depth range spans a few tens of units, so 16 bits still tell millimetres apart.
    int shadowDepthBits = 24;
    // Wide, thin ground (road, verges, kerbs) drawn into the shadow map. Its shadow falls on
    // nothing that shows; filling its depth under the whole map costs a software rasteriser most
    // of the shadow pass each time the map is redrawn (every frame while driving).
    bool flatGroundCastsShadows = true;
    // The most segments a rounded box is drawn with (they set the steps around its rounded edges),
    // 0: as the scene gives them. Each step costs a software rasteriser's single setup thread a
    // band of small triangles around all twelve edges; round shapes keep theirs (their outline shows).
    int roundedBoxSegments = 0;

    static RenderQuality Of(QualityTier tier);
    // "low", "medium", "high"; nothing for anything else.
    static std::optional<QualityTier> Parse(std::string_view name);
    static const char* Name(QualityTier tier);
    // The tier for a GL_RENDERER string: software rasterisers (llvmpipe, softpipe, SwiftShader) get
    // LOW, everything else HIGH.
    static QualityTier DefaultFor(std::string_view glRenderer);
};

}  // namespace engine
