/*
 * Keeps GLSL stage bodies as string constants, pairs them by name in one table, and completes a
 * body into source text for desktop GL or GLES. A caller looks a name up, may swap in the skinned
 * vertex stage or ask for the plain variant, then passes each body through WithVersion, since no
 * body carries its own version line. The stages of a pair must agree on their varyings. Opaque
 * surface shaders also write a packed distance-and-outline texel, which the two outline shaders
 * read back, so the packing and unpacking have to change together. Variants are recognised by the
 * address of a constant, not by its text.
 */
#include "engine/render/gl/GlShaders.h"

#include <cstring>

namespace Engine::Gl {
namespace {

// Fog is shared by every world-space fragment shader.
#define DR_FOG                                                                                               \
    "uniform vec4 u_FogColor;\n"                                                                             \
    "uniform vec4 u_FogParams; // start, end, density, mode: 0 off, 1 linear, 2 exp, 3 exp2\n"               \
    "// How much of a surface at distance d shows through the fog (1: all of it).\n"                         \
    "float FogFactor(float d) {\n"                                                                           \
    "    float f = 1.0;\n"                                                                                   \
    "    if (u_FogParams.w > 2.5) { float k = u_FogParams.z * d; f = exp(-k * k); }\n"                       \
    "    else if (u_FogParams.w > 1.5) { f = exp(-u_FogParams.z * d); }\n"                                   \
    "    else if (u_FogParams.w > 0.5) {\n"                                                                  \
    "        f = clamp((u_FogParams.y - d) / max(u_FogParams.y - u_FogParams.x, 1e-4), 0.0, 1.0);\n"         \
    "    }\n"                                                                                                \
    "    return f;\n"                                                                                        \
    "}\n"                                                                                                    \
    "vec3 ApplyFog(vec3 c, float d) { return mix(u_FogColor.rgb, c, FogFactor(d)); }\n"

// Distance from the camera in 1/256 m steps, 0 kept for "nothing drawn here".
#define DR_DEPTH_CODE "uint DepthCode(float d) { return uint(clamp(d * 256.0, 1.0, 65535.0)); }\n"

// World-space vertex stage for rigid meshes. The normal goes through its own matrix because a
// model matrix with uneven scale would tilt it off the surface. The world position is passed on so
// the fragment stage can measure its distance to the camera for fog and outlines. DR_PLAIN drops
// the UV and colour varyings here and in the fragment stages alike, so both stages of a program
// must be built with the same setting or their interfaces no longer match.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProj;
out vec3 v_Normal;
#ifndef DR_PLAIN
out vec2 v_UV;
out vec4 v_Color;
#endif
out vec3 v_World;
void main() {
    vec3 n = normalize(u_NormalMatrix * a_Normal);
    vec4 w = u_Model * vec4(a_Position, 1.0);
    v_World = w.xyz;
    v_Normal = n;
#ifndef DR_PLAIN
    v_UV = a_UV;
    v_Color = a_Color;
#endif
    gl_Position = u_ViewProj * w;
}
)";

// The mesh vertex stage with four-bone skinning: u_Bones holds one mesh-to-world matrix per bone.
const char* kSkinnedMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 a_BoneIndex;
layout(location = 5) in vec4 a_BoneWeight;
uniform mat4 u_Bones[32];
uniform mat4 u_ViewProj;
out vec3 v_Normal;
#ifndef DR_PLAIN
out vec2 v_UV;
out vec4 v_Color;
#endif
out vec3 v_World;
void main() {
    mat4 skin = u_Bones[int(a_BoneIndex.x)] * a_BoneWeight.x + u_Bones[int(a_BoneIndex.y)] * a_BoneWeight.y +
                u_Bones[int(a_BoneIndex.z)] * a_BoneWeight.z + u_Bones[int(a_BoneIndex.w)] * a_BoneWeight.w;
    vec3 n = normalize(mat3(skin) * a_Normal);
    vec4 w = skin * vec4(a_Position, 1.0);
    v_World = w.xyz;
    v_Normal = n;
#ifndef DR_PLAIN
    v_UV = a_UV;
    v_Color = a_Color;
#endif
    gl_Position = u_ViewProj * w;
}
)";

