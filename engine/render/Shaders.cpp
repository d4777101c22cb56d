/*
 * Holds the GLSL ES 3 sources as text, in vertex and fragment pairs whose out and in variables
 * must match by name and type. Attribute locations are fixed here, so vertex layouts must agree
 * with them; position is at 0 wherever attributes are read. LIT_FS has no #version line of its
 * own, because that line must come before the #defines put in front. Shadows span two pairs: DEPTH
 * fills the map under uLightViewProj and LIT compares against it. LIT_FS shades in linear light,
 * converts to display values, then adds emission, fog and noise; its UNLIT variant skips all of
 * this.
 */
#include "engine/render/Shaders.h"

namespace engine::shaders {

// Besides placing the vertex, this computes vLight, the point's position in the light's view. The
// point is first pushed along its world normal by uNormalOffset, which helps keep a surface from
// shadowing itself in stripes. LIT_FS divides by w and maps -1..1 to 0..1, so a light-space x of
// 0.5 reads the map at 0.75; points beyond the map's sides or far end count as lit. Its depth bias
// grows from 0.0008 facing the light to 0.0033 at grazing angles. uNormalMat has to correspond to
// uModel, or non-uniform scaling would tilt the normals.
const char* const LIT_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    vLight = uLightViewProj * vec4(w.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Built in variants (the renderer puts the #defines in front): TEXTURED multiplies the material's
// texture in, UNLIT shows the colour as it is. A software rasteriser runs both sides of every
// branch, even on a uniform, so what a surface does not use is left out of its variant.
const char* const LIT_FS = R"(precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uColor;
#ifdef TEXTURED
uniform sampler2D uTex;
#else
uniform vec3 uAlbedo;  // uColor's rgb in linear light (the renderer converts it once)
#endif
uniform vec3 uEmission;
uniform float uSmoothness;
uniform vec3 uLightDir;
uniform vec3 uLightColor;  // the three colours in linear light (the renderer converts them once)
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform float uAmbIntensity;
uniform sampler2DShadow uShadow;
uniform int uShadowOn;
uniform float uShadowStrength;
uniform float uShadowRadius;
uniform vec2 uShadowTexel;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;

// The first four taps spread to the four sides on their own (fewer taps use the first ones).
const vec2 POISSON[16] = vec2[](
    vec2(-0.94201624, -0.39906216), vec2(0.94558609, -0.76890725), vec2(-0.91588581, 0.45771432),
    vec2(0.97484398, 0.75648379), vec2(-0.09418410, -0.92938870), vec2(0.34495938, 0.29387760),
    vec2(-0.81544232, -0.87912464), vec2(-0.38277543, 0.27676845), vec2(0.44323325, -0.97511554),
    vec2(0.53742981, -0.47373420), vec2(-0.26496911, -0.41893023), vec2(0.79197514, 0.19090188),
    vec2(-0.24188840, 0.99706507), vec2(-0.81409955, 0.91437590), vec2(0.19984126, 0.78641367),
    vec2(0.14383161, -0.14100790));

const int SHADOW_TAPS = 8;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

// An integer hash of the pixel: cheap everywhere (a sine-based one costs a software rasteriser
// several polynomial evaluations per pixel and loses its randomness at medium precision).
uint pixelHash(uvec2 p) {
    uint h = (p.x * 0x8da6b343u) ^ (p.y * 0xd8163841u);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float shadowFactor(vec3 n, uint hash) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ndl = clamp(dot(n, -uLightDir), 0.0, 1.0);
    float bias = 0.0008 + 0.0025 * (1.0 - ndl);
    // Rotate the taps per pixel to trade banding for fine noise: a direction from the hash, made
    // unit length, already scaled to the filter's radius.
    vec2 d = vec2(float(hash & 0xffffu), float(hash >> 16)) * (2.0 / 65535.0) - 1.0;
    d *= inversesqrt(max(dot(d, d), 1e-6)) * uShadowTexel.x * uShadowRadius;
    mat2 r = mat2(d.x, d.y, -d.y, d.x);
    float sum = 0.0;
    for (int i = 0; i < SHADOW_TAPS; ++i) sum += texture(uShadow, vec3(p.xy + r * POISSON[i], p.z - bias));
    return sum / float(SHADOW_TAPS);
}

void main() {
#ifdef TEXTURED
    vec4 base = uColor * texture(uTex, vUv);
#else
    vec4 base = uColor;
#endif
#ifdef UNLIT
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#ifdef TEXTURED
    vec3 albedo = toLinear(base.rgb);
#else
    vec3 albedo = uAlbedo;
#endif
    uint hash = pixelHash(uvec2(gl_FragCoord.xy));
    vec3 sun = uLightColor;
    float ndl = dot(n, -uLightDir);
    float diffuse = clamp(ndl, 0.0, 1.0);
    float shadow = mix(1.0, shadowFactor(n, hash), uShadowStrength);
    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) * uAmbIntensity;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    float power = mix(8.0, 96.0, uSmoothness);
    float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), power) * uSmoothness * 0.5 : 0.0;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * 0.08;
    vec3 color = albedo * (ambient + sun * diffuse * shadow) + sun * spec * shadow + ambient * rim;
    color = toDisplay(color) + uEmission;
    if (uFog.y > uFog.x) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    // A little noise hides the 8-bit steps of smooth gradients (the hash's other bits).
    float noise = float(pixelHash(uvec2(gl_FragCoord.xy) + uvec2(7919u, 104729u)) >> 8) * (1.0 / 16777216.0);
    color += (noise - 0.5) / 255.0;
    fragColor = vec4(color, base.a);
#endif
}
)";

