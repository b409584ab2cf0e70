/*
 * Draws meshes, dynamic geometry, 2D triangles and screen passes through OpenGL into an off-screen
 * frame, which is then presented or read back. A frame runs from BeginFrame through a BeginCamera
 * and draws for each camera to Present. Consecutive small meshes with the same program and
 * property sets wait in _batch, and other work flushes them first, so submission order holds. GL
 * state is mirrored in members such as _current and _blend, and a camera serial tells each program
 * when its uniforms are stale. Opaque meshes also write outline data to a second attachment,
 * composed later in the frame or while presenting.
 */
#include "engine/render/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gl/GlShaders.h"

namespace Engine::Gl {

// The interleaved layout of both single-mesh buffers and merged batch buffers, 12 + 12 + 8 + 4 =
// 36 bytes. MeshFor and FillBatchSlot each describe it to GL with their own attribute calls, so a
// new field has to be added in both.
struct GlDevice::MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// A linked program with its uniform table and a record of what was last loaded into it. Uniform
// values live in the GL program object, so the record is kept per program and survives switching
// to another one.
struct GlDevice::Program {
    struct Uniform {
        GLint location = -1;
        GLenum type = 0;
        int unit = -1; // samplers
    };
    std::string name;
    GLuint id = 0;
    std::unordered_map<std::string, Uniform> uniforms;
    int samplerCount = 0;
    // The value ~0 stands for nothing loaded, so the first use uploads.
    uint64_t frameSerial = ~0ull; // camera whose matrices and lighting are loaded
    // The camera serial under which props were applied. It goes back to ~0 when a texture is
    // created, updated or destroyed, or when frame textures take over the units, so that
    // ApplyProperties loads everything again.
    uint64_t propsSerial = ~0ull;
    // Sets are compared by address, not by content. Values edited in place are picked up once the
    // camera serial has moved on.
    const void* props[3] = {nullptr, nullptr, nullptr};
    std::vector<GLuint> boundTextures; // per unit, from the last properties applied
    // Of a shader's own program: its plain, skinned and skinned plain forms (see MeshProgram).
    Program* variants[4] = {};
    // Set even when the lookup gave null, so a shader without that variant is not asked for again.
    // Slot 0 goes unused because the base program itself fills that role.
    bool variantKnown[4] = {};

    const Uniform* Find(const std::string& n) const {
        auto it = uniforms.find(n);
        return it == uniforms.end() ? nullptr : &it->second;
    }
    // Gives -1 for a name the shader lacks or the linker dropped as unused. Callers test for that
    // and skip the upload, so one routine can serve programs with different uniforms.
    GLint Loc(const std::string& n) const {
        auto* u = Find(n);
        return u ? u->location : -1;
    }
};

// The GPU copy of one mesh, owned by _meshes. The weak owner does not keep the mesh alive, which
// lets PurgeMeshes find dead ones. The destructor makes GL calls, so a context must be current
// when one is erased.
struct GlDevice::GpuMesh {
    std::weak_ptr<Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint skinVbo = 0; // bone indices and weights, for meshes that have them
    bool skinned = false;
    bool white = true;                                 // no vertex colours: every vertex is white
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // first index, index count per sub-mesh
    // Small meshes keep what they uploaded, to be moved into shared draws (see DrawMesh).
    std::vector<MeshVertex> cpuVertices;
    // Kept in sub-mesh order, so ranges index this copy just as they index the element buffer. An
    // empty cpuVertices is what marks a mesh as unable to merge.
    std::vector<uint32_t> cpuIndices;
    ~GpuMesh() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (skinVbo) glDeleteBuffers(1, &skinVbo);
        if (ebo) glDeleteBuffers(1, &ebo);
    }
};

namespace {

// Lives in a buffer of its own, so meshes without bones do not carry its 20 bytes per vertex.
struct SkinVertex {
    uint8_t index[4];
    float weight[4];
};
struct PackedDynamic {
    float position[3];
    float uv[2];
    uint8_t color[4];
};
struct Packed2D {
    float position[2];
    float uv[2];
    uint8_t color[4];
};

// Meshes up to this size are moved to world space on the CPU to share draw calls; one shared
// call holds up to kBatchVertices vertices.
constexpr size_t kBatchMeshVertices = 1024;
// The total may equal this limit, so 64 meshes of 1024 vertices fit one call exactly.
constexpr size_t kBatchVertices = 65536;

// The cofactor matrix is the inverse transpose up to a scale, which the shader's normalize
// removes: three cross products instead of an inverse. A mirroring matrix flips it.
glm::mat3 NormalMatrix(const Matrix4& model) {
    // For a scale of (2, 1, 1) the cross products give the diagonal (1, 2, 2), which is twice the
    // inverse transpose (0.5, 1, 1): the same directions once normalized.
    glm::mat3 m(model);
    glm::mat3 cof(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
    // This dot product is the determinant. The cofactor matrix equals the determinant times the
    // inverse transpose, so under a mirroring matrix its sign is reversed and normals would point
    // into the surface.
    if (glm::dot(m[0], cof[0]) < 0) cof = -cof;
    return cof;
}

// Clamping comes before the cast so that bright colours saturate instead of wrapping round.
// Rounding is to nearest: 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); }
void PackColor(const Color& c, uint8_t out[4]) {
    out[0] = ToByte(c.r);
    out[1] = ToByte(c.g);
    out[2] = ToByte(c.b);
    out[3] = ToByte(c.a);
}

// Returns a shader that the caller must delete, or 0 with the compiler's message in log, cut to
// the size of the buffer. The log is left untouched on success.
GLuint Compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Sprite materials are drawn with the Particles program; other names pass through unchanged.
// DrawDynamic and SupportsShader must share this mapping, or a shader would be checked under one
// name and drawn under another.
std::string ProgramNameFor(std::string_view shader) {
    if (shader == "Sprite") return "Particles";
    return std::string(shader);
}

} // namespace

// Needs a current GL context. On failure it leaves _error set and _ok false, which the drawing
// calls test before they touch GL.
GlDevice::GlDevice() {
    _es = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _description = std::string(ver ? ver : "?") + " on " + (renderer ? renderer : "?");
    // epoxy reports a version as major times ten plus minor, so GL 3.3 is 33 and GLES 3.0 is 30.
    if ((_es && version < 30) || (!_es && version < 33)) {
        _error = "OpenGL " + _description + " is too old (needs GL 3.3 or GLES 3.0)";
        return;
    }
    // A core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes. The full-screen triangles use this empty one.
    glGenVertexArrays(1, &_emptyVao);
    glGenVertexArrays(1, &_dynVao);
    glGenBuffers(1, &_dynVbo);
    glGenBuffers(1, &_dynEbo);
    glBindVertexArray(_dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, _dynVbo);
    // Slots agree with the mesh layout: 0 is position, 2 is texture coordinates and 3 is colour.
    // Slot 1, the normal, stays disabled here.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PackedDynamic),
                          (void*)offsetof(PackedDynamic, position));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(PackedDynamic),
                          (void*)offsetof(PackedDynamic, uv));
    glEnableVertexAttribArray(3);
    // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PackedDynamic),
                          (void*)offsetof(PackedDynamic, color));
    // The element buffer binding is stored in the bound vertex array, so this has to happen while
    // _dynVao is still bound. The array buffer is instead captured by each attribute pointer call.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _dynEbo);
    glGenVertexArrays(1, &_vao2D);
    glGenBuffers(1, &_vbo2D);
    glBindVertexArray(_vao2D);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo2D);
    glEnableVertexAttribArray(0);
    // Only x and y are supplied; GL fills in z as 0 and w as 1. Draw2D uses no indices, so this
    // vertex array gets no element buffer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Packed2D), (void*)offsetof(Packed2D, position));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Packed2D), (void*)offsetof(Packed2D, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Packed2D),
                          (void*)offsetof(Packed2D, color));
    glBindVertexArray(0);

    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and a texture without them counts as
    // incomplete. Setting a plain filter makes this single texel usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Front faces are clockwise in this left-handed world.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // What a level draws is built now, so no frame of play waits for a compile. A program costs
    // driver memory for as long as it lives (a software rasteriser keeps about a megabyte of each),
    // so the screen passes and the in-frame outline pass, which levels do not use, are built when
    // a pass first asks for its shader (SupportsShader, as it starts).
    for (const char* n : {"Toon", "OutlinePresent", "Unlit", "Skybox", "Particles", "UI2D"})
        if (!Build(n)) {
            // One failed program ends the setup with _ok still false, so the device refuses to
            // draw rather than running with part of its shaders.
            _error = "shader " + std::string(n) + " failed to build; see the log";
            return;
        }
    _ok = true;
    Log::InfoF("render: {} ({})", _description, _es ? "GLSL ES 3.00" : "GLSL 3.30 core");
}