const char* kToonFragment = R"(
in vec3 v_Normal;
#ifndef DR_PLAIN
in vec2 v_UV;
in vec4 v_Color;
#endif
in vec3 v_World;
uniform vec4 _Color;
uniform vec4 _HColor;
uniform vec4 _SColor;
uniform sampler2D _MainTex;
uniform float _RampThreshold;
uniform float _RampSmooth;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform vec4 _OutlineColor;
uniform float _Outline;
uniform float u_OutlineScale; // pixels per world unit at distance 1 (projection and viewport)
)" DR_FOG DR_DEPTH_CODE R"(
layout(location = 0) out vec4 o_Color;
layout(location = 1) out uvec4 o_Outline;
void main() {
    // What the outline pass needs of this surface, in one texel: its distance, and the outline it
    // draws where it covers something further away (fogged colour as 5-6-5 bits, opacity, width
    // in pixels).
    float d = distance(v_World, u_CameraPos);
    float px = _Outline * u_OutlineScale * gl_FragCoord.w;
    bool visible = _OutlineColor.a > 0.001 && _Outline > 1e-6;
    float fog = FogFactor(d); // once for the surface and its outline: the rasteriser pays per pixel
    vec3 oc = clamp(mix(u_FogColor.rgb, _OutlineColor.rgb, fog), 0.0, 1.0);
    uint rgb = (uint(oc.r * 31.0 + 0.5) << 11) | (uint(oc.g * 63.0 + 0.5) << 5) | uint(oc.b * 31.0 + 0.5);
    uint width = visible ? uint(clamp(px + 0.5, 1.0, 255.0)) : 0u;
    uint alpha = uint(clamp(_OutlineColor.a, 0.0, 1.0) * 255.0 + 0.5);
    o_Outline = uvec4(DepthCode(d), rgb, (alpha << 8) | width, 0u);
#ifdef DR_PLAIN
    vec4 albedo = _Color; // a white texture on white vertices
#else
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
#endif
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, -u_LightDir) * 0.5 + 0.5;
    float h = max(_RampSmooth, 1e-3) * 0.5;
    float r = smoothstep(_RampThreshold - h, _RampThreshold + h, ndl);
    vec3 ramp = mix(_SColor.rgb, _HColor.rgb, r) * u_LightColor;
    vec3 c = albedo.rgb * max(ramp, u_Ambient);
    o_Color = vec4(mix(u_FogColor.rgb, c, fog), albedo.a);
}
)";

// Texture, material and vertex colour with fog but no lighting; fog changes the colour and leaves
// alpha alone. The plain branch matches the full one only when both texture and vertex colours are
// white. The outline texel still needs the real distance: OutlineAt compares neighbours with it,
// so an outlined object behind this surface does not draw its edge over it, while width 0 makes
// TryOutline reject this surface as a source.
const char* kUnlitFragment = R"(
in vec3 v_Normal;
#ifndef DR_PLAIN
in vec2 v_UV;
in vec4 v_Color;
#endif
in vec3 v_World;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_CameraPos;
)" DR_FOG DR_DEPTH_CODE R"(
layout(location = 0) out vec4 o_Color;
layout(location = 1) out uvec4 o_Outline;
void main() {
#ifdef DR_PLAIN
    vec4 c = _Color;
#else
    vec4 c = texture(_MainTex, v_UV) * _Color * v_Color;
#endif
    float d = distance(v_World, u_CameraPos);
    o_Color = vec4(ApplyFog(c.rgb, d), c.a);
    o_Outline = uvec4(DepthCode(d), 0u, 0u, 0u); // no outline of its own, but it hides others
}
)";

// A triangle that covers the screen, from the vertex index alone.
const char* kFullScreenVertex = R"(
out vec2 v_NDC;
out vec2 v_UV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_NDC = p;
    v_UV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel's far-plane point and takes its direction from the camera, so u_InvViewProj
