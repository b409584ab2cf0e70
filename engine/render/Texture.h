#pragma once
// A texture as CPU pixels. Devices upload it on first use and again whenever `version` moves, so
// code that paints into `pixels` calls MarkChanged() and nothing else. Rows run bottom to top,
// as GL samples them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

enum class TextureFormat : uint8_t {
    RGBA8, // four bytes a pixel
    R8,    // one byte a pixel, sampled as white with that byte as alpha (glyph atlases, masks)
};

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    std::vector<uint8_t> pixels;
    bool filter = true; // bilinear; false samples the nearest texel
    bool repeat = false;
    uint64_t version = 1;

    void MarkChanged() { ++version; }
    int bytesPerPixel() const { return format == TextureFormat::RGBA8 ? 4 : 1; }
    bool valid() const {
        return width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * bytesPerPixel();
    }

    static std::shared_ptr<Texture> Create(int width, int height,
                                           TextureFormat format = TextureFormat::RGBA8);
    static std::shared_ptr<Texture> Solid(const Color& c, int size = 1);
    // A white disc with a soft edge on transparent black: the default particle and marker look.
    static std::shared_ptr<Texture> SoftDisc(int size = 64);
    // Two-colour checker board, `cells` squares a side.
    static std::shared_ptr<Texture> Checker(const Color& a, const Color& b, int size = 64, int cells = 8);
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace Engine
