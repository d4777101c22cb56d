/*
 * Turns a quality tier into a full set of renderer knobs, converts tiers to and from their names,
 * and picks a starting tier from the GL renderer string. The functions keep no state, and Name and
 * Parse round-trip for the three tiers.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <cctype>

namespace engine {

RenderQuality RenderQuality::Of(QualityTier tier) {
    // Starts from the member defaults, which are the HIGH values, so a case has to list only what
    // differs. MEDIUM ends up differing from HIGH only in simpleShadowCasters and reuseShadowMap.
    RenderQuality q;
    q.tier = tier;
    switch (tier) {
        case QualityTier::LOW:
            q.msaaSamples = 0;
            q.shadowTaps = 4;
            q.simpleShadowCasters = true;
            q.reuseShadowMap = true;
            q.roundedBoxSegments = 12;
            q.shadowMapSize = 1024;
            q.shadowDepthBits = 16;
            q.flatGroundCastsShadows = false;
            break;
        case QualityTier::MEDIUM:
            q.msaaSamples = 4;
            q.shadowTaps = 8;
            q.simpleShadowCasters = true;
            q.reuseShadowMap = true;
            break;
        case QualityTier::HIGH:
            break;
    }
    return q;
}

// Matching is exact and case-sensitive: "Low" or an empty name gives nullopt.
std::optional<QualityTier> RenderQuality::Parse(std::string_view name) {
    if (name == "low") return QualityTier::LOW;
    if (name == "medium") return QualityTier::MEDIUM;
    if (name == "high") return QualityTier::HIGH;
    return std::nullopt;
}

const char* RenderQuality::Name(QualityTier tier) {
    switch (tier) {
        case QualityTier::LOW: return "low";
        case QualityTier::MEDIUM: return "medium";
        case QualityTier::HIGH: return "high";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "high";
}

QualityTier RenderQuality::DefaultFor(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swiftshader"})
        if (lower.find(software) != std::string::npos) return QualityTier::LOW;
    // An empty or unknown string also lands here; MEDIUM is never chosen automatically.
    return QualityTier::HIGH;
}

}  // namespace engine