// must invert the full view-projection, camera translation included. Height above the horizon
// picks the colour: dir.y 0.5 with _Exponent 2 gives k = 0.25, a quarter of the way from _Color2
// to _SkyColor1. Below the horizon dir.y clamps to 0 and leaves plain _Color2; the floor on the
// exponent avoids pow(0, 0), which is undefined. No fog is applied.
const char* kSkyFragment = R"(
in vec2 v_NDC;
in vec2 v_UV;
uniform mat4 u_InvViewProj;
uniform vec3 u_CameraPos;
uniform vec4 _Color;
uniform vec4 _SkyColor1;
uniform vec4 _Color2;
uniform float _Exponent;
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 w = u_InvViewProj * vec4(v_NDC, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - u_CameraPos);
    float k = pow(clamp(dir.y, 0.0, 1.0), max(_Exponent, 1e-3));
    o_Color = vec4(mix(_Color2.rgb, _SkyColor1.rgb, k) * _Color.rgb, 1.0);
}
)";

// Positions arrive already in world space, so there is no model matrix. Attribute 1 is skipped so
// that UV and colour keep the same locations as in the mesh stages. No normal is passed on, so a
// fragment stage that reads v_Normal cannot be paired with this one.
const char* kDynamicVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_World;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    v_World = a_Position;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// Fog blends the colour only: a particle deep in fog takes the fog colour but keeps the opacity
// its texture, material and vertex colour give it. Unlike the opaque shaders it declares no
// outline output, so it has no distance or outline to offer the outline pass.
const char* kParticleFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_World;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_CameraPos;
)" DR_FOG R"(
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV) * _Color * v_Color;
    o_Color = vec4(ApplyFog(c.rgb, distance(v_World, u_CameraPos)), c.a);
}
)";

// Applied in a fixed order: brightness, then saturation, then contrast, each neutral at 1.
// Saturation 0 gives pure luminance and contrast 0 a flat mid grey; values above 1 push away from
// those points. A grey of 0.8 with contrast 1.5 becomes 0.5 + 0.3 * 1.5 = 0.95. The weights add up
// to 1, so saturation leaves greys unchanged.
const char* kBscFragment = R"(
in vec2 v_NDC;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Brightness;
uniform float _Saturation;
uniform float _Contrast;
layout(location = 0) out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_UV).rgb * _Brightness;
    float l = dot(c, vec3(0.2125, 0.7154, 0.0721));
    c = mix(vec3(l), c, _Saturation);
    c = mix(vec3(0.5), c, _Contrast);
    o_Color = vec4(c, 1.0);
}
)";

const char* kDepthFragment = R"(
in vec2 v_NDC;
in vec2 v_UV;
uniform sampler2D u_DepthTex;
uniform vec2 u_ZParams; // near, far
uniform float _DepthPower;
layout(location = 0) out vec4 o_Color;
void main() {
    float z = texture(u_DepthTex, v_UV).r * 2.0 - 1.0;
    float n = u_ZParams.x, f = u_ZParams.y;
    float linear = 2.0 * n * f / (f + n - z * (f - n));
    float d = pow(clamp(linear / f, 0.0, 1.0), _DepthPower);
    o_Color = vec4(vec3(d), 1.0);
}
)";

// _Luminosity blends from the untouched picture at 0 to full grey at 1. Pure red has l = 0.299, so
// at 0.5 it becomes about (0.65, 0.15, 0.15). The weights differ from those of the saturation step
// above, so the two greys are not interchangeable.
const char* kGreyFragment = R"(
in vec2 v_NDC;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Luminosity;
layout(location = 0) out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_UV).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    o_Color = vec4(mix(c, vec3(l), _Luminosity), 1.0);
}
)";

