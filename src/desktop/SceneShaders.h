/*
 * Holds the GLSL text for lit meshes, the depth pass, sky, particles, lines and the full-screen
 * passes. A vertex and a fragment source meet through in/out variables of the same name, so a
 * rename on one side has to be made on the other. kFullscreenVs hands on only vUv and therefore
 * fits kSkyFs, kPostFs, kBrightFs and kBlurFs. Sources with #if need their macros defined in front
 * of the text, as GLSL does not read an undefined name there as 0. Attribute numbers are fixed
 * here and have to agree with the vertex buffers.
 */
#pragma once
// GLSL sources of the 3-D renderer (the "#version 330 core" line is added when compiling).

namespace mm::desktop::shaders {

// The mesh shaders come in variants, chosen per draw by defines in front of the source: the
// software rasteriser runs both sides of every branch, so what a draw does not need is left
// out rather than switched off.
//   SHADOWS      1: the sun's shadow maps are sampled (shadows on and the renderer receives)
//   SHADOW_TAPS  filtered taps per map: 4 spread over three texels, or 1 (the map's own 2x2)
//   LIGHTS       1: point and spot lights reach this renderer
//   FOG          -1 none, 0 linear, 1 exponential, 2 exponential squared
inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec2 uTexScale;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
#if SHADOWS
uniform mat4 uShadowMat;
uniform mat4 uShadowNearMat;
out vec3 vShadow;
out vec3 vShadowNear;
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vUv = aUv * uTexScale;
#if SHADOWS
  // Pushed out along the normal so lit faces do not shadow themselves. The maps are
  // orthographic: no divide by w.
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
  vShadow = (uShadowMat * vec4(w.xyz + n * 0.12, 1.0)).xyz;
  vShadowNear = (uShadowNearMat * vec4(w.xyz + n * 0.04, 1.0)).xyz;
#endif
  gl_Position = uViewProj * w;
}
)";

// Light sums up as ambient, sun and local lights, then fog and the draw-distance fade are compared
// and the stronger one wins, leaving alpha alone. Linear fog from 100 to 300 gives vis 0.5 at
// distance 200. A local light falls to zero at its range: at half of it k is 0.75 and att 0.5625.
// The step() factors stop highlights on faces turned away from the light. The near shadow map
// counts for half at 0.05 from its border and for nothing within 0.02. uLightCount must not exceed
// 8, the size of the arrays.
inline constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 oColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uEmission;
uniform float uSmooth;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec4 uFog;  // density, start, end
uniform vec3 uFogColor;
uniform vec2 uFade;  // draw-distance fade start, end

#if LIGHTS
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity, 1 for a spot
uniform vec4 uLightDir[8];    // xyz, cos of the outer half angle
uniform vec4 uLightInner[8];  // x: cos of the inner half angle
#endif

#if SHADOWS
in vec3 vShadow;
in vec3 vShadowNear;
uniform sampler2DShadow uShadowMap;   // the wide map
uniform sampler2DShadow uShadowNear;  // the sharp one near the camera
uniform float uShadowTexel;
uniform float uShadowBias;  // in the map's depth units

float Filtered(sampler2DShadow map, vec3 p) {
#if SHADOW_TAPS == 4
  // Four filtered taps spread over three texels: a soft edge that draws no stair steps where
  // a low sun stretches the texels across the ground.
  float t = 0.75 * uShadowTexel, z = p.z - uShadowBias;
  return 0.25 * (texture(map, vec3(p.x - t, p.y - t, z)) + texture(map, vec3(p.x + t, p.y - t, z)) +
                 texture(map, vec3(p.x - t, p.y + t, z)) + texture(map, vec3(p.x + t, p.y + t, z)));
#else
  return texture(map, vec3(p.xy, p.z - uShadowBias));
#endif
}

float SunShadow() {
  // The sharp map where it covers the point, fading into the wide one at its border.
  vec3 n = vShadowNear;
  vec2 e = min(n.xy, 1.0 - n.xy);
  float near = n.z < 1.0 ? smoothstep(0.02, 0.08, min(e.x, e.y)) : 0.0;
  float sharp = Filtered(uShadowNear, n);
  vec3 p = vShadow;
  bool inWide = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
  float wide = inWide ? Filtered(uShadowMap, p) : 1.0;
  return mix(wide, sharp, near);
}
#endif

void main() {
  vec4 base = uColor * vColor * texture(uTex, vUv);
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos - vWorld);
#if SHADOWS
  float shadow = SunShadow();
#else
  float shadow = 1.0;
#endif
  float ndl = max(dot(n, uSunDir), 0.0);
  vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * ndl * shadow;
  float power = mix(8.0, 160.0, uSmooth);
  vec3 spec = uSunColor * pow(max(dot(n, normalize(uSunDir + v)), 0.0), power) * uSmooth * 0.6 *
              shadow * step(0.001, ndl);
