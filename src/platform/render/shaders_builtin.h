// Sources of the renderer's own shaders (GLSL 3.30 core, kept to what also
// compiles as GLSL ES 3.00 so phones can follow).
#pragma once

namespace sky::shaders {

// The first half of the per-pixel lit program. Its outputs must keep the names and types that
// kLitFragment reads. vNormal is left unnormalised because interpolation between corners would
// shorten it anyway; the fragment shader normalises it. vShadow is the same world position in the
// light's clip space, still undivided, and the fragment stage does the divide by w and the move to
// 0..1. The uv is passed on raw, since tiling and the vertical flip happen per pixel there,
// whereas kVertexLitVertex does both per vertex.
inline const char* kLitVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;              // baked occlusion; white when the mesh has none
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
out vec3 vTint;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV;
  vTint = aColor.rgb;
  vShadow = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Shared by the lit, unlit and billboard shaders.
inline const char* kFogFunctions = R"(
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // mode (0 linear, 1 exp, 2 exp2), density, start, end
uniform float uFogOn;
uniform vec3 uCamPos;
float FogFactor(vec3 world) {  // 1 clear, 0 all fog
  if (uFogOn < 0.5) return 1.0;
  float d = length(world - uCamPos);
  if (uFogParams.x < 0.5) return clamp((uFogParams.w - d) / max(uFogParams.w - uFogParams.z, 0.001), 0.0, 1.0);
  if (uFogParams.x < 1.5) return exp(-uFogParams.y * d);
  float k = uFogParams.y * d;
  return exp(-k * k);
}
vec3 ApplyFog(vec3 col, vec3 world) { return mix(uFogColor.rgb, col, FogFactor(world)); }
)";

// FOG_FUNCTIONS is not GLSL: kFogFunctions has to be put in its place before compiling, and it
// also declares the uCamPos used here. A LIT_TEXTURED define must follow the #version line. Glow
// is taken from the texture's alpha before that alpha is forced to 1: with mask 1, alpha 0.25 and
// uGlow 2, glow is 1.5 and the surface stays opaque. The darker of the two shadow maps wins; a
// lookup of 0.25 at strength 0.6 leaves 0.55 of the sunlight. Points outside the map count as lit.
// With uNearFade 2, a surface 3 m away has half its opacity.
inline const char* kLitFragment = R"(#version 330 core
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
in vec3 vTint;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform highp sampler2DShadow uShadowMap;        // the still casters
uniform highp sampler2DShadow uMovingShadowMap;  // what moves, inside uMovingRect
uniform vec4 uMovingRect;    // shadow-map uv: min xy, max xy
uniform vec4 uMainST;        // scale xy, offset zw
uniform vec4 uColor;
uniform vec4 uEmission;
uniform vec4 uRim;           // colour rgb, strength a
uniform float uRimPower;
uniform float uGloss;
uniform float uUnlit;
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uReceiveShadows;
uniform float uGlowMask;     // 1: the texture's alpha is a glow mask, not opacity
uniform float uGlow;         // how bright the masked parts shine
uniform float uNearFade;     // metres: gone nearer than this, whole at twice it; 0 off
FOG_FUNCTIONS
float Taps(highp sampler2DShadow map, vec3 p) {
  float s = 0.0;
  s += texture(map, vec3(p.xy + vec2(-0.75, -0.75) * uShadowTexel, p.z));
  s += texture(map, vec3(p.xy + vec2(0.75, -0.75) * uShadowTexel, p.z));
  s += texture(map, vec3(p.xy + vec2(-0.75, 0.75) * uShadowTexel, p.z));
  s += texture(map, vec3(p.xy + vec2(0.75, 0.75) * uShadowTexel, p.z));
  return s * 0.25;
}
float Shadow(vec3 n) {
  if (uShadowOn < 0.5 || uReceiveShadows < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Slope-scaled bias: grazing surfaces need more to stay free of acne.
  p.z -= 0.0008 + 0.002 * (1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0));
  float s = Taps(uShadowMap, p);
  // The moving casters' map holds something only inside its rectangle.
  if (all(greaterThanEqual(p.xy, uMovingRect.xy)) && all(lessThanEqual(p.xy, uMovingRect.zw)))
    s = min(s, Taps(uMovingShadowMap, p));
  return mix(1.0, s, uShadowStrength);
}
void main() {
#ifdef LIT_TEXTURED
  vec2 tuv = vUV * uMainST.xy + uMainST.zw;
  vec4 tex = texture(uMainTex, vec2(tuv.x, 1.0 - tuv.y));
#else
  vec4 tex = vec4(1.0);  // what the plain white texture gives, without its filtered fetch
#endif
  float glow = uGlowMask * (1.0 - tex.a) * uGlow;
  tex.a = mix(tex.a, 1.0, uGlowMask);
  vec4 albedo = uColor * tex;
  albedo.rgb *= vTint;
  vec3 col;
  if (uUnlit > 0.5) {
    col = albedo.rgb;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    float sh = ndl > 0.0 ? Shadow(n) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss;
    col = albedo.rgb * (ambient + uLightColor * ndl * sh) + uLightColor * highlight * sh * 0.6;
    float rim = pow(1.0 - max(dot(n, v), 0.0), uRimPower);
    col += uRim.rgb * uRim.a * rim;
  }
  col += uEmission.rgb + albedo.rgb * glow;
  float fade = uNearFade > 0.0 ? clamp(length(uCamPos - vWorld) / uNearFade - 1.0, 0.0, 1.0) : 1.0;
  fragColor = vec4(ApplyFog(col, vWorld), albedo.a * fade);
}
)";