// Outlines from depth, over the opaque surfaces of the frame. A pixel takes the outline of the
// nearest surface within that surface's outline width that lies clearly in front of it: the
// silhouette of every outlined object, and its inner edges where a part covers another. Opaque
// surfaces leave distance and outline in one integer texel, sampled along the axes one and three
// steps out (the rasteriser pays for every sample, so they are few); the step grows with the
// frame, so outlines keep their share of the picture at every resolution.
#define DR_OUTLINE                                                                                           \
    "uniform highp usampler2D u_OutlineTex;\n"                                                               \
    "uniform float u_OutlineRing; // pixels a step\n"                                                        \
    "uint g_nearest;\n"                                                                                      \
    "uvec4 g_found;\n"                                                                                       \
    "float g_r;\n"                                                                                           \
    "void TryOutline(ivec2 q) {\n"                                                                           \
    "    uvec4 o = texelFetch(u_OutlineTex, q, 0);\n"                                                        \
    "    float width = float(o.z & 255u);\n"                                                                 \
    "    bool hit = o.x != 0u && o.x < g_nearest && width > 0.5 && g_r <= max(width, u_OutlineRing) + "      \
    "0.01;\n"                                                                                                \
    "    g_nearest = hit ? o.x : g_nearest;\n"                                                               \
    "    g_found = hit ? o : g_found;\n"                                                                     \
    "}\n"                                                                                                    \
    "// The outline colour and opacity over frame pixel p (opacity 0: none).\n"                              \
    "vec4 OutlineAt(ivec2 p, ivec2 size) {\n"                                                                \
    "    uint here = texelFetch(u_OutlineTex, p, 0).x;\n"                                                    \
    "    // In front by a share of the distance: a step in depth, not the slope of one surface.\n"           \
    "    g_nearest = here == 0u ? 0xFFFFFFFFu : uint(max(float(here) * 0.9 - 12.8, 1.0));\n"                 \
    "    g_found = uvec4(0u);\n"                                                                             \
    "    ivec2 top = size - 1;\n"                                                                            \
    "    for (int k = 1; k <= 3; k += 2) {\n"                                                                \
    "        int r = k * int(u_OutlineRing);\n"                                                              \
    "        g_r = float(r);\n"                                                                              \
    "        TryOutline(min(p + ivec2(r, 0), top));\n"                                                       \
    "        TryOutline(max(p - ivec2(r, 0), ivec2(0)));\n"                                                  \
    "        TryOutline(min(p + ivec2(0, r), top));\n"                                                       \
    "        TryOutline(max(p - ivec2(0, r), ivec2(0)));\n"                                                  \
    "    }\n"                                                                                                \
    "    uint c = g_found.y;\n"                                                                              \
    "    vec3 rgb = vec3(float(c >> 11) / 31.0, float((c >> 5) & 63u) / 63.0, float(c & 31u) / 31.0);\n"     \
    "    return vec4(rgb, float(g_found.z >> 8) / 255.0);\n"                                                 \
    "}\n"

// Over the frame while it is still being drawn (before a screen pass, or a camera that clears).
const char* kOutlineFragment = R"(
)" DR_OUTLINE R"(
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 o = OutlineAt(ivec2(gl_FragCoord.xy), textureSize(u_OutlineTex, 0));
    if (o.a <= 0.0) discard;
    o_Color = o;
}
)";

// The frame into the window with its outlines, in the one pass that presents it anyway. What
// blended things (particles, the interface) left of the opaque picture is in the frame's alpha,
// so outlines show under them by as much as the picture does.
const char* kPresentFragment = R"(
uniform sampler2D u_FrameTex;
uniform vec4 u_Target; // where the frame goes: x, y, width, height in drawable pixels
)" DR_OUTLINE R"(
layout(location = 0) out vec4 o_Color;
void main() {
    ivec2 size = textureSize(u_OutlineTex, 0);
    vec2 uv = (gl_FragCoord.xy - u_Target.xy) / u_Target.zw;
    vec4 c = texture(u_FrameTex, uv);
    ivec2 p = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
    vec4 o = OutlineAt(p, size);
    o_Color = vec4(mix(c.rgb, o.rgb, o.a * c.a), 1.0);
}
)";