#if LIGHTS
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l = uLightPos[i].xyz - vWorld;
    float d = length(l);
    l /= max(d, 1e-4);
    float k = clamp(1.0 - (d * d) / (uLightPos[i].w * uLightPos[i].w), 0.0, 1.0);
    float att = k * k;
    // Point lights carry an outer cosine of -2: the cone test always passes.
    att *= smoothstep(uLightDir[i].w, uLightInner[i].x, dot(-l, uLightDir[i].xyz));
    float nl = max(dot(n, l), 0.0);
    diffuse += uLightColor[i].rgb * nl * att;
    spec += uLightColor[i].rgb * pow(max(dot(n, normalize(l + v)), 0.0), power) * uSmooth * att *
            step(0.001, nl);
  }
#endif
  vec3 c = base.rgb * diffuse + spec + uEmission;

  float d = length(vWorld - uCamPos);
#if FOG == 0
  float vis = clamp((uFog.z - d) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
#elif FOG == 1
  float vis = exp(-uFog.x * d);
#elif FOG == 2
  float vis = exp(-(uFog.x * d) * (uFog.x * d));
#else
  float vis = 1.0;
#endif
  vis = min(vis, 1.0 - smoothstep(uFade.x, uFade.y, d));
  oColor = vec4(mix(uFogColor, c, vis), base.a);
}
)";

// Reads attribute 0 alone, the same number as in kMeshVs, so mesh buffers can be drawn without a
// second layout. uLightVP has to give clip space, -1 to 1, whereas uShadowMat in kMeshVs has to
// give 0 to 1 for the texture lookup. The two matrices are therefore not interchangeable, though
// they must describe the same projection.
inline constexpr const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

// Depth is written by the fixed part of the pipeline, so an empty body is enough. No colour output
// is declared, which leaves a colour attachment without defined values.
inline constexpr const char* kDepthFs = R"(
void main() {}
)";

// A triangle over the whole screen, from the vertex number alone.
inline constexpr const char* kFullscreenVs = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rebuilds the view ray of each pixel from the camera axes: the picture's centre has ndc 0 and
// looks along uForward, while ndc 1 adds the full uRight or uUp, which is why those carry the
// field of view. The clamp before pow matters because GLSL leaves pow undefined for a negative
// base, and below the horizon y is negative. Haze is full at y = -0.01 and gone at 0.12, about 7
// degrees up. The sun's disc is solid to roughly 1.4 degrees from its centre and ends near 2.1;
// disc and glow both fade as the sun sinks, to half at uSunDir.y = 0.
inline constexpr const char* kSkyFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by tan(fov / 2) * aspect
uniform vec3 uUp;     // scaled by tan(fov / 2)
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform float uFogOn;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
  vec2 ndc = vUv * 2.0 - 1.0;
  vec3 dir = normalize(uForward + ndc.x * uRight + ndc.y * uUp);
  float y = dir.y;
  vec3 sky = mix(uHorizon, uZenith, pow(clamp(y, 0.0, 1.0), 0.55));
  // The ground beyond the draw distance is fog; the sky meets it without a seam.
  float haze = 1.0 - smoothstep(-0.01, 0.12, y);
  sky = mix(sky, uFogColor, haze * uFogOn);
  float s = dot(dir, uSunDir);
  float up = smoothstep(-0.05, 0.05, uSunDir.y);
  sky += uSunColor * up * (smoothstep(0.9993, 0.9997, s) * 2.5 + pow(max(s, 0.0), 48.0) * 0.25);
  oColor = vec4(sky, 1.0);
}
)";

// There is no model matrix, so the corners have to arrive in world space, already turned and
// sized. UV sits at attribute 1 here and at 3 in kMeshVs, which means the two cannot share a
// vertex layout.
inline constexpr const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shapes a round, soft spot out of a square quad without a texture. The corners of the quad have r
// of about 1.41, and the clamp keeps them at zero rather than letting the square turn the negative
// value positive. Halfway out, a is 0.5 and a quarter of the alpha is left. The colour is not
// multiplied by alpha, so the blend function has to do it.
inline constexpr const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  float a = clamp(1.0 - r, 0.0, 1.0);
  oColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