GlDevice::~GlDevice() {
    for (void* fence : _frameFences)
        glDeleteSync(static_cast<GLsync>(fence));
    // Batch items hold raw pointers to the meshes, so they go first. Clearing _meshes, and later
    // _batchSlots, runs destructors that delete GL objects, so the context must still be current.
    _batch.items.clear();
    _meshes.clear();
    for (auto& [h, t] : _textures)
        glDeleteTextures(1, &t.id);
    for (auto& [n, p] : _programs)
        glDeleteProgram(p->id);
    GLuint textures[] = {_white, _color, _colorB, _depth, _outline};
    glDeleteTextures(5, textures);
    GLuint fbos[] = {_fbo, _fboB, _fboColor};
    glDeleteFramebuffers(3, fbos);
    _batchSlots.clear();
    GLuint vaos[] = {_emptyVao, _dynVao, _vao2D};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {_dynVbo, _dynEbo, _vbo2D};
    glDeleteBuffers(3, bufs);
}

// Compiles, links and reflects one program and stores it in _programs under its full name,
// suffixes included. It does not look for an existing entry; ProgramFor does that before calling.
GlDevice::Program* GlDevice::Build(const std::string& name) {
    // "<shader>+Skinned": that shader's fragment stage behind the skinned vertex stage. Either
    // may end in "+Plain".
    std::string base = name;
    // Suffixes come off from the end, so their order in a name matters: "Toon+Skinned+Plain" loses
    // the plain part first, then the skinned part, leaving "Toon" to look up.
    bool plain = base.ends_with(kPlainSuffix);
    if (plain) base.resize(base.size() - std::string_view(kPlainSuffix).size());
    bool skinned = base.ends_with(kSkinnedSuffix);
    if (skinned) base.resize(base.size() - std::string_view(kSkinnedSuffix).size());
    const ShaderSource* src = FindShaderSource(base);
    // An unknown shader or a missing variant returns null without a log line, because asking for a
    // variant that may not exist is normal. ProgramFor remembers the miss.
    if (!src) return nullptr;
    const char* vertex = skinned ? SkinnedVertexFor(*src) : src->vertex;
    if (!vertex || (plain && !HasPlainVariant(*src))) return nullptr;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, WithVersion(vertex, _es, false, plain), log);
    if (!vs) {
        Log::ErrorF("render: vertex shader {} does not compile: {}", name, log);
        _failed[name] = true;
        return nullptr;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, WithVersion(src->fragment, _es, true, plain), log);
    if (!fs) {
        glDeleteShader(vs);
        Log::ErrorF("render: fragment shader {} does not compile: {}", name, log);
        _failed[name] = true;
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Deleting an attached shader only flags it. GL frees it together with the program, so a
    // failed link needs no extra cleanup for the two stages.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        char buf[4096];
        glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
        Log::ErrorF("render: shader {} does not link: {}", name, buf);
        glDeleteProgram(id);
        _failed[name] = true;
        return nullptr;
    }
    auto p = std::make_unique<Program>();
    p->name = name;
    p->id = id;
    // glUniform1i writes to the program in use, so it must be bound while sampler units are
    // assigned below.
    glUseProgram(id);
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, GLuint(i), sizeof buf, &len, &size, &type, buf);
        Program::Uniform u;
        // GL lists an array uniform under the name of its first element, which is why SubmitMesh
        // asks for "u_Bones[0]" and not "u_Bones".
        u.location = glGetUniformLocation(id, buf);
        u.type = type;
        if (type == GL_SAMPLER_2D || type == GL_UNSIGNED_INT_SAMPLER_2D) {
            // Units are handed out once, in the order GL lists the samplers: 0, 1, 2 and so on.
            // Later code changes which texture sits on a unit, not the unit itself.
            u.unit = p->samplerCount++;
            glUniform1i(u.location, u.unit);
        }
        p->uniforms[buf] = u;
    }
    // One entry per sampler, each white until a property set supplies a texture.
    p->boundTextures.assign(p->samplerCount, _white);
    // The raw glUseProgram calls here bypass UseProgram. Forgetting the cached program makes the
    // next draw bind its own again.
    _current = nullptr;
    glUseProgram(0);
    Program* raw = p.get();
    _programs[name] = std::move(p);
    return raw;
}

// Builds on first request and remembers failures, so a broken shader costs one attempt and one log
// entry instead of a compile in every frame. Programs are held by unique_ptr, so the pointers kept
// in variants survive growth of the map.
GlDevice::Program* GlDevice::ProgramFor(const std::string& shader) {
    auto it = _programs.find(shader);
    if (it != _programs.end()) return it->second.get();
    if (_failed.count(shader)) return nullptr;
    if (Program* p = Build(shader)) return p;
    _failed[shader] = true;
    return nullptr;
}

bool GlDevice::SupportsShader(std::string_view shader) const {
    // A shader is supported when its program builds. Building it here, when a pass starts, keeps
    // the compile out of the frames that draw with it; a screen pass also needs the outline pass
    // that runs before it.
    if (!_ok) return false;
    // Building only fills the program cache, so the query stays const for its callers.
    auto* self = const_cast<GlDevice*>(this);
    std::string name = ProgramNameFor(shader);
    if (!self->ProgramFor(name)) return false;
    return !name.starts_with("Screen/") || self->ProgramFor("Outline");
}

// Code that calls glUseProgram directly must clear _current, or this test would skip a bind that
// is needed.
void GlDevice::UseProgram(Program& p) {
    if (_current != &p) {
        glUseProgram(p.id);
        _current = &p;
    }
}