// The LOW level's lit shader: lighting, rim and fog per vertex, no shadow
// lookups and no highlight. On a software rasteriser the fragment work is the
// frame, so this one does a multiply and a mix per pixel. Built twice: with
// and without the texture fetch (LIT_TEXTURED), since most of our materials
// have no texture and a 1×1 white lookup still costs a full filtered sample.
inline const char* kVertexLitVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
in vec4 aColor;              // baked occlusion; white when the mesh has none
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST;        // scale xy, offset zw
uniform vec4 uEmission;
uniform vec4 uRim;           // colour rgb, strength a
uniform float uRimPower;
uniform float uUnlit;
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uNearFade;     // metres: gone nearer than this, whole at twice it; 0 off
FOG_FUNCTIONS
out vec2 vUV;
out float vFade;
out vec3 vDiffuse;           // what the albedo is multiplied by
out vec3 vAdd;               // rim and emission, added after
out float vFog;              // 1 clear, 0 all fog
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec2 tuv = aUV * uMainST.xy + uMainST.zw;
  vUV = vec2(tuv.x, 1.0 - tuv.y);
  vFog = FogFactor(world.xyz);
  vFade = uNearFade > 0.0 ? clamp(length(uCamPos - world.xyz) / uNearFade - 1.0, 0.0, 1.0) : 1.0;
  if (uUnlit > 0.5) {
    vDiffuse = vec3(1.0);
    vAdd = uEmission.rgb;
  } else {
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 v = normalize(uCamPos - world.xyz);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vDiffuse = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColor * ndl;
    float rim = pow(1.0 - max(dot(n, v), 0.0), uRimPower);
    vAdd = uRim.rgb * uRim.a * rim + uEmission.rgb;
  }
  vDiffuse *= aColor.rgb;
  gl_Position = uViewProj * world;
}
)";

// Follows "#version 330 core" and, for the textured build, "#define LIT_TEXTURED".
inline const char* kVertexLitFragmentBody = R"(
precision highp float;
in vec2 vUV;
in float vFade;
in vec3 vDiffuse;
in vec3 vAdd;
in float vFog;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec4 uFogColor;
uniform float uGlowMask;
uniform float uGlow;
void main() {
#ifdef LIT_TEXTURED
  vec4 tex = texture(uMainTex, vUV);
  float glow = uGlowMask * (1.0 - tex.a) * uGlow;
  tex.a = mix(tex.a, 1.0, uGlowMask);
  vec4 albedo = uColor * tex;
  vec3 col = albedo.rgb * (vDiffuse + glow) + vAdd;
#else
  vec4 albedo = uColor;
  vec3 col = albedo.rgb * vDiffuse + vAdd;
#endif
  fragColor = vec4(mix(uFogColor.rgb, col, vFog), albedo.a * vFade);
}
)";

// Corners arrive already in world space, so there is no model matrix, and FogFactor can measure
// from uCamPos to aPosition directly. FOG_FUNCTIONS must be replaced by kFogFunctions before
// compiling. Only the factor travels on, as 1 for clear and 0 for all fog: in linear mode from 60
// to 600 m, a corner 330 m away gets 0.5. The uv goes through unflipped, unlike in the lit
// shaders, so whoever fills the vertices settles which way up the picture is.
inline const char* kBillboardVertex = R"(#version 330 core
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uViewProj;
FOG_FUNCTIONS
out vec2 vUV;
out vec4 vColor;
out float vFog;
void main() {
  vUV = aUV;
  vColor = aColor;
  // Per corner: a particle is small enough that fog does not change across it.
  vFog = FogFactor(aPosition);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline const char* kBillboardFragment = R"(#version 330 core
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vFog;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform vec4 uTint;
uniform float uAdditive;
uniform vec4 uFogColor;
void main() {
  // No discard of the clear corners: they blend to nothing anyway (depth is
  // not written here), and a discard costs the rasteriser its fast path.
  vec4 c = texture(uMainTex, vUV) * vColor * uTint;
  // Additive light fades out in fog rather than taking the fog's colour.
  vec3 fogged = uAdditive > 0.5 ? c.rgb * vFog : mix(uFogColor.rgb, c.rgb, vFog);
  fragColor = vec4(fogged, c.a);
}
)";