// Takes world-space positions at 0 and colours at 2, the numbers kParticleVs uses, so a buffer
// laid out for particles fits too; the UV at 1 is simply not read.
inline constexpr const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Neither light, fog nor the distance fade touches the colour, so a line far away looks as strong
// as a near one.
inline constexpr const char* kLineFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// Variants by defines, each effect left out when it is off: BLOOM, GRADE, TONEMAP, VIGNETTE,
// and EDGES (anti-aliasing by an edge filter, in place of multisampling on a software
// rasteriser, where multisampling doubles the frame).
inline constexpr const char* kPostFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the scene picture
uniform sampler2D uBloomTex;
uniform float uBloom;        // intensity
uniform float uExposure;     // stops
uniform float uContrast;     // -1..1
uniform float uSaturation;   // -1..1
uniform float uTemperature;  // -1..1
uniform vec3 uFilter;
uniform float uGradeWeight;
uniform float uVignette;     // intensity
uniform float uVignetteSmooth;
uniform vec3 uVignetteColor;
uniform float uAspect;
uniform float uTonemap;      // share of the tone curve
// Colours up to the knee pass unchanged; brighter ones bend smoothly toward white.
vec3 Shoulder(vec3 c) {
  const float knee = 0.7;
  vec3 over = max(c - knee, 0.0);
  return min(c, knee) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
}
#if EDGES
float Luma(vec3 c) { return dot(min(c, vec3(1.0)), vec3(0.299, 0.587, 0.114)); }
// Blends across an edge found from the four diagonal neighbours' brightness, along the
// edge's direction; flat areas keep their own colour.
vec3 SmoothEdges() {
  vec3 m = texture(uScene, vUv).rgb;
  float lNW = Luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
  float lNE = Luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
  float lSW = Luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
  float lSE = Luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
  float lM = Luma(m);
  float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
  float k = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * k, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb +
                             texture(uScene, vUv + dir * 0.5).rgb);
  float lB = Luma(b);
  return (lB < lo || lB > hi) ? a : b;
}
#endif
void main() {
#if EDGES
  vec3 c = SmoothEdges();
#else
  vec3 c = texture(uScene, vUv).rgb;
#endif
#if BLOOM
  c += texture(uBloomTex, vUv).rgb * uBloom;
#endif
#if GRADE
  vec3 g = c * exp2(uExposure);
  g *= vec3(1.0 + 0.2 * uTemperature, 1.0, 1.0 - 0.2 * uTemperature);
  g = (g - 0.5) * (1.0 + uContrast) + 0.5;
  float lum = dot(g, vec3(0.2126, 0.7152, 0.0722));
  g = mix(vec3(lum), g, 1.0 + uSaturation) * uFilter;
  c = mix(c, max(g, 0.0), uGradeWeight);
#endif
#if TONEMAP
  c = mix(c, Shoulder(max(c, 0.0)), uTonemap);
#endif
#if VIGNETTE
  vec2 d = (vUv - 0.5) * vec2(uAspect, 1.0);
  float r = length(d) * 2.0 / length(vec2(uAspect, 1.0));
  float inner = 1.0 - uVignette;
  float v = smoothstep(inner, inner + max(uVignetteSmooth, 0.01) * 1.5, r);
  c = mix(c, uVignetteColor, clamp(v * uVignette * 1.6, 0.0, 1.0));
#endif
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Averages four diagonal taps, then keeps what is brighter than the threshold, with a soft start
// instead of a hard cut. At threshold 1 the knee is 0.5: brightness 0.5 gives nothing, 1.0 keeps
// an eighth of the colour, and 2.0 keeps half, since from 1.5 upwards the straight part b -
// uThreshold takes over. All three channels are scaled by the one weight w, so the hue stays. The
// 1e-4 terms prevent a division by zero on black pixels and at a threshold of 0.
inline constexpr const char* kBrightFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform float uThreshold;
void main() {
  vec3 c = texture(uScene, vUv + uTexel * vec2(-1.0, -1.0)).rgb +
           texture(uScene, vUv + uTexel * vec2(1.0, -1.0)).rgb +
           texture(uScene, vUv + uTexel * vec2(-1.0, 1.0)).rgb +
           texture(uScene, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  c *= 0.25;
  float b = max(c.r, max(c.g, c.b));
  float knee = uThreshold * 0.5;
  float soft = clamp(b - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, b - uThreshold) / max(b, 1e-4);
  oColor = vec4(c * w, 1.0);
}
)";

// Blurs along uStep only, so a blur in both directions takes one pass with a horizontal step and
// another with a vertical one. With uStep at one texel and linear filtering on the source, the
// offsets 1.385 and 3.231 fall between two texels and fetch both at once, so five reads cover nine
// texels. The weights add up to 0.227 + 2 * 0.316 + 2 * 0.070 = 0.999, which keeps the brightness
// practically unchanged; change one and the others have to follow.
inline constexpr const char* kBlurFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uStep;
void main() {
  vec3 c = texture(uSrc, vUv).rgb * 0.227;
  c += (texture(uSrc, vUv + uStep * 1.385).rgb + texture(uSrc, vUv - uStep * 1.385).rgb) * 0.316;
  c += (texture(uSrc, vUv + uStep * 3.231).rgb + texture(uSrc, vUv - uStep * 3.231).rgb) * 0.070;
  oColor = vec4(c, 1.0);
}
)";

}  // namespace mm::desktop::shaders
