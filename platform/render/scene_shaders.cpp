/*
 * Supplies GLSL ES text for two kinds of program: meshes, lit and fogged per pixel, and particles
 * drawn as round points. The mesh vertex stage passes on world position and normal, from which the
 * fragment stage works out light, highlight, rim and fog. Particles take their fog in the vertex
 * stage instead. Both use the same linear fog formula, so a change to one must be made in the
 * other or particles will stand out against the meshes.
 */
#include "platform/render/scene_shaders.h"

namespace hd::shaders {

// Both mesh sources follow a header that defines MODE (0 smooth, 1 flat, 2 unlit) and
// INSTANCED (0 or 1): one program per combination, so no fragment pays for a branch.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
#if INSTANCED
// Per instance: the model matrix, the normal matrix, the colour and the gloss; the last two
// pass to the fragment unchanged.
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMat;
layout(location = 9) in vec4 aColor;
layout(location = 10) in float aGloss;
flat out vec4 vColor;
flat out float vGloss;
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform float uInflate;
#endif
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
#if INSTANCED
  mat4 model = aModel;
  mat3 normalMat = aNormalMat;
  vColor = aColor;
  vGloss = aGloss;
#else
  mat4 model = uModel;
  mat3 normalMat = uNormalMat;
#endif
  vec4 w = model * vec4(aPos, 1.0);
  vNormal = normalize(normalMat * aNormal);
#if !INSTANCED
  if (uInflate > 0.0) {
    // Push out along the direction from the centre: unlike face normals it keeps the hull
    // of a box closed at its edges.
    vec3 d = length(aPos) > 1e-4 ? normalize(aPos) : aNormal;
    w.xyz += normalize(normalMat * d) * uInflate;
  }
#endif
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

// uLightDir points away from the light, hence the minus. Mode 1 takes the face normal from the
// screen derivatives of the world position and turns it toward the eye, as its sign is not known
// beforehand. Mode 2 skips all lighting but still gets fog. With fog from 50 to 100, a point at
// distance 75 gets f = 0.5; the 1e-3 floor keeps the division finite when start equals end.
const char* const kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
// The colour and gloss: each copy's own when instanced, else the draw's.
#if INSTANCED
flat in vec4 vColor;
flat in float vGloss;
#define COLOR vColor
#define GLOSS vGloss
#else
uniform vec4 uColor;
uniform float uGloss;
#define COLOR uColor
#define GLOSS uGloss
#endif
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec4 uFogColor;
uniform vec3 uFogRange;  // start, end, on
out vec4 fragColor;
void main() {
  vec3 toEye = uCamPos - vWorld;
  float d = length(toEye);
  vec3 col = COLOR.rgb;
#if MODE != 2
  vec3 v = toEye / max(d, 1e-6);
  vec3 n;
  float nv;
#if MODE == 1
  n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  nv = dot(n, v);
  if (nv < 0.0) {
    n = -n;
    nv = -nv;
  }
#else
  n = normalize(vNormal);
  nv = dot(n, v);
#endif
  vec3 l = -uLightDir;
  float ndl = max(dot(n, l), 0.0);
  vec3 sky = uAmbient * (0.8 + 0.2 * n.y);
  col = COLOR.rgb * (sky + uLightColor * ndl);
  if (GLOSS > 0.0) {
    // The highlight's power of 24 and the rim's cube by products: a software rasteriser
    // pays a logarithm and an exponential for each pow().
    float s = max(dot(n, normalize(l + v)), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    col += uLightColor * GLOSS * (s8 * s8 * s8) * 0.6;
  }
  float rim = 1.0 - max(nv, 0.0);
  col += COLOR.rgb * 0.12 * (rim * rim * rim);
#endif
  float f = uFogRange.z * clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  fragColor = vec4(mix(col, uFogColor.rgb, f), COLOR.a);
}
)";

// A particle of size 0.5 with uScale 600 at w = 10 becomes 0.5 * 600 / 10 = 30 pixels wide. The
// floor of 0.01 avoids dividing by zero or a negative w behind the eye.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uViewProj;
uniform float uScale;  // pixels per world unit at distance 1
uniform vec3 uCamPos;
uniform vec4 uFogColor;
uniform vec3 uFogRange;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  gl_PointSize = clamp(aSize * uScale / max(gl_Position.w, 0.01), 1.0, 256.0);
  float d = distance(aPos, uCamPos);
  float f = uFogRange.z * clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  vColor = vec4(mix(aColor.rgb, uFogColor.rgb, f), aColor.a);
}
)";

// r runs from 0 at the centre to 1 at the edge of the inscribed circle. Alpha is full up to r =
// 2/3, then falls linearly: r = 5/6 gives 0.5. The corners of the point's square are discarded.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(gl_PointCoord - vec2(0.5)) * 2.0;
  float a = clamp((1.0 - r) * 3.0, 0.0, 1.0);
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace hd::shaders
