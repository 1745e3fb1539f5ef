#pragma once
// GLSL sources of the 3-D renderer (the "#version 330 core" line is added when compiling).

namespace mm::desktop::shaders {

inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uShadowMat;
uniform mat4 uShadowNearMat;
uniform vec2 uTexScale;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
out vec4 vShadowNear;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vUv = aUv * uTexScale;
  // Pushed out along the normal so lit faces do not shadow themselves.
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
  vShadow = uShadowMat * vec4(w.xyz + n * 0.12, 1.0);
  vShadowNear = uShadowNearMat * vec4(w.xyz + n * 0.04, 1.0);
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
in vec4 vShadowNear;
out vec4 oColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uEmission;
uniform float uSmooth;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity, 1 for a spot
uniform vec4 uLightDir[8];    // xyz, cos of the outer half angle
uniform vec4 uLightInner[8];  // x: cos of the inner half angle
uniform int uShadowOn;
uniform int uReceive;
uniform sampler2DShadow uShadowMap;   // the wide map
uniform sampler2DShadow uShadowNear;  // the sharp one near the camera
uniform float uShadowTexel;
uniform float uShadowBias;  // in the map's depth units
uniform vec4 uFog;  // density, start, end, on
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec2 uFade;  // draw-distance fade start, end

// Four filtered taps spread over three texels: a soft edge that draws no stair steps where
// a low sun stretches the texels across the ground.
float Filtered(sampler2DShadow map, vec3 p) {
  float s = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2((i & 1) == 0 ? -0.75 : 0.75, i < 2 ? -0.75 : 0.75) * uShadowTexel;
    s += texture(map, vec3(p.xy + o, p.z - uShadowBias));
  }
  return s * 0.25;
}

float SunShadow() {
  vec3 n = vShadowNear.xyz / vShadowNear.w;
  // The sharp map where it covers the point, fading into the wide one at its border.
  vec2 e = min(n.xy, 1.0 - n.xy);
  float near = n.z < 1.0 ? smoothstep(0.02, 0.08, min(e.x, e.y)) : 0.0;
  float sharp = near > 0.0 ? Filtered(uShadowNear, n) : 1.0;
  if (near >= 1.0) return sharp;
  vec3 p = vShadow.xyz / vShadow.w;
  float wide = 1.0;
  if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) wide = Filtered(uShadowMap, p);
  return mix(wide, sharp, near);
}

void main() {
  vec4 base = uColor * vColor * texture(uTex, vUv);
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos - vWorld);
  float shadow = (uShadowOn == 1 && uReceive == 1) ? SunShadow() : 1.0;
  float ndl = max(dot(n, uSunDir), 0.0);
  vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * ndl * shadow;
  float power = mix(8.0, 160.0, uSmooth);
  vec3 spec = uSunColor * pow(max(dot(n, normalize(uSunDir + v)), 0.0), power) * uSmooth * 0.6 *
              shadow * step(0.001, ndl);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l = uLightPos[i].xyz - vWorld;
    float d = length(l);
    l /= max(d, 1e-4);
    float k = clamp(1.0 - (d * d) / (uLightPos[i].w * uLightPos[i].w), 0.0, 1.0);
    float att = k * k;
    if (uLightColor[i].w > 0.5)
      att *= smoothstep(uLightDir[i].w, uLightInner[i].x, dot(-l, uLightDir[i].xyz));
    float nl = max(dot(n, l), 0.0);
    diffuse += uLightColor[i].rgb * nl * att;
    spec += uLightColor[i].rgb * pow(max(dot(n, normalize(l + v)), 0.0), power) * uSmooth * att *
            step(0.001, nl);
  }
  vec3 c = base.rgb * diffuse + spec + uEmission;

  float d = length(vWorld - uCamPos);
  float vis = 1.0;
  if (uFog.w > 0.5) {
    if (uFogMode == 0)
      vis = clamp((uFog.z - d) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
    else if (uFogMode == 1)
      vis = exp(-uFog.x * d);
    else
      vis = exp(-(uFog.x * d) * (uFog.x * d));
  }
  vis = min(vis, 1.0 - smoothstep(uFade.x, uFade.y, d));
  oColor = vec4(mix(uFogColor, c, vis), base.a);
}
)";

inline constexpr const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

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

inline constexpr const char* kLineFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

inline constexpr const char* kPostFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform sampler2D uBloomTex;
uniform float uBloom;        // intensity, 0 = off
uniform int uGrade;
uniform float uExposure;     // stops
uniform float uContrast;     // -1..1
uniform float uSaturation;   // -1..1
uniform float uTemperature;  // -1..1
uniform vec3 uFilter;
uniform float uGradeWeight;
uniform float uVignette;     // intensity, 0 = off
uniform float uVignetteSmooth;
uniform vec3 uVignetteColor;
uniform float uAspect;
uniform float uTonemap;      // share of the tone curve, 0 = off
// Colours up to the knee pass unchanged; brighter ones bend smoothly toward white.
vec3 Shoulder(vec3 c) {
  const float knee = 0.7;
  vec3 over = max(c - knee, 0.0);
  return min(c, knee) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
}
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  if (uBloom > 0.0) c += texture(uBloomTex, vUv).rgb * uBloom;
  if (uGrade == 1) {
    vec3 g = c * exp2(uExposure);
    g *= vec3(1.0 + 0.2 * uTemperature, 1.0, 1.0 - 0.2 * uTemperature);
    g = (g - 0.5) * (1.0 + uContrast) + 0.5;
    float lum = dot(g, vec3(0.2126, 0.7152, 0.0722));
    g = mix(vec3(lum), g, 1.0 + uSaturation) * uFilter;
    c = mix(c, max(g, 0.0), uGradeWeight);
  }
  if (uTonemap > 0.0) c = mix(c, Shoulder(max(c, 0.0)), uTonemap);
  if (uVignette > 0.0) {
    vec2 d = (vUv - 0.5) * vec2(uAspect, 1.0);
    float r = length(d) * 2.0 / length(vec2(uAspect, 1.0));
    float inner = 1.0 - uVignette;
    float v = smoothstep(inner, inner + max(uVignetteSmooth, 0.01) * 1.5, r);
    c = mix(c, uVignetteColor, clamp(v * uVignette * 1.6, 0.0, 1.0));
  }
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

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
