#pragma once
// The OpenGL device: GL 3.3 core or GLES 3.0, on whatever context is current when it is built
// (the window's, or an offscreen one in tests). The frame is drawn into its own colour and depth
// targets at the frame size; Present scales that picture into the window's letterbox, and
// ReadPixels reads it back without the bars. Meshes and textures are uploaded on first use and
// again when their version changes; GPU copies of meshes nobody holds any more are dropped.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GraphicsDevice.h"

namespace Engine::Gl {

class GlDevice final : public GraphicsDevice {
public:
    GlDevice();
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;

    // False when the context could not compile the core shaders; `error` says why.
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }
    bool isES() const { return _es; }
    const std::string& description() const { return _description; }

    const char* name() const override { return "gl"; }
    void BeginFrame(int width, int height) override;
    int frameWidth() const override { return _width; }
    int frameHeight() const override { return _height; }
    void BeginCamera(const CameraState& camera, const FrameLighting& lighting) override;
    void DrawSky(const Material& sky) override;
    void DrawMesh(const MeshDraw& draw) override;
    void DrawDynamic(const DynamicDraw& draw) override;
    void EndCamera() override;
    bool SupportsShader(std::string_view shader) const override;
    void ApplyScreenPass(const Material& material) override;
    using GraphicsDevice::Draw2D;
    void Draw2D(const Vertex2D* vertices, size_t count, TextureHandle texture, const Rect* clip) override;
    TextureHandle CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                bool filter) override;
    void UpdateTexture(TextureHandle texture, int x, int y, int w, int h, const void* pixels) override;
    void DestroyTexture(TextureHandle texture) override;
    TextureHandle TextureFor(const TexturePtr& texture) override;
    Image ReadPixels() override;

    // Copies the frame into the default framebuffer: `target` (pixels, origin bottom-left) of a
    // drawable of drawableW x drawableH, the rest cleared black.
    void Present(int drawableW, int drawableH, const Rect& target);
    // Waits for the GPU (benchmarks).
    void Finish();
    // After the frame is handed to the window: waits until the GPU has finished the frame before
    // it. The GPU draws one frame while the next is prepared and no more are queued, as a phone's
    // display queue would hold the game anyway; a software rasteriser would otherwise queue every
    // frame the main thread gets ahead by, each holding megabytes of binned triangles.
    void FrameSubmitted();
    // Frames handed over whose drawing the GPU has not finished (tests).
    int framesInFlight() const;
    // Draw calls this frame's mesh draws took: small meshes under the same program and
    // properties share one (stats().meshDraws counts the draws asked for).
    uint64_t meshDrawCalls() const { return _meshDrawCalls; }

    struct Program;
    struct GpuMesh;
    struct MeshVertex;