// Uploads camera and lighting values at most once per program for each camera serial. The program
// must already be in use, and _camera and _lighting must still belong to the draws being made.
// Uniforms the program lacks are skipped.
void GlDevice::ApplyFrameUniforms(Program& p) {
    if (p.frameSerial == _cameraSerial) return;
    p.frameSerial = _cameraSerial;
    if (GLint l = p.Loc("u_ViewProj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, &_viewProj[0][0]);
    if (GLint l = p.Loc("u_InvViewProj"); l >= 0) {
        Matrix4 inv = glm::inverse(_viewProj);
        glUniformMatrix4fv(l, 1, GL_FALSE, &inv[0][0]);
    }
    if (GLint l = p.Loc("u_CameraPos"); l >= 0) glUniform3fv(l, 1, &_camera.position[0]);
    if (GLint l = p.Loc("u_LightDir"); l >= 0) glUniform3fv(l, 1, &_lighting.lightDirection[0]);
    if (GLint l = p.Loc("u_LightColor"); l >= 0) {
        Vector3 c = Vector3(_lighting.lightColor.r, _lighting.lightColor.g, _lighting.lightColor.b) *
                    _lighting.lightIntensity;
        glUniform3fv(l, 1, &c[0]);
    }
    if (GLint l = p.Loc("u_Ambient"); l >= 0)
        glUniform3f(l, _lighting.ambient.r, _lighting.ambient.g, _lighting.ambient.b);
    if (GLint l = p.Loc("u_FogColor"); l >= 0)
        glUniform4f(l, _lighting.fogColor.r, _lighting.fogColor.g, _lighting.fogColor.b, 1);
    if (GLint l = p.Loc("u_FogParams"); l >= 0) {
        // The fourth component carries the fog mode as a number: 0 for no fog, 1 for linear, 2 for
        // exponential and 3 for whatever other mode is set.
        float mode = !_lighting.fog                              ? 0.0f
                     : _lighting.fogMode == FogMode::Linear      ? 1.0f
                     : _lighting.fogMode == FogMode::Exponential ? 2.0f
                                                                 : 3.0f;
        glUniform4f(l, _lighting.fogStart, _lighting.fogEnd, _lighting.fogDensity, mode);
    }
    if (GLint l = p.Loc("u_ZParams"); l >= 0) glUniform2f(l, _camera.nearClip, _camera.farClip);
    if (GLint l = p.Loc("u_RefSize"); l >= 0) glUniform2f(l, _referenceSize.x, _referenceSize.y);
    // Pixels covered by one world unit at distance 1 under a perspective camera. With a 90 degree
    // vertical field of view the matrix entry is 1, so a viewport 1080 high gives 540. The
    // absolute value allows for a projection that flips y.
    if (GLint l = p.Loc("u_OutlineScale"); l >= 0)
        glUniform1f(l, std::abs(_camera.projection[1][1]) * 0.5f * std::max(1.0f, _camera.viewport.height));
    // One pixel per 960 lines of viewport, rounded and at least 1: a height of 1080 gives 1 and
    // 2160 gives 2.
    if (GLint l = p.Loc("u_OutlineRing"); l >= 0)
        glUniform1f(l, std::max(1.0f, std::round(_camera.viewport.height / 960.0f)));
}

// Loads up to three property sets into the program in use. Sets are written in order, so a later
// one overrides an earlier one where both name the same uniform: the material comes first, then
// its blocks. Null sets are skipped, and count must not exceed 3.
void GlDevice::ApplyProperties(Program& p, const PropertySet* const* sets, size_t count) {
    bool same = p.propsSerial == _cameraSerial;
    // Slots past count compare as null, so a call with two sets does not match an earlier call
    // with three.
    for (size_t i = 0; i < 3; ++i)
        same = same && p.props[i] == (i < count ? sets[i] : nullptr);
    if (!same) {
        p.propsSerial = _cameraSerial;
        for (size_t i = 0; i < 3; ++i)
            p.props[i] = i < count ? sets[i] : nullptr;
        // Without this, a sampler that the new sets do not mention would keep the previous
        // material's texture.
        std::fill(p.boundTextures.begin(), p.boundTextures.end(), _white);
        for (size_t s = 0; s < count; ++s) {
            if (!sets[s]) continue;
            for (auto& [name, v] : sets[s]->values()) {
                const Program::Uniform* u = p.Find(name);
                if (!u || u->location < 0) continue;
                switch (u->type) {
                case GL_FLOAT:
                    glUniform1f(u->location, v.value.x);
                    break;
                case GL_FLOAT_VEC2:
                    glUniform2f(u->location, v.value.x, v.value.y);
                    break;
                case GL_FLOAT_VEC3:
                    glUniform3f(u->location, v.value.x, v.value.y, v.value.z);
                    break;
                case GL_FLOAT_VEC4:
                    glUniform4f(u->location, v.value.x, v.value.y, v.value.z, v.value.w);
                    break;
                case GL_SAMPLER_2D: {
                    // TextureFor may upload, which resets propsSerial on the stored programs, this
                    // one included. The price is one more full load at the next draw.
                    TextureHandle h = v.kind == MaterialValue::Kind::Texture ? TextureFor(v.texture) : 0;
                    auto it = _textures.find(h);
                    p.boundTextures[u->unit] = it == _textures.end() ? _white : it->second.id;
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    // Binding waits until the sets are read because an upload in between disturbs the active unit.
    // It also runs when the sets are unchanged, since other programs use the same units.
    for (int unit = 0; unit < p.samplerCount; ++unit)
        BindTexture(unit, p.boundTextures[unit]);
}

// Units beyond the end of _unitTextures are bound each time without being remembered. The active
// unit is left wherever the last real bind put it.
void GlDevice::BindTexture(int unit, unsigned id) {
    if (unit < int(std::size(_unitTextures)) && _unitTextures[unit] == id) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id);
    if (unit < int(std::size(_unitTextures))) _unitTextures[unit] = id;
}

// Must follow a direct glBindTexture or the deletion of a texture. Otherwise BindTexture could
// trust a stale entry and skip a bind; ~0 marks a unit whose texture is unknown.
void GlDevice::ForgetTextureBindings() { std::fill(std::begin(_unitTextures), std::end(_unitTextures), ~0u); }

// Switches writing to the outline attachment on or off. Draw buffers belong to the framebuffer
// that is bound, so _fbo must be the draw target when this is called. A cached value of -1 forces
// the GL call.
void GlDevice::SetOutlineTarget(bool on) {
    if (int(on) == _outlineTarget) return;
    _outlineTarget = on;
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(on ? 2 : 1, both);
}

void GlDevice::SetBlend(BlendMode mode) {
    int m = int(mode);
    if (m == _blend) return;
    _blend = m;
    // The frame's alpha says how much of the opaque picture still shows (1 from the clear and
    // from opaque surfaces, down with every blended layer over it), so outlines composed at the
    // end sit under those layers.
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Destination alpha is multiplied by one minus the layer's alpha: starting at 1, a layer of
    // 0.25 leaves 0.75, and a further layer of 0.5 leaves 0.375. The additive mode below leaves it
    // alone.
    if (mode == BlendMode::Alpha)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
}

void GlDevice::SetDepth(bool test, bool write) {
    if (int(test) != _depthTest) {
        _depthTest = test;
        test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        // Less-or-equal lets the sky pass at the far plane, where its depth equals the cleared
        // value of 1.
        glDepthFunc(GL_LEQUAL);
    }
    if (int(write) != _depthWrite) {
        _depthWrite = write;
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
}

// Mode 0 draws both sides, 1 hides back faces and any other value hides front faces.
void GlDevice::SetCull(int mode) {
    if (mode == _cull) return;
    _cull = mode;
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == 1 ? GL_BACK : GL_FRONT);
}

// Allocates the frame's textures on the first call and again when the size changes; otherwise it
// returns at once. The GL names are kept across a resize and only their storage is replaced.
// Contents are lost, so it belongs at the start of a frame, before the clear.
void GlDevice::EnsureTargets(int w, int h) {
    if (w == _width && h == _height && _fbo) return;
    _width = w;
    _height = h;
    if (!_fbo) {
        glGenFramebuffers(1, &_fbo);
        glGenFramebuffers(1, &_fboB);
        glGenFramebuffers(1, &_fboColor);
        glGenTextures(1, &_color);
        glGenTextures(1, &_colorB);
        glGenTextures(1, &_depth);
        glGenTextures(1, &_outline);
    }
    // The binds below go straight to GL, behind the cache.
    ForgetTextureBindings();
    _scratchWidth = _scratchHeight = 0; // made at the new size when a pass first needs it
    for (GLuint t : {_color, _outline}) {
        glBindTexture(GL_TEXTURE_2D, t);
        if (t == _outline)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, w, h, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Integer textures cannot be filtered linearly. With GL_LINEAR the outline texture would
        // be incomplete and could not be read.
        GLint filter = t == _outline ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, _depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Depth textures are not filterable in GLES.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The frame: colour, and beside it what the outline pass needs of each opaque surface.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, _outline, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::ErrorF("render: frame target {}x{} is incomplete", w, h);
    // A new framebuffer draws to its first attachment only, so the cached state no longer counts
    // and the next SetOutlineTarget must reach GL.
    _outlineTarget = -1;
    // The frame's colour alone: the outline pass draws into it while it reads depth and outlines.
    glBindFramebuffer(GL_FRAMEBUFFER, _fboColor);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

// Allocates the second colour texture only when a screen pass or an outlined read-back needs it,
// so other frames do not pay for it. EnsureTargets must have run first, as it makes the names and
// zeroes the recorded size after a resize. Leaves _fbo bound.
void GlDevice::EnsureScratch() {
    if (_scratchWidth == _width && _scratchHeight == _height) return;
    _scratchWidth = _width;
    _scratchHeight = _height;
    ForgetTextureBindings();
    glBindTexture(GL_TEXTURE_2D, _colorB);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The scratch target has no depth so a pass can sample the frame's depth while drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, _fboB);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorB, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

void GlDevice::BeginFrame(int width, int height) {
    if (!_ok) return;
    // Draws left over from the previous frame must go out before the counters reset and the target
    // may be resized.
    FlushBatch();
    _stats.ResetFrame();
    _meshDrawCalls = 0;
    // Slots are handed out again from the first. The third merged batch of this frame therefore
    // meets the buffers of the third one last frame, and if nothing moved FlushBatch can draw them
    // without an upload.
    _nextBatchSlot = 0;
    ++_stats.frames;
    // About every four seconds at 60 frames a second. The flush above matters here too, since
    // batch items point at meshes that the purge may free.
    if (++_frameCount % 240 == 0) PurgeMeshes();
    _outlinesPending = false;
    EnsureTargets(std::max(1, width), std::max(1, height));
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _width, _height);
    glDisable(GL_SCISSOR_TEST);
    // Clears obey the depth mask and the enabled draw buffers, so both must be switched on before
    // the frame can be wiped.
    SetDepth(true, true);
    SetOutlineTarget(true);
    // Alpha starts at 1, meaning the opaque picture shows in full.
    const float black[4] = {0, 0, 0, 1};
    // The outline attachment holds unsigned integers, so it needs the matching integer clear.
    const GLuint none[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, black);
    glClearBufferuiv(GL_COLOR, 1, none);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Properties may have changed since the last frame, so nothing loaded earlier counts as
    // current.
    ++_cameraSerial;
}

void GlDevice::BeginCamera(const CameraState& camera, const FrameLighting& lighting) {
    if (!_ok) return;
    // Queued meshes read _camera and _lighting when they are submitted, so they must be drawn
    // before either is replaced.
    FlushBatch();
    // Outlines are composed with the depth and near/far of the camera that drew them.
    ResolveOutlinesInFrame();
    _camera = camera;
    _lighting = lighting;
    _viewProj = camera.projection * camera.view;
    ++_cameraSerial;
    int x = int(std::lround(camera.viewport.x)), y = int(std::lround(camera.viewport.y));
    int w = std::max(1, int(std::lround(camera.viewport.width))),
        h = std::max(1, int(std::lround(camera.viewport.height)));
    glViewport(x, y, w, h);
    if (camera.clearColor || camera.clearDepth) {
        // A clear ignores the viewport but obeys the scissor. This confines it to the camera's
        // rectangle and leaves other cameras' pictures alone.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        SetDepth(true, true);
        SetOutlineTarget(true);
        if (camera.clearColor) {
            const float bg[4] = {camera.background.r, camera.background.g, camera.background.b, 1};
            // Outline data goes with the colour. If it stayed, outlines of surfaces that were just
            // wiped would still be composed.
            const GLuint none[4] = {0, 0, 0, 0};
            glClearBufferfv(GL_COLOR, 0, bg);
            glClearBufferuiv(GL_COLOR, 1, none);
        }
        if (camera.clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
}

// Fills the pixels not covered by opaque surfaces: it tests depth without writing it, so it can
// run after them and shade only what is left.
void GlDevice::DrawSky(const Material& sky) {
    if (!_ok) return;
    FlushBatch();
    Program* p = ProgramFor("Skybox");
    if (!p) return;
    UseProgram(*p);
    ApplyFrameUniforms(*p);
    const PropertySet* sets[1] = {&sky};
    ApplyProperties(*p, sets, 1);
    SetBlend(BlendMode::Opaque);
    // At the far plane, behind whatever opaque surface was drawn before it.
    SetDepth(true, false);
    SetCull(0);
    // The sky writes colour only, so outline data already recorded stays in place.
    SetOutlineTarget(false);
    glBindVertexArray(_emptyVao);
    // No vertex buffer is bound, so the vertex shader has to place the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Returns the GPU copy of a mesh, uploading it when the version differs from the one last sent.
// The result belongs to _meshes and must not be deleted by the caller. Changing a mesh's data
// without changing its version leaves the old upload in use.
GlDevice::GpuMesh* GlDevice::MeshFor(const MeshPtr& mesh) {
    if (!mesh) return nullptr;
    auto& slot = _meshes[mesh.get()];
    // Mesh versions are unique across meshes, so a mesh born at a dead one's address never
    // matches its upload, and the common case needs no look at the owner.
    if (slot && slot->version == mesh->version) return slot.get();
    // The same mesh at a new version keeps its GL objects and refills them. A different mesh at a
    // reused address starts with fresh ones.
    if (!slot || slot->owner.lock() != mesh) slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    g.owner = mesh;
    g.version = mesh->version;
    const Mesh& m = *mesh;
    std::vector<MeshVertex> verts(m.positions.size());
    // Colours count only when there is one per vertex. Missing normals become straight up, missing
    // texture coordinates zero and missing colours white, so the vertex layout stays the same for
    // each mesh.
    bool hasN = m.hasNormals(), hasUV = m.hasUVs(), hasC = m.colors.size() == m.positions.size();
    g.white = !hasC;
    for (size_t i = 0; i < verts.size(); ++i) {
        auto& v = verts[i];
        std::memcpy(v.position, &m.positions[i][0], sizeof v.position);
        Vector3 n = hasN ? m.normals[i] : Vector3(0, 1, 0);
        std::memcpy(v.normal, &n[0], sizeof v.normal);
        Vector2 uv = hasUV ? m.uvs[i] : Vector2(0);
        std::memcpy(v.uv, &uv[0], sizeof v.uv);
        PackColor(hasC ? m.colors[i] : Color::White(), v.color);
    }
    std::vector<uint32_t> indices;
    g.ranges.clear();
    uint32_t vcount = uint32_t(m.positions.size());
    for (auto& s : m.submeshes) {
        uint32_t first = uint32_t(indices.size());
        // Only complete triangles are taken: 7 indices give 2 triangles and the last index is
        // ignored.
        for (size_t i = 0; i + 2 < s.size(); i += 3)
            // A bad index would read past the buffer on some drivers: drop the triangle.
            if (s[i] < vcount && s[i + 1] < vcount && s[i + 2] < vcount)
                indices.insert(indices.end(), {s[i], s[i + 1], s[i + 2]});
        // The count is taken after bad triangles are dropped. An empty sub-mesh still gets a
        // range, so sub-mesh numbers keep matching; DrawMesh skips a count of 0.
        g.ranges.push_back({first, uint32_t(indices.size()) - first});
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    _current = nullptr;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, color));
    g.skinned = m.hasBoneWeights();
    if (g.skinned) {
        std::vector<SkinVertex> skin(m.positions.size());
        for (size_t i = 0; i < skin.size(); ++i) {
            const BoneWeight& w = m.boneWeights[i];
            for (int j = 0; j < 4; ++j) {
                // Bones past what a draw carries weigh nothing rather than read out of range.
                bool usable = w.index[j] < SkinnedMeshRenderer::kMaxGpuBones;
                skin[i].index[j] = uint8_t(usable ? w.index[j] : 0);
                skin[i].weight[j] = usable ? w.weight[j] : 0.0f;
            }
        }
        if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(skin.size() * sizeof(SkinVertex)), skin.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(4);
        // GL_FALSE keeps bone indices as plain numbers, so 5 arrives as 5.0 and not as 5/255.
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex),
                              (void*)offsetof(SkinVertex, index));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                              (void*)offsetof(SkinVertex, weight));
    } else {
        // The same vertex array may have held a skinned version of this mesh, whose attributes
        // would otherwise go on reading the old skin buffer.
        glDisableVertexAttribArray(4);
        glDisableVertexAttribArray(5);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    g.cpuVertices.clear();
    g.cpuIndices.clear();
    // Skinned vertices depend on bones and large meshes cost too much to transform each time, so
    // neither keeps a copy. A mesh of exactly 1024 vertices still qualifies. The vectors are moved
    // because the upload above was their last use.
    if (!g.skinned && verts.size() <= kBatchMeshVertices) {
        g.cpuVertices = std::move(verts);
        g.cpuIndices = std::move(indices);
    }
    ++_stats.meshUploads;
    return &g;
}

// Frees the GPU side of meshes and textures whose owners are gone. Batch items hold raw mesh
// pointers, so the batch must be flushed before this runs, as BeginFrame does.
void GlDevice::PurgeMeshes() {
    std::erase_if(_meshes, [](auto& kv) { return !kv.second || kv.second->owner.expired(); });
    std::erase_if(_cpuTextures, [this](auto& kv) {
        if (!kv.second.owner.expired()) return false;
        // This changes _textures but not _cpuTextures, so it can be called while the latter is
        // being filtered. A handle that is not found is ignored.
        DestroyTexture(kv.second.handle);
        return true;
    });
}

// Picks the form of the material's shader that suits this draw. It returns null when the shader
// itself, or the skinned form it needs, cannot be built, and DrawMesh then turns to "Unlit".
GlDevice::Program* GlDevice::MeshProgram(const MeshDraw& d, const GpuMesh& g, bool skinned) {
    Program* base = ProgramFor(d.material->shader());
    if (!base) return nullptr;
    // A shader's variants are looked up by name once, so a steady frame builds no names.
    auto variant = [&](bool plain) -> Program* {
        // Skinned adds 2 and plain adds 1, so the skinned plain form is slot 3.
        int slot = (skinned ? 2 : 0) + (plain ? 1 : 0);
        if (slot == 0) return base;
        if (!base->variantKnown[slot]) {
            base->variantKnown[slot] = true;
            base->variants[slot] = ProgramFor(d.material->shader() + (skinned ? kSkinnedSuffix : "") +
                                              (plain ? kPlainSuffix : ""));
        }
        return base->variants[slot];
    };
    // White vertices under no texture draw the same without colours and texture coordinates.
    bool plain = g.white;
    // One "_MainTex" holding a texture, in the material or in either block, is enough to rule out
    // the plain form.
    const PropertySet* sets[3] = {d.material, d.blocks[0], d.blocks[1]};
    for (const PropertySet* set : sets)
        if (set && plain)
            if (const MaterialValue* v = set->Find("_MainTex"); v && v->texture) plain = false;
    // Not each shader has a plain form. The full one reads the white colours and draws the same
    // picture.
    if (plain)
        if (Program* p = variant(true)) return p;
    return variant(false);
}

// Either queues a mesh for a shared draw or submits it at once. A queued mesh keeps the caller's
// material and blocks by address, so they must stay alive and unchanged until the next FlushBatch.
void GlDevice::DrawMesh(const MeshDraw& d) {
    if (!_ok || !d.mesh || !d.material) return;
    const Material& mat = *d.material;
    GpuMesh* g = MeshFor(*d.mesh);
    if (!g || d.submesh < 0 || size_t(d.submesh) >= g->ranges.size()) return;
    // If the bones are missing or too many, or the mesh has no weights, it is drawn rigidly with
    // d.model.
    bool skinned =
        d.bones && d.boneCount > 0 && d.boneCount <= SkinnedMeshRenderer::kMaxGpuBones && g->skinned;
    const char* suffix = skinned ? kSkinnedSuffix : "";
    Program* p = MeshProgram(d, *g, skinned);
    if (!p) p = ProgramFor(std::string("Unlit") + suffix);
    if (!p) return;
    auto [first, count] = g->ranges[d.submesh];
    if (count == 0) return;
    // Counts meshes asked for, not GL calls; _meshDrawCalls counts those, and merging makes it the
    // smaller number.
    ++_stats.meshDraws;
    _stats.triangles += count / 3;
    const PropertySet* sets[3] = {&mat, d.blocks[0], d.blocks[1]};
    // A mirroring matrix turns the triangles' winding: such draws keep their own call.
    const bool mergeable = !skinned && !g->cpuVertices.empty() && glm::determinant(glm::mat3(d.model)) > 0 &&
                           p->Loc("u_Model") >= 0;
    // Needing u_Model matters because a merged draw passes the identity there, its vertices being
    // in world space already.
    if (mergeable) {
        Batch& b = _batch;
        // With 65000 vertices queued, a mesh of 600 would make 65600 and so starts a new batch.
        bool same = b.program == p && b.vertices + g->cpuVertices.size() <= kBatchVertices;
        for (int i = 0; i < 3 && same; ++i)
            same = b.sets[i] == sets[i];
        if (!same) {
            FlushBatch();
            b.program = p;
            b.material = &mat;
            std::copy(std::begin(sets), std::end(sets), b.sets);
        }
        b.items.push_back({g, d.submesh, d.model});
        b.vertices += g->cpuVertices.size();
        return;
    }
    // Earlier meshes are still waiting and must reach the frame before this one.
    FlushBatch();
    SubmitMesh(*p, sets, mat, d.model, skinned ? &d : nullptr, g->vao, first, count);
}

// The common end of single and merged draws: sets program, uniforms and state, then issues one
// indexed call. The index range is counted in indices, and skin is null for rigid and merged
// meshes.
void GlDevice::SubmitMesh(Program& p, const PropertySet* const* sets, const Material& mat,
                          const Matrix4& model, const MeshDraw* skin, unsigned vao, uint32_t first,
                          uint32_t count) {
    UseProgram(p);
    ApplyFrameUniforms(p);
    ApplyProperties(p, sets, 3);
    if (skin) {
        // Bone matrices go up for each skinned draw, since two draws under one program can have
        // different poses. The caller has already limited boneCount to what the shader array can
        // take.
        if (GLint l = p.Loc("u_Bones[0]"); l >= 0)
            glUniformMatrix4fv(l, skin->boneCount, GL_FALSE, &skin->bones[0][0][0]);
        ++_stats.skinnedDraws;
        _stats.boneMatrixUploads += uint64_t(skin->boneCount);
    }
    if (GLint l = p.Loc("u_Model"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, &model[0][0]);
    if (GLint l = p.Loc("u_NormalMatrix"); l >= 0) {
        glm::mat3 cof = NormalMatrix(model);
        glUniformMatrix3fv(l, 1, GL_FALSE, &cof[0][0]);
    }
    bool opaque = mat.blend == BlendMode::Opaque;
    SetBlend(mat.blend);
    // Blended surfaces are hidden by nearer opaque ones but do not write depth, so they cannot
    // block layers drawn after them.
    SetDepth(true, opaque);
    SetCull(mat.doubleSided ? 0 : 1);
    // Opaque surfaces say what outline they carry (none, for shaders without one); blended ones
    // leave the outlines of what is behind them alone.
    SetOutlineTarget(opaque);
    // Only programs with this uniform can produce outlines. Leaving the flag unset spares the
    // frame the compose pass.
    if (opaque && p.Loc("u_OutlineScale") >= 0) _outlinesPending = true;
    glBindVertexArray(vao);
    // With an element buffer bound, the pointer argument is a byte offset: index 30 starts at byte
    // 120.
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                   (void*)(uintptr_t(first) * sizeof(uint32_t)));
    ++_meshDrawCalls;
}

GlDevice::BatchSlot::~BatchSlot() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ebo) glDeleteBuffers(1, &ebo);
}

// Moves the queued meshes into world space, joins them in one vertex and index buffer, and records
// in slot.key what went in. FlushBatch compares that key later to tell whether the buffers can be
// drawn again as they are.
void GlDevice::FillBatchSlot(BatchSlot& slot) {
    const Batch& b = _batch;
    // DrawMesh adds up the same cpuVertices sizes that the loop below walks, so the output pointer
    // ends exactly at the end of this array.
    _batchVertices.resize(b.vertices);
    _batchIndices.clear();
    slot.key.clear();
    MeshVertex* out = _batchVertices.data();
    uint32_t base = 0;
    for (const BatchItem& it : b.items) {
        slot.key.push_back({it.mesh, it.mesh->version, it.submesh, it.model});
        const glm::mat3 nm = NormalMatrix(it.model);
        const glm::mat3 m3(it.model);
        const Vector3 t(it.model[3]);
        // The mesh's whole vertex list is copied even when one sub-mesh is drawn, so its indices
        // need only a constant offset.
        for (const MeshVertex& v : it.mesh->cpuVertices) {
            Vector3 p = m3 * Vector3(v.position[0], v.position[1], v.position[2]) + t;
            Vector3 n = nm * Vector3(v.normal[0], v.normal[1], v.normal[2]);
            std::memcpy(out->position, &p[0], sizeof out->position);
            std::memcpy(out->normal, &n[0], sizeof out->normal);
            std::memcpy(out->uv, v.uv, sizeof out->uv);
            std::memcpy(out->color, v.color, sizeof out->color);
            ++out;
        }
        // If the first mesh has 24 vertices, base is 24 for the second and its index 5 becomes 29.
        auto [first, count] = it.mesh->ranges[it.submesh];
        const uint32_t* src = it.mesh->cpuIndices.data() + first;
        for (uint32_t i = 0; i < count; ++i)
            _batchIndices.push_back(src[i] + base);
        base += uint32_t(it.mesh->cpuVertices.size());
    }
    if (!slot.vao) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vbo);
        glGenBuffers(1, &slot.ebo);
        glBindVertexArray(slot.vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, color));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.ebo);
    }
    // Binding the vertex array also brings back its element buffer, which is why only the array
    // buffer is bound by hand.
    glBindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
    const size_t vBytes = _batchVertices.size() * sizeof(MeshVertex);
    // Storage at least doubles when it grows: 100 bytes that must hold 120 become 200. A batch
    // that gains a few meshes per frame thus seldom reallocates, and a smaller one reuses the
    // space.
    if (vBytes > slot.vboBytes) {
        slot.vboBytes = std::max(vBytes, slot.vboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(slot.vboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vBytes), _batchVertices.data());
    const size_t iBytes = _batchIndices.size() * sizeof(uint32_t);
    if (iBytes > slot.eboBytes) {
        slot.eboBytes = std::max(iBytes, slot.eboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(slot.eboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(iBytes), _batchIndices.data());
    slot.indexCount = uint32_t(_batchIndices.size());
}

// Submits whatever DrawMesh has queued. Functions that change the target, camera, textures or draw
// order call it first, so an empty batch must cost next to nothing.
void GlDevice::FlushBatch() {
    Batch& b = _batch;
    // Drawing the batch may upload a texture, which flushes: that finds it under way.
    if (b.items.empty() || b.flushing) return;
    b.flushing = true;
    const Material& mat = *b.material;
    // A lone mesh is drawn from its own static buffers with its own matrix, which avoids
    // transforming and uploading a copy.
    if (b.items.size() == 1) {
        const BatchItem& it = b.items.front();
        auto [first, count] = it.mesh->ranges[it.submesh];
        SubmitMesh(*b.program, b.sets, mat, it.model, nullptr, it.mesh->vao, first, count);
    } else {
        if (_nextBatchSlot == _batchSlots.size()) _batchSlots.push_back(std::make_unique<BatchSlot>());
        BatchSlot& slot = *_batchSlots[_nextBatchSlot++];
        bool same = slot.key.size() == b.items.size();
        for (size_t i = 0; i < b.items.size() && same; ++i) {
            const BatchItem& it = b.items[i];
            // The stored mesh pointer is compared but not followed, since that mesh may be gone.
            // The version tells a new mesh at the same address from the old one.
            const BatchKey& k = slot.key[i];
            same = k.mesh == it.mesh && k.version == it.mesh->version && k.submesh == it.submesh &&
                   k.model == it.model;
        }
        if (!same) FillBatchSlot(slot);
        // The vertices already include each mesh's matrix, so the model matrix is the identity.
        SubmitMesh(*b.program, b.sets, mat, Matrix4(1), nullptr, slot.vao, 0, slot.indexCount);
    }
    b.items.clear();
    b.vertices = 0;
    b.program = nullptr;
    b.flushing = false;
}

void GlDevice::ResolveOutlinesInFrame() {
    if (!_ok || !_outlinesPending) return;
    _outlinesPending = false;
    Program* p = ProgramFor("Outline");
    if (!p) return;
    // Draw buffers are kept per framebuffer, and the cache in SetOutlineTarget describes _fbo.
    // That is why it is not called while this one is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, _fboColor);
    UseProgram(*p);
    ApplyFrameUniforms(*p);
    if (auto* u = p->Find("u_OutlineTex")) BindTexture(u->unit, _outline);
    p->propsSerial = ~0ull; // the frame textures are no material's: rebind next time
    // Alpha blending leaves the colour alone where the pass outputs zero alpha.
    SetBlend(BlendMode::Alpha);
    SetDepth(false, false);
    SetCull(0);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    ++_stats.outlinePasses;
}

// Draws geometry that is rebuilt on the CPU, such as trails. Vertices are given in the space the
// shader expects, as no model matrix is applied, and both arrays are uploaded within the call.
void GlDevice::DrawDynamic(const DynamicDraw& d) {
    if (!_ok || !d.material || d.indexCount == 0) return;
    FlushBatch();
    Program* p = ProgramFor(ProgramNameFor(d.material->shader()));
    if (!p || p->Loc("u_Model") >= 0) p = ProgramFor("Particles"); // mesh shaders need mesh vertices
    if (!p) return;
    // Kept between calls so that a steady stream of draws does not allocate each time.
    static thread_local std::vector<PackedDynamic> packed;
    packed.resize(d.vertexCount);
    for (size_t i = 0; i < d.vertexCount; ++i) {
        auto& v = d.vertices[i];
        std::memcpy(packed[i].position, &v.position[0], sizeof packed[i].position);
        std::memcpy(packed[i].uv, &v.uv[0], sizeof packed[i].uv);
        PackColor(v.color, packed[i].color);
    }
    UseProgram(*p);
    ApplyFrameUniforms(*p);
    const PropertySet* sets[2] = {d.material, d.block};
    ApplyProperties(*p, sets, 2);
    glBindVertexArray(_dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, _dynVbo);
    // Giving the buffer new storage for each draw lets the driver keep the old contents for draws
    // still in progress instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(PackedDynamic)), packed.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _dynEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indexCount * sizeof(uint32_t)), d.indices,
                 GL_STREAM_DRAW);
    SetBlend(d.material->blend);
    SetDepth(true, d.material->blend == BlendMode::Opaque);
    // Camera-facing strips can wind either way, so neither side is culled.
    SetCull(0);
    SetOutlineTarget(false);
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT, nullptr);
    ++_stats.dynamicDraws;
    _stats.triangles += d.indexCount / 3;
}

// Sends the queued meshes while this camera's state is still in place.
void GlDevice::EndCamera() { FlushBatch(); }

// Runs a full-screen shader over the frame. A pass cannot read the texture it draws into, so it
// reads _color, writes _colorB and copies the result back, leaving _fbo as the target for later
// draws. Materials whose shader is not under "Screen/" are ignored.
void GlDevice::ApplyScreenPass(const Material& material) {
    if (!_ok) return;
    FlushBatch();
    Program* p = ProgramFor(material.shader());
    if (!p || material.shader().rfind("Screen/", 0) != 0) return;
    ResolveOutlinesInFrame(); // the pass works on the picture with its outlines
    EnsureScratch();
    glBindFramebuffer(GL_FRAMEBUFFER, _fboB);
    glViewport(0, 0, _width, _height);
    UseProgram(*p);
    ApplyFrameUniforms(*p);
    const PropertySet* sets[1] = {&material};
    // The pass reads the frame itself, whatever the material says about "_MainTex".
    p->propsSerial = ~0ull;
    ApplyProperties(*p, sets, 1);
    // These binds come after ApplyProperties, which puts a texture on each of the program's units
    // and would overwrite them.
    if (auto* u = p->Find("_MainTex")) BindTexture(u->unit, _color);
    if (auto* u = p->Find("u_DepthTex")) BindTexture(u->unit, _depth);
    p->propsSerial = ~0ull; // the frame textures are not the material's: rebind next time
    SetBlend(BlendMode::Opaque);
    SetDepth(false, false);
    SetCull(0);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fboB);
    // glDrawBuffers acts on the draw framebuffer, so _fbo has to be bound before SetOutlineTarget
    // is called.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _fbo);
    SetOutlineTarget(false); // a blit writes every draw buffer, and the outline one is integer
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    ++_stats.screenPasses;
}

void GlDevice::Draw2D(const Vertex2D* vertices, size_t count, TextureHandle texture, const Rect* clip) {
    if (!_ok || !vertices || count < 3) return;
    FlushBatch();
    // Leftover vertices that make no full triangle are dropped: 7 become 6.
    count -= count % 3;
    Program* p = ProgramFor("UI2D");
    if (!p) return;
    static thread_local std::vector<Packed2D> packed;
    packed.resize(count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(packed[i].position, &vertices[i].position[0], sizeof packed[i].position);
        std::memcpy(packed[i].uv, &vertices[i].uv[0], sizeof packed[i].uv);
        PackColor(vertices[i].color, packed[i].color);
    }
    glViewport(0, 0, _width, _height);
    UseProgram(*p);
    if (GLint l = p->Loc("u_RefSize"); l >= 0) glUniform2f(l, _referenceSize.x, _referenceSize.y);
    auto it = _textures.find(texture);
    // Unit 0 is the first one Build hands out, so this suits a program with a single sampler. An
    // unknown handle, 0 included, draws with white.
    BindTexture(0, it == _textures.end() ? _white : it->second.id);
    p->propsSerial = ~0ull;
    SetBlend(BlendMode::Alpha);
    SetDepth(false, false);
    SetCull(0);
    SetOutlineTarget(false);
    if (clip) {
        // Clip rectangles come in reference units. At a scale of 0.5, x 10 and width 25 become 5
        // and 13: the origin rounds down and the size up, so edges are not shaved off. Negative
        // sizes become 0 because glScissor rejects them.
        float sx = _width / _referenceSize.x, sy = _height / _referenceSize.y;
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(std::floor(clip->x * sx)), int(std::floor(clip->y * sy)),
                  std::max(0, int(std::ceil(clip->width * sx))),
                  std::max(0, int(std::ceil(clip->height * sy))));
    }
    glBindVertexArray(_vao2D);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo2D);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Packed2D)), packed.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    // The scissor is not tracked by a cache. Left on, it would also cut later clears and blits.
    if (clip) glDisable(GL_SCISSOR_TEST);
    ++_stats.draws2D;
    _stats.triangles += count / 3;
}

