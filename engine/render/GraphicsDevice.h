#pragma once
// What the renderer needs of a GPU. The render system walks cameras and renderers and hands the
// device plain draw records; the GL device (engine/render/gl) turns them into GL calls and the
// null device (NullDevice.h) only counts them, so headless runs and most tests need no GPU.
//
// One frame, all on the main thread:
//   BeginFrame(w, h)             the frame's colour and depth targets, w x h pixels (the letterboxed
//                                 game area, which is also Screen::width/height)
//   per camera: BeginCamera, DrawSky?, DrawMesh*, DrawDynamic*, EndCamera
//   ApplyScreenPass*              full-screen colour passes over what the cameras drew
//   Draw2D*                       interface triangles on top (see below)
//   ReadPixels?                   the composed frame, e.g. for a screenshot
//   Present(drawable, letterbox)  (windowed only) copies the frame into the window
//
// 2D pass for the interface. Draw2D takes a list of triangles (three Vertex2D each) in reference
// pixels: 0..referenceSize() with the origin at the bottom-left, y up, the same orientation as
// Screen. Each vertex has a texture coordinate (0..1, v up: row 0 of the texture is v = 0) and a
// colour multiplied with the texel. The texture is a handle from CreateTexture; 0 means plain
// white, so untextured shapes pass 0. R8 textures sample as (1, 1, 1, byte): a glyph atlas tinted
// by the vertex colour. Blending is straight alpha, no depth test, drawn in call order, so one
// call per texture change keeps batches whole. `clip`, when given, is a scissor rectangle in
// reference pixels. The device keeps no 2D state between calls.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

namespace Engine {

using TextureHandle = uint32_t; // 0: none (samples white)

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// RGBA8 pixels, rows from the top of the picture down (as PNG files store them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner.
    Color At(int x, int y) const;
    // (x, y) from the bottom-left corner, as Screen and the pointer count.
    Color AtScreen(int x, int y) const { return At(x, height - 1 - y); }
};

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct FrameLighting {
    Vector3 lightDirection{0, -1, 0}; // the way the light travels, unit length
    Color lightColor = Color::White();
    float lightIntensity = 1;
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 10;
    float fogEnd = 60;
    float fogDensity = 0.02f;
    float time = 0;
};

struct CameraState {
    Matrix4 view{1};
    Matrix4 projection{1};
    Vector3 position{0};
    Rect viewport;          // pixels of the frame, origin bottom-left
    bool clearColor = true; // clear to `background` (a sky drawn after covers it anyway)
    bool clearDepth = true;
    Color background = Color::Black();
    float nearClip = 0.3f;
    float farClip = 1000;
};

struct MeshDraw {
    const MeshPtr* mesh = nullptr; // the renderer's handle, so the device can tell a reused address
    int submesh = 0;
    Matrix4 model{1};
    const Material* material = nullptr;
    // Applied over the material in order: the renderer-wide block, then the slot's block.
    const PropertyBlock* blocks[2] = {nullptr, nullptr};
    bool outline = false; // the inverted-hull pass of a toon material
    // Skinned draws: one mesh-to-world matrix per bone (its bind pose applied), indexed by the
    // mesh's bone weights; `model` is then not used. The matrices live until the frame is drawn.
    const Matrix4* bones = nullptr;
    int boneCount = 0;
};

// Camera-facing quads, ribbons and sprites built on the CPU each frame, in world space.
struct DynamicVertex {
    Vector3 position{0};
    Vector2 uv{0};
    Color color = Color::White();
};

struct DynamicDraw {
    const DynamicVertex* vertices = nullptr;
    size_t vertexCount = 0;
    const uint32_t* indices = nullptr;
    size_t indexCount = 0;
    const Material* material = nullptr;
    const PropertyBlock* block = nullptr;
};

struct Vertex2D {
    Vector2 position{0}; // reference pixels, origin bottom-left
    Vector2 uv{0};
    Color color = Color::White();
};

struct DeviceStats {
    uint64_t frames = 0;
    uint64_t meshDraws = 0;
    uint64_t dynamicDraws = 0;
    uint64_t draws2D = 0;
    uint64_t screenPasses = 0;
    uint64_t triangles = 0;
    uint64_t meshUploads = 0;
    uint64_t textureUploads = 0;
    uint64_t skinnedDraws = 0;
    uint64_t boneMatrixUploads = 0; // bone matrices sent for skinned draws
    void ResetFrame() {
        meshDraws = dynamicDraws = draws2D = screenPasses = triangles = skinnedDraws = boneMatrixUploads = 0;
    }
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual const char* name() const = 0;
    virtual bool isNull() const { return false; }

    virtual void BeginFrame(int width, int height) = 0;
    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;

    virtual void BeginCamera(const CameraState& camera, const FrameLighting& lighting) = 0;
    virtual void DrawSky(const Material& sky) = 0;
    virtual void DrawMesh(const MeshDraw& draw) = 0;
    virtual void DrawDynamic(const DynamicDraw& draw) = 0;
    virtual void EndCamera() = 0;

    // Whether ApplyScreenPass can run a material of that shader.
    virtual bool SupportsShader(std::string_view shader) const = 0;
    // Draws the frame so far through `material` ("Screen/..." shaders) back into the frame.
    virtual void ApplyScreenPass(const Material& material) = 0;

    virtual void Draw2D(const Vertex2D* vertices, size_t count, TextureHandle texture,
                        const Rect* clip = nullptr) = 0;
    void Draw2D(const std::vector<Vertex2D>& v, TextureHandle t, const Rect* clip = nullptr) {
        Draw2D(v.data(), v.size(), t, clip);
    }
    // Interface drawing space: 1080 x 1920 unless changed.
    Vector2 referenceSize() const { return _referenceSize; }
    void SetReferenceSize(Vector2 size) { _referenceSize = size; }

    // `pixels` may be null (contents undefined until updated); rows bottom to top.
    virtual TextureHandle CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                        bool filter = true) = 0;
    // Replaces a sub-rectangle; `pixels` holds w * h texels of the texture's format, tightly packed.
    virtual void UpdateTexture(TextureHandle texture, int x, int y, int w, int h, const void* pixels) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // The handle of a CPU texture, uploaded (again) when new or changed. Null gives 0.
    virtual TextureHandle TextureFor(const TexturePtr& texture) = 0;

    virtual Image ReadPixels() = 0;

    const DeviceStats& stats() const { return _stats; }

protected:
    DeviceStats _stats;
    Vector2 _referenceSize{1080, 1920};
};

} // namespace Engine