// Draw it as three vertices starting at index 0, since positions come from gl_VertexID alone.
// Indices 0, 1 and 2 give p of (0,0), (2,0) and (0,2), which become (-1,-1), (3,-1) and (-1,3) in
// clip space. The parts beyond 1 are clipped away, so uv runs exactly 0..1 over the visible area
// with (0,0) at the bottom left. A core profile context still needs a vertex array object bound,
// even an empty one. Depth is 0 here, not the far plane that kSkyVertex uses.
inline const char* kFullScreenVertex = R"(#version 330 core
out vec2 uv;
out vec2 vNdc;
void main() {
  // One triangle that covers the screen: no vertex buffer needed.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  vNdc = p * 2.0 - 1.0;
  gl_Position = vec4(vNdc, 0.0, 1.0);
}
)";

// The sky: a full-screen triangle on the far plane, drawn after the opaque
// objects so only the pixels they left empty pay for it.
inline const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec2 uv;
out vec2 vNdc;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = p;
  vNdc = p * 2.0 - 1.0;
  // The ray through a pixel, unnormalised: homogeneous, so it is linear across
  // the screen and the three corners give every pixel's ray exactly.
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vRay = far.xyz - uCamPos * far.w;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// The layers go on in a fixed order: gradient, sun, dome, fog, exposure. Clouds therefore cover
// the sun, and exposure scales the fog colour too. Below the horizon the ground colour is complete
// once y reaches -1/6. uSunCos.x must be less than uSunCos.y, as smoothstep is undefined
// otherwise; the outer edge has the larger angle and so the smaller cosine. In the dome picture,
// straight up lands at the centre and y = 0 at radius 0.5. Fog covers 0.75 of the colour at the
// horizon, 0.375 at y = 0.11 and none from 0.22 up.
inline const char* kSkyFragment = R"(#version 330 core
precision highp float;
in vec2 uv;
in vec2 vNdc;
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform vec3 uSunDir;       // towards the sun
uniform vec2 uSunCos;       // cosines of the disc's outer and inner edge angles
uniform float uSharpness;
uniform float uExposure;
uniform vec4 uFogColor;
uniform float uFogOn;
uniform sampler2D uDomeTex;  // clouds and stars over the gradient (see SkyPass)
uniform float uDomeOn;
void main() {
  vec3 dir = normalize(vRay);
  float y = dir.y;
  vec3 col;
  if (y >= 0.0) col = mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), uSharpness));
  else col = mix(uHorizon, uGround, clamp(-y * 6.0, 0.0, 1.0));
  float sunDot = dot(dir, uSunDir);
  // The disc's soft edge in cosines rather than angles: no arc cosine per pixel.
  float disc = smoothstep(uSunCos.x, uSunCos.y, sunDot);
  float s = max(sunDot, 0.0);
  float s2 = s * s, s4 = s2 * s2, s12 = s4 * s4 * s4;
  // s^300 by squaring (256 + 32 + 8 + 4): cheaper than pow's log and exp.
  float s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128;
  float glow = s12 * 0.35 + s256 * s32 * s8 * s4 * 0.5;
  col += uSunColor * (disc + glow) * smoothstep(-0.05, 0.02, y);
  if (uDomeOn > 0.5) {
    // The dome seen from straight below (stereographic): the horizon is the
    // picture's inscribed circle, and no per-pixel trigonometry.
    vec2 p = dir.xz / max(1.0 + y, 0.5);
    vec4 dome = texture(uDomeTex, clamp(p * 0.5 + 0.5, 0.0, 1.0));
    col = mix(col, dome.rgb, dome.a * smoothstep(-0.01, 0.04, y));
  }
  // Fog thickens towards the horizon so far ground melts into the sky.
  if (uFogOn > 0.5) col = mix(col, uFogColor.rgb, (1.0 - smoothstep(0.0, 0.22, abs(y))) * 0.75);
  fragColor = vec4(col * uExposure, 1.0);
}
)";

// Reads positions only, so it works for a mesh whatever its other attributes hold. For the depths
// to compare correctly, uMVP has to equal the uLightViewProj times uModel that kLitVertex uses.
// Both shadow maps are sampled at the same point in kLitFragment, so both need that same light
// projection. No offset is added to the depth here; the bias is subtracted at lookup.
inline const char* kShadowVertex = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPosition, 1.0); }
)";

// The useful result is the depth that the rasteriser writes from gl_Position; the white colour
// carries no information. No texture is read and nothing is discarded, so a surface with
// transparent areas casts the shadow of its whole geometry.
inline const char* kShadowFragment = R"(#version 330 core
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Only the head of a fragment shader: an effect's own source, with its main, has to be appended.
// That source must not repeat the #version line or redeclare these names. uv matches the output of
// kFullScreenVertex; that shader's vNdc is not declared here, which GL allows for an output nobody
// reads. A uniform the effect never uses may be dropped by the compiler, and its location is then
// -1, which glUniform calls ignore.
inline const char* kPostPrelude = R"(#version 330 core
precision highp float;
in vec2 uv;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
)";

}  // namespace sky::shaders