// Uploads a texture and returns its handle, or 0 when the size is not positive or the device is
// not usable. Wrapping starts as clamped; TextureFor changes it for textures that repeat.
TextureHandle GlDevice::CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                      bool filter) {
    if (!_ok || width <= 0 || height <= 0) return 0;
    FlushBatch();
    GLuint id = 0;
    glGenTextures(1, &id);
    ForgetTextureBindings();
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. Under GL's default alignment of 4, a one-byte texture 5 wide would
    // be read as 8 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == TextureFormat::R8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // A one-channel texture reads as white with its byte as alpha, so it works as a coverage
        // mask that the vertex colour can tint.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    GLint f = filter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Handles come from a counter and not from GL, which reuses names. An old handle kept after
    // DestroyTexture therefore does not find a newer texture.
    TextureHandle h = _nextTexture++;
    _textures[h] = {id, width, height, format};
    ++_stats.textureUploads;
    for (auto& [n, p] : _programs)
        p->propsSerial = ~0ull; // unit bindings changed under them
    return h;
}

void GlDevice::UpdateTexture(TextureHandle texture, int x, int y, int w, int h, const void* pixels) {
    // Queued meshes may use the old contents, so they are drawn before these change.
    FlushBatch();
    auto it = _textures.find(texture);
    if (it == _textures.end() || !pixels || w <= 0 || h <= 0) return;
    auto& t = it->second;
    // Clip to the texture rather than trust the caller's rectangle.
    if (x < 0 || y < 0 || x + w > t.width || y + h > t.height) {
        // The update is refused as a whole, not trimmed: in a texture 64 wide, x 60 with w 8
        // reaches 68 and nothing is written.
        Log::WarningF("render: texture update {}x{} at ({}, {}) is outside the {}x{} texture; ignored", w, h,
                      x, y, t.width, t.height);
        return;
    }
    ForgetTextureBindings();
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pixels must be w times h, without row padding, at one byte each for R8 and four
    // otherwise.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, t.format == TextureFormat::R8 ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
    ++_stats.textureUploads;
    for (auto& [n, p] : _programs)
        p->propsSerial = ~0ull;
}

