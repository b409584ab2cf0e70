#pragma once
// GLSL of the built-in shaders, written once for both GLSL 3.30 core and GLSL ES 3.00: each
// source starts without a version line and the device puts the right one (and the ES precision
// lines) in front before compiling.
#include <string>

namespace Engine::Gl {

struct ShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// By name: "Toon", "Unlit", "Outline", "OutlinePresent", "Skybox", "Particles", "Screen/...", "UI2D".
const ShaderSource* FindShaderSource(const std::string& name);
// `plain`: the variant without texture coordinates and vertex colours (see kPlainSuffix).
std::string WithVersion(const char* body, bool es, bool fragment, bool plain = false);
// The skinned vertex stage for a mesh shader (null for shaders that draw no meshes). Programs
// named "<shader>+Skinned" pair it with that shader's fragment stage.
const char* SkinnedVertexFor(const ShaderSource& source);
constexpr const char* kSkinnedSuffix = "+Skinned";
// "<program>+Plain": a mesh shader's variant for draws whose vertices are all white and whose
// "_MainTex" is no texture. It draws the same picture without texture coordinates and vertex
// colours, which a software rasteriser would otherwise set up for every triangle on the drawing
// thread and interpolate for every pixel.
bool HasPlainVariant(const ShaderSource& source);
constexpr const char* kPlainSuffix = "+Plain";

} // namespace Engine::Gl
