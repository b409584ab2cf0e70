/*
 * Stands in for a GPU by turning each call into counter updates. BeginFrame clears the per-frame
 * counts and fixes the size that ReadPixels later uses, so it comes before the frame's draws.
 * Texture handles are plain increasing numbers with no pixels behind them.
 */
#include "engine/render/NullDevice.h"

#include <algorithm>

namespace Engine {

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes per pixel, row after row: in an image 10 wide, pixel (3, 2) starts at byte 92.
    // Widening y first keeps the product out of int range limits.
    size_t i = (size_t(y) * width + x) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

void NullDevice::BeginFrame(int width, int height) {
    // A zero or negative size becomes 1, so ReadPixels has at least one pixel.
    _width = std::max(1, width);
    _height = std::max(1, height);
    _stats.ResetFrame();
    ++_stats.frames;
}

void NullDevice::DrawMesh(const MeshDraw& draw) {
    ++_stats.meshDraws;
    if (draw.bones && draw.boneCount > 0) {
        ++_stats.skinnedDraws;
        _stats.boneMatrixUploads += uint64_t(draw.boneCount);
    }
    // The draw is already counted above; triangles are added only when the mesh exists and the
    // sub-mesh index is in range.
    if (draw.mesh && *draw.mesh && draw.submesh >= 0 && size_t(draw.submesh) < (*draw.mesh)->submeshes.size())
        _stats.triangles += (*draw.mesh)->submeshes[draw.submesh].size() / 3;
}

void NullDevice::DrawDynamic(const DynamicDraw& draw) {
    ++_stats.dynamicDraws;
    _stats.triangles += draw.indexCount / 3;
}

bool NullDevice::SupportsShader(std::string_view shader) const { return FindShader(shader) != nullptr; }

void NullDevice::Draw2D(const Vertex2D*, size_t count, TextureHandle, const Rect*) {
    ++_stats.draws2D;
    _stats.triangles += count / 3;
}

TextureHandle NullDevice::CreateTexture(int, int, TextureFormat, const void*, bool) {
    TextureHandle h = _next++;
    _textures[h] = 1;
    ++_stats.textureUploads;
    return h;
}

void NullDevice::UpdateTexture(TextureHandle t, int, int, int, int, const void* pixels) {
    // Counts as an upload only with pixels given and a handle that is still live.
    if (pixels && _textures.count(t)) ++_stats.textureUploads;
}

TextureHandle NullDevice::TextureFor(const TexturePtr& texture) {
    if (!texture) return 0;
    auto it = _cpuTextures.find(texture.get());
    // A texture seen before returns its first handle, so repeated use adds no upload to the
    // counts.
    if (it != _cpuTextures.end()) return it->second;
    TextureHandle h =
        CreateTexture(texture->width, texture->height, texture->format, nullptr, texture->filter);
    _cpuTextures[texture.get()] = h;
    return h;
}

Image NullDevice::ReadPixels() {
    Image img;
    img.width = _width;
    img.height = _height;
    img.rgba.assign(size_t(_width) * _height * 4, 0);
    // Alpha is every fourth byte from index 3, which makes the black frame opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

} // namespace Engine
