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

// By name: "Toon", "ToonOutline", "Unlit", "Skybox", "Particles", "Screen/...", "UI2D".
const ShaderSource* FindShaderSource(const std::string& name);
std::string WithVersion(const char* body, bool es, bool fragment);
// The skinned vertex stage for a mesh shader (null for shaders that draw no meshes). Programs
// named "<shader>+Skinned" pair it with that shader's fragment stage.
const char* SkinnedVertexFor(const ShaderSource& source);
constexpr const char* kSkinnedSuffix = "+Skinned";

} // namespace Engine::Gl
