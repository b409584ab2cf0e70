/*
 * Declares a graphics device whose camera and sky calls do nothing, while draws and texture calls
 * leave their mark in the inherited _stats. Callers can run the usual frame sequence against it
 * and then read the counts, the frame size and the number of live textures.
 */
#pragma once
// The device of headless runs: keeps the frame size, hands out texture handles and counts draws,
// touching no GPU. ReadPixels gives a black frame of the right size.
#include <unordered_map>

#include "engine/render/GraphicsDevice.h"

namespace Engine {

class NullDevice final : public GraphicsDevice {
public:
    const char* name() const override { return "null"; }
    bool isNull() const override { return true; }

    void BeginFrame(int width, int height) override;
    int frameWidth() const override { return _width; }
    int frameHeight() const override { return _height; }
    void BeginCamera(const CameraState&, const FrameLighting&) override {}
    void DrawSky(const Material&) override {}
    void DrawMesh(const MeshDraw& draw) override;
    void DrawDynamic(const DynamicDraw& draw) override;
    void EndCamera() override {}
    bool SupportsShader(std::string_view shader) const override;
    void ApplyScreenPass(const Material&) override { ++_stats.screenPasses; }
    using GraphicsDevice::Draw2D;
    void Draw2D(const Vertex2D*, size_t count, TextureHandle, const Rect*) override;
    TextureHandle CreateTexture(int w, int h, TextureFormat, const void*, bool) override;
    void UpdateTexture(TextureHandle t, int, int, int, int, const void*) override;
    void DestroyTexture(TextureHandle t) override { _textures.erase(t); }
    TextureHandle TextureFor(const TexturePtr& texture) override;
    Image ReadPixels() override;

    size_t liveTextures() const { return _textures.size(); }

private:
    int _width = 1;
    int _height = 1;
    // Starts at 1 because TextureFor returns 0 for a null texture; handles only go up and are not
    // reused after DestroyTexture.
    TextureHandle _next = 1;
    // Handles created and not yet destroyed; the mapped value is just a marker, and liveTextures
    // reads the size.
    std::unordered_map<TextureHandle, int> _textures;
    // Handle already given to each CPU texture, looked up by address.
    std::unordered_map<const Texture*, TextureHandle> _cpuTextures;
};

} // namespace Engine