// Maps 0 to u_RefSize onto the whole viewport, so layouts do not depend on the pixel size of the
// target. With a reference of 1280 x 720, (640, 180) lands at (0, -0.5): y is not flipped, so the
// origin is bottom-left. Both components of u_RefSize must be non-zero.
const char* k2DVertex = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform vec2 u_RefSize;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_RefSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Takes its tint from the vertices alone, without _Color or fog, so quads of different colours can
// share one draw. With a white texture the result is just the vertex colour.
const char* k2DFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
)";

// Each row is the lookup name, the vertex stage and the fragment stage. Rows must point at the
// constants themselves, because the variant checks below compare those pointers. Names have to be
// unique: the search stops at the first match, so a later duplicate would never be found.
const ShaderSource kSources[] = {
    {"Toon", kMeshVertex, kToonFragment},
    {"Outline", kFullScreenVertex, kOutlineFragment},
    {"OutlinePresent", kFullScreenVertex, kPresentFragment},
    {"Unlit", kMeshVertex, kUnlitFragment},
    {"Skybox", kFullScreenVertex, kSkyFragment},
    {"Particles", kDynamicVertex, kParticleFragment},
    {"Screen/BrightnessSaturationContrast", kFullScreenVertex, kBscFragment},
    {"Screen/Depth", kFullScreenVertex, kDepthFragment},
    {"Screen/Greyscale", kFullScreenVertex, kGreyFragment},
    {"UI2D", k2DVertex, k2DFragment},
};

} // namespace

// Gives the four-bone vertex stage that can replace the source's own, or null if there is none.
// Toon and Unlit have one. It writes the same varyings as the rigid stage, so the fragment stage
// stays as it is; the bone matrices take the place of u_Model and u_NormalMatrix.
const char* SkinnedVertexFor(const ShaderSource& source) {
    // Compares addresses, so a separate constant holding the same text would count as having no
    // skinned form.
    return source.vertex == kMeshVertex ? kSkinnedMeshVertex : nullptr;
}

// Tells whether building with DR_PLAIN changes the source. It does not check that the plain
// picture would be the same; that depends on the texture and vertex colours of the draw.
bool HasPlainVariant(const ShaderSource& source) {
    // A fragment stage that gains a DR_PLAIN branch has to be added here, and its vertex stage
    // must drop the same varyings.
    return source.fragment == kToonFragment || source.fragment == kUnlitFragment;
}

// Exact, case-sensitive search through the short table. The result points into static storage, so
// it stays valid and the caller must not free it.
const ShaderSource* FindShaderSource(const std::string& name) {
    // Iterates by reference so the address returned is that of the table row, not of a loop copy
    // that dies on return.
    for (auto& s : kSources)
        if (name == s.name) return &s;
    // An unknown name is an ordinary outcome; test for null before handing the row to the variant
    // functions, which take a reference.
    return nullptr;
}

// Builds the full text of one stage by putting the header lines before the body. Call it for both
// stages of a program with the same `es` and `plain`. `body` must not be null, so check the result
// of SkinnedVertexFor first.
std::string WithVersion(const char* body, bool es, bool fragment, bool plain) {
    // The version directive has to come before everything but comments and white space, so nothing
    // may be added ahead of it.
    std::string out = es ? "#version 300 es\n" : "#version 330 core\n";
    // GLES fragment shaders have no default float precision, and their integers default to
    // mediump, which guarantees only 16 bits; the outline search starts from 0xFFFFFFFFu and needs
    // 32. Vertex integers are highp already.
    if (es) out += fragment ? "precision highp float;\nprecision highp int;\n" : "precision highp float;\n";
    // Must precede the body, whose #ifdef tests are resolved in reading order. Bodies that never
    // test DR_PLAIN are unaffected.
    if (plain) out += "#define DR_PLAIN 1\n";
    out += body;
    return out;
}

} // namespace Engine::Gl