void GlDevice::DestroyTexture(TextureHandle texture) {
    FlushBatch();
    auto it = _textures.find(texture);
    if (it == _textures.end()) return;
    glDeleteTextures(1, &it->second.id);
    _textures.erase(it);
    // GL may give the deleted name to the next texture, and a remembered binding would then
    // wrongly look up to date.
    ForgetTextureBindings();
    for (auto& [n, p] : _programs)
        p->propsSerial = ~0ull;
}

// Returns the handle of a texture asset, uploading it when its version has changed. A result of 0
// means the caller should draw white.
TextureHandle GlDevice::TextureFor(const TexturePtr& texture) {
    if (!texture) return 0;
    auto& c = _cpuTextures[texture.get()];
    // The map is keyed by address, which a new texture can reuse after the old one dies. The owner
    // check tells them apart.
    bool sameOwner = c.handle && c.owner.lock() == texture;
    if (sameOwner && c.version == texture->version) return c.handle;
    if (!texture->valid()) {
        // The version is recorded below even though nothing was uploaded, so the warning is not
        // repeated on each draw of the same bad data.
        if (c.version != texture->version)
            Log::WarningF("render: texture \"{}\" has {} bytes for {}x{}; drawn white", texture->name,
                          texture->pixels.size(), texture->width, texture->height);
        c.owner = texture;
        c.version = texture->version;
        if (c.handle) DestroyTexture(c.handle);
        c.handle = 0;
        return 0;
    }
    auto existing = _textures.find(c.handle);
    // When size and format are unchanged the pixels are replaced in place and the handle stays the
    // same.
    if (sameOwner && existing != _textures.end() && existing->second.width == texture->width &&
        existing->second.height == texture->height && existing->second.format == texture->format) {
        UpdateTexture(c.handle, 0, 0, texture->width, texture->height, texture->pixels.data());
    } else {
        if (c.handle) DestroyTexture(c.handle);
        c.handle = CreateTexture(texture->width, texture->height, texture->format, texture->pixels.data(),
                                 texture->filter);
    }
    // Wrapping is set after the upload because CreateTexture clamps, and on updates too, since
    // repeat may have changed with the version.
    if (auto it = _textures.find(c.handle); it != _textures.end()) {
        ForgetTextureBindings();
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    c.owner = texture;
    c.version = texture->version;
    return c.handle;
}

// Copies the frame to memory as an image with its top row first, or returns an empty image before
// the first frame. It waits for the GPU to finish the pending draws.
Image GlDevice::ReadPixels() {
    Image img;
    if (!_ok || !_fbo) return img;
    FlushBatch();
    img.width = _width;
    img.height = _height;
    std::vector<uint8_t> raw(size_t(_width) * _height * 4);
    if (_outlinesPending) EnsureScratch();
    // Outlines are composed into the scratch target, so the frame stays as it was and a later
    // Present still adds them itself.
    bool composed = ComposeOutlines(_fboB, 0, 0, _width, _height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, composed ? _fboB : _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    img.rgba.resize(raw.size());
    size_t row = size_t(_width) * 4;
    // GL returns the bottom row first. In an image 3 high, row 0 comes from raw row 2.
    for (int y = 0; y < _height; ++y)
        std::memcpy(&img.rgba[y * row], &raw[(_height - 1 - y) * row], row);
    // The frame's alpha records how much of the opaque picture still shows and is not the image's
    // opacity, so it is replaced.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

// Shows the frame in the given rectangle of the window and paints the rest black. Afterwards _fbo
// is bound again, as later draws expect.
void GlDevice::Present(int drawableW, int drawableH, const Rect& target) {
    if (!_ok || !_fbo) return;
    FlushBatch();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    // A scissor would cut both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableW, drawableH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The edges are rounded, not the size, so rectangles that share an edge meet without a gap: x
    // 0.4 with width 10.2 covers pixels 0 to 11.
    int x0 = int(std::lround(target.x)), y0 = int(std::lround(target.y));
    int x1 = int(std::lround(target.x + target.width)), y1 = int(std::lround(target.y + target.height));
    if (!ComposeOutlines(0, x0, y0, x1 - x0, y1 - y0)) {
        // At equal size each pixel maps to one pixel and nearest copies it exactly; otherwise
        // linear filtering smooths the scaling.
        bool same = x1 - x0 == _width && y1 - y0 == _height;
        glBlitFramebuffer(0, 0, _width, _height, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

// Draws the frame and its outlines together into the target's rectangle. A false result means
// nothing was drawn and the caller should use the plain frame. The pending flag is left set, so
// one frame can be both read back and presented.
bool GlDevice::ComposeOutlines(unsigned target, int x, int y, int w, int h) {
    if (!_outlinesPending || w <= 0 || h <= 0) return false;
    Program* p = ProgramFor("OutlinePresent");
    if (!p) return false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glViewport(x, y, w, h);
    UseProgram(*p);
    ApplyFrameUniforms(*p);
    if (GLint l = p->Loc("u_Target"); l >= 0) glUniform4f(l, float(x), float(y), float(w), float(h));
    if (auto* u = p->Find("u_FrameTex")) BindTexture(u->unit, _color);
    if (auto* u = p->Find("u_OutlineTex")) BindTexture(u->unit, _outline);
    p->propsSerial = ~0ull;
    SetBlend(BlendMode::Opaque);
    SetDepth(false, false);
    SetCull(0);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.outlinePasses;
    return true;
}

void GlDevice::Finish() {
    FlushBatch();
    if (_ok) glFinish();
}

// Call once the frame's commands are issued. It puts a fence behind them and then waits for older
// fences, so the CPU stays at most about one frame ahead of the GPU.
void GlDevice::FrameSubmitted() {
    if (!_ok) return;
    _frameFences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush(); // the GPU starts on this frame while the main thread waits for the one before
    // The newest fence stays in the list, so this waits for the frame before and not for the one
    // just submitted.
    while (_frameFences.size() > 1) {
        auto fence = static_cast<GLsync>(_frameFences.front());
        // A second at most: a lost or stalled GPU slows the game down but does not freeze it.
        glClientWaitSync(fence, 0, 1000000000ull);
        glDeleteSync(fence);
        _frameFences.erase(_frameFences.begin());
    }
}

// Polls the fences without waiting. The status starts as signalled, so a query that fails counts
// as a finished frame.
int GlDevice::framesInFlight() const {
    int pending = 0;
    for (void* fence : _frameFences) {
        GLint status = GL_SIGNALED;
        glGetSynciv(static_cast<GLsync>(fence), GL_SYNC_STATUS, 1, nullptr, &status);
        pending += status != GL_SIGNALED;
    }
    return pending;
}

} // namespace Engine::Gl
