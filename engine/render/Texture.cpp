/*
 * Makes textures as CPU pixels: Create allocates zeroed storage, and the painters fill an RGBA8
 * one texel by texel through Put. Nothing here touches a device.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// Clamps first, so out-of-range colours cannot wrap; 0.5 becomes 127.5 and rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); }
// Assumes four bytes a pixel and does no bounds check, so it must not be used on an R8 texture.
void Put(Texture& t, int x, int y, const Color& c) {
    size_t i = (size_t(y) * t.width + x) * 4;
    t.pixels[i] = Byte(c.r);
    t.pixels[i + 1] = Byte(c.g);
    t.pixels[i + 2] = Byte(c.b);
    t.pixels[i + 3] = Byte(c.a);
}
} // namespace

TexturePtr Texture::Create(int width, int height, TextureFormat format) {
    auto t = std::make_shared<Texture>();
    // Zero or negative sizes become 1, so the result always has a pixel.
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    t->format = format;
    t->pixels.assign(size_t(t->width) * t->height * t->bytesPerPixel(), 0);
    return t;
}

TexturePtr Texture::Solid(const Color& c, int size) {
    auto t = Create(size, size);
    t->name = "Solid";
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x)
            Put(*t, x, y, c);
    return t;
}

TexturePtr Texture::SoftDisc(int size) {
    auto t = Create(size, size);
    t->name = "SoftDisc";
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from texel centres: 0 in the middle, 1 at the rim.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            // Opaque up to d = 0.6, then fading to 0 at the rim; d = 0.8 gives 0.5, which the
            // smoothstep below leaves at 0.5.
            float a = Math::Clamp01((1.0f - d) * 2.5f);
            Put(*t, x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    return t;
}

TexturePtr Texture::Checker(const Color& a, const Color& b, int size, int cells) {
    auto t = Create(size, size);
    t->name = "Checker";
    t->repeat = true;
    // At least one texel, to avoid dividing by zero below. Size 64 with 8 cells gives 8; size 10
    // with 3 gives 3, leaving a one-texel strip of a fourth cell.
    int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            Put(*t, x, y, ((x / cell + y / cell) & 1) ? b : a);
    return t;
}

} // namespace Engine