private:
    Program* ProgramFor(const std::string& shader);
    Program* Build(const std::string& name);
    void UseProgram(Program& p);
    void ApplyFrameUniforms(Program& p);
    void ApplyProperties(Program& p, const PropertySet* const* sets, size_t count);
    GpuMesh* MeshFor(const MeshPtr& mesh);
    // The program of a mesh draw: the material's shader, skinned or not, in its plain variant
    // where that draws the same picture.
    Program* MeshProgram(const MeshDraw& d, const GpuMesh& g, bool skinned);
    void EnsureTargets(int w, int h);
    // The scratch colour target of screen passes and read-backs, made on first need: a frame that
    // has neither does not hold it.
    void EnsureScratch();
    void SetBlend(BlendMode mode);
    void SetDepth(bool test, bool write);
    void SetCull(int mode);         // 0 none, 1 back, 2 front
    void SetOutlineTarget(bool on); // opaque draws also write the outline attachment
    // Outlines of the opaque surfaces drawn so far: into the frame itself (before a screen pass
    // or another camera), or composed with the frame into `target` (0: the window) at x, y, w, h.
    void ResolveOutlinesInFrame();
    bool ComposeOutlines(unsigned target, int x, int y, int w, int h);
    void BindTexture(int unit, unsigned id);
    void ForgetTextureBindings();
    void PurgeMeshes();
    // One mesh draw call with its program, properties and state; `skin` for skinned draws.
    void SubmitMesh(Program& p, const PropertySet* const* sets, const Material& mat, const Matrix4& model,
                    const MeshDraw* skin, unsigned vao, uint32_t first, uint32_t count);
    // Draws the mesh draws held back to share one call (see DrawMesh). Every other drawing call
    // and state change flushes first, so the picture keeps the order it was asked for.
    void FlushBatch();
    struct BatchSlot;
    void FillBatchSlot(BatchSlot& slot);

    bool _ok = false;
    bool _es = false;
    std::string _error;
    std::string _description;
    int _width = 0, _height = 0;
    unsigned _fbo = 0, _color = 0, _depth = 0; // the frame
    unsigned _fboB = 0, _colorB = 0;           // scratch for screen passes
    int _scratchWidth = 0, _scratchHeight = 0; // of _colorB's storage (0: none yet)
    unsigned _outline = 0;                     // outline colour, opacity and width per pixel
    unsigned _fboColor = 0;                    // the frame's colour alone, for the outline pass
    unsigned _emptyVao = 0;
    unsigned _dynVao = 0, _dynVbo = 0, _dynEbo = 0;
    unsigned _vao2D = 0, _vbo2D = 0;
    unsigned _white = 0;
    std::unordered_map<std::string, std::unique_ptr<Program>> _programs;
    std::unordered_map<std::string, bool> _failed;
    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> _meshes;
    struct TexEntry {
        unsigned id = 0;
        int width = 0, height = 0;
        TextureFormat format = TextureFormat::RGBA8;
    };
    std::unordered_map<TextureHandle, TexEntry> _textures;
    struct CpuTex {
        std::weak_ptr<Texture> owner;
        uint64_t version = 0;
        TextureHandle handle = 0;
    };
    std::unordered_map<const Texture*, CpuTex> _cpuTextures;
    TextureHandle _nextTexture = 1;

    CameraState _camera;
    FrameLighting _lighting;
    Matrix4 _viewProj{1};
    uint64_t _cameraSerial = 0;
    Program* _current = nullptr;
    const void* _lastProps[3] = {nullptr, nullptr, nullptr};
    int _blend = -1, _cull = -1, _depthTest = -1, _depthWrite = -1, _outlineTarget = -1;
    bool _outlinesPending = false;
    unsigned _unitTextures[16] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                                  ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    uint64_t _frameCount = 0;
    std::vector<void*> _frameFences; // GLsync of each frame handed over and not seen finished
    uint64_t _meshDrawCalls = 0;

    // Consecutive draws of small meshes under the same program and properties: drawn as one
    // call, their vertices moved to world space on the CPU. On a software rasteriser each call
    // costs more than moving a few hundred vertices.
    struct BatchItem {
        const GpuMesh* mesh = nullptr;
        int submesh = 0;
        Matrix4 model{1};
    };
    struct Batch {
        Program* program = nullptr;
        const Material* material = nullptr;
        const PropertySet* sets[3] = {nullptr, nullptr, nullptr};
        std::vector<BatchItem> items;
        size_t vertices = 0;
        bool flushing = false;
    } _batch;
    // The shared calls of a frame, in order, keep their world-space vertices: a call of the same
    // draws as in the frame before (meshes, versions and matrices) is drawn again as it is.
    struct BatchKey {
        const GpuMesh* mesh = nullptr;
        uint64_t version = 0;
        int submesh = 0;
        Matrix4 model{1};
    };
    struct BatchSlot {
        unsigned vao = 0, vbo = 0, ebo = 0;
        size_t vboBytes = 0, eboBytes = 0;
        uint32_t indexCount = 0;
        std::vector<BatchKey> key;
        ~BatchSlot();
    };
    std::vector<std::unique_ptr<BatchSlot>> _batchSlots;
    size_t _nextBatchSlot = 0;
    std::vector<MeshVertex> _batchVertices;
    std::vector<uint32_t> _batchIndices;
};

} // namespace Engine::Gl