// Reads only the position, so a mesh's other attributes are ignored. uLightViewProj must be the
// matrix later given to LIT_VS, otherwise the lit pass would compare depths from two different
// views. No normal offset is applied here; only the receiving side is shifted.
const char* const DEPTH_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// The depth value is written by the rasteriser, so the colour is just a constant. No texture is
// sampled and nothing is discarded: a caster's shadow is that of its whole geometry, even where
// its picture is transparent.
const char* const DEPTH_FS = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const SKY_VS = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Takes the pixel's point on the far plane back to world space and uses the direction from the
// camera to it. Only the height of that direction sets the colour: pure horizon up to y = -0.02,
// an even mix at 0.265, and pure sky colour from 0.55, about 33 degrees up. uInvViewProj and
// uCamPos must come from the same camera, or the gradient would shift.
const char* const SKY_FS = R"(#version 300 es
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uSky;
uniform vec3 uHorizon;
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCamPos);
    float t = smoothstep(-0.02, 0.55, dir.y);
    fragColor = vec4(mix(uHorizon, uSky, t), 1.0);
}
)";

// There is no model matrix: positions must already be in world space, which lets one draw call
// hold vertices of many separate objects.
const char* const FX_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// In mode 1, vUv.y runs across the strip and shades it as if it were round: brightness is 0.55 at
// both edges, about 1.0 in the middle and peaks near 1.22 at vUv.y = 0.325, where the narrow
// highlight sits. Alpha is left alone there. Modes other than 1 and 2 pass the vertex colour
// through.
const char* const FX_FS = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform int uMode;  // 0 plain, 1 round cord, 2 glowing particle
void main() {
    vec4 c = vColor;
    if (uMode == 1) {
        float across = vUv.y * 2.0 - 1.0;
        float bulge = sqrt(max(0.0, 1.0 - across * across));
        float light = 0.55 + 0.45 * bulge + 0.25 * pow(max(0.0, 1.0 - abs(across + 0.35) * 2.2), 3.0);
        c.rgb *= light;
    } else if (uMode == 2) {
        float d = length(vUv * 2.0 - 1.0);
        float glow = smoothstep(1.0, 0.0, d);
        float core = smoothstep(0.35, 0.0, d);
        c = vec4(mix(c.rgb, vec3(1.0), core * 0.7), c.a * glow);
    }
    fragColor = c;
}
)";

// Positions are in pixels from the top left, and y is flipped for clip space: on an 800 x 600
// screen, (400, 150) becomes (0, 0.5). vPos keeps the pixel position because UI_FS measures
// distances with it, so uCenter, uHalf and uRadius must use the same units. Neither side of
// uScreen may be zero.
const char* const UI_VS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vPos;
out vec2 vUv;
void main() {
    vPos = aPos;
    vUv = aUv;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Boxes use a signed distance in pixels, negative inside; the radius is capped at half the shorter
// side, so 30 on a 100 x 40 box becomes 20. Mode 0 fades over one pixel around the edge. Mode 2
// fades over uSoft on both sides and needs it above zero: with uSoft 20, a point 10 pixels outside
// keeps about 16% coverage. For text, 0.5 is the glyph's edge and fwidth sets the blend width,
// with a floor so that it never reaches zero; an outline moves the outer edge to 0.5 - uOutline.
const char* const UI_FS = R"(#version 300 es
precision highp float;
in vec2 vPos;
in vec2 vUv;
out vec4 fragColor;
uniform int uMode;        // 0 rectangle, 1 distance-field text, 2 soft shadow
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec2 uCenter;
uniform vec2 uHalf;
uniform float uRadius;
uniform float uSoft;
uniform vec4 uOutlineColor;
uniform float uOutline;   // distance-field units

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    if (uMode == 1) {
        float a = texture(uTex, vUv).r;
        float w = max(fwidth(a) * 0.7, 0.004);
        float fill = smoothstep(0.5 - w, 0.5 + w, a);
        float edge = smoothstep(0.5 - uOutline - w, 0.5 - uOutline + w, a);
        if (uOutline <= 0.0) edge = fill;
        float mixT = edge > 0.0 ? clamp(fill / edge, 0.0, 1.0) : 0.0;
        vec4 c = mix(uOutlineColor, uColor, mixT);
        fragColor = vec4(c.rgb, c.a * edge);
        return;
    }
    float r = min(uRadius, min(uHalf.x, uHalf.y));
    float d = roundBox(vPos - uCenter, uHalf, r);
    float coverage;
    if (uMode == 2) coverage = 1.0 - smoothstep(-uSoft, uSoft, d);
    else coverage = clamp(0.5 - d, 0.0, 1.0);
    vec4 c = uColor;
    if (uHasTex != 0) c *= texture(uTex, vUv);
    fragColor = vec4(c.rgb, c.a * coverage);
}
)";

}  // namespace engine::shaders
