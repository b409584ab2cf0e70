/*
 * Draws a DrawList on the CPU and saves the result as a PNG. Rasterize takes the image size from
 * the list, fills a float buffer with the clear colour, blends the triangles over it in list order
 * and converts to bytes only at the end, so rounding errors do not build up between layers. Row 0
 * is the bottom of the screen until WritePng flips the image.
 */
#include "engine/ui/SoftwareRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine::UI {
namespace {

// Coordinates outside the texture repeat its edge texels, which lets Sample ask for neighbours
// beyond the border.
float Texel(const Texture& t, int x, int y, int ch) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return t.Pixels()[(static_cast<size_t>(y) * t.width + x) * t.bytesPerTexel() + ch] / 255.0f;
}

Color Sample(const Texture* t, Vector2 uv) {
    if (!t) return Color::White();
    // Texel centres lie at halves, hence the -0.5: in a texture 4 wide, u = 0.5 gives 1.5, an even
    // mix of texels 1 and 2. At u = 0 it gives -0.5, where floor yields -1 and a weight of 0.5; a
    // plain cast would yield 0 and a negative weight.
    float fx = uv.x * t->width - 0.5f, fy = uv.y * t->height - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - x0, ay = fy - y0;
    auto bil = [&](int ch) {
        return (Texel(*t, x0, y0, ch) * (1 - ax) + Texel(*t, x0 + 1, y0, ch) * ax) * (1 - ay) +
               (Texel(*t, x0, y0 + 1, ch) * (1 - ax) + Texel(*t, x0 + 1, y0 + 1, ch) * ax) * ay;
    };
    // The single channel becomes the alpha of white, so the colour comes from the vertices alone.
    if (t->format == TextureFormat::Alpha8) return {1, 1, 1, bil(0)};
    return {bil(0), bil(1), bil(2), bil(3)};
}

} // namespace

// Does not check its arguments: x and y must lie inside the image.
Color RgbaImage::At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

void Rasterize(const DrawList& list, RgbaImage& img, Color clear) {
    img.width = std::max(1, list.screenWidth);
    img.height = std::max(1, list.screenHeight);
    // Three channels are enough because the result is written opaque; the alpha of `clear` is not
    // used.
    std::vector<float> buf(static_cast<size_t>(img.width) * img.height * 3);
    for (size_t i = 0; i < buf.size(); i += 3) {
        buf[i] = clear.r;
        buf[i + 1] = clear.g;
        buf[i + 2] = clear.b;
    }
    for (const DrawCommand& cmd : list.commands) {
        const Texture* tex = cmd.texture.get();
        // Leftover indices that do not make a whole triangle are skipped: a count of 7 draws two
        // triangles.
        for (uint32_t k = cmd.firstIndex; k + 2 < cmd.firstIndex + cmd.indexCount; k += 3) {
            const Vertex* v[3] = {&list.vertices[list.indices[k]], &list.vertices[list.indices[k + 1]],
                                  &list.vertices[list.indices[k + 2]]};
            Vector2 a = v[0]->position, b = v[1]->position, c = v[2]->position;
            // Twice the signed area: (0,0), (4,0), (0,4) gives 16. Near-zero triangles are dropped
            // because the weights below divide by it.
            float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(area) < 1e-8f) continue;
            if (area < 0) {
                // Counter-clockwise from here on, so one fill rule serves every triangle.
                std::swap(v[1], v[2]);
                // The positions must follow the vertices, or the weights would go to the wrong
                // corners.
                std::swap(b, c);
                area = -area;
            }
            // The box is cut to the image, so a triangle wholly off screen leaves an empty range
            // and draws nothing.
            int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
            int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
            int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
            int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
            // Top-left rule: a pixel centre exactly on an edge belongs to one triangle only.
            auto owns = [](Vector2 p, Vector2 q) { return (q.y > p.y) || (q.y == p.y && q.x < p.x); };
            // Neighbouring triangles, both counter-clockwise, walk a shared edge in opposite
            // directions, so just one of them owns it. Without this a translucent quad would blend
            // pixels on its diagonal twice.
            const bool own0 = owns(b, c), own1 = owns(c, a), own2 = owns(a, b);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    Vector2 p{x + 0.5f, y + 0.5f};
                    // Each value is twice the area between the pixel and the edge opposite one
                    // corner, so the three add up to `area`. In the triangle above, the pixel
                    // centre (0.5, 0.5) gives 12, 2 and 2, hence weights 0.75, 0.125 and 0.125.
                    float e0 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
                    float e1 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
                    float e2 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                    if (e0 < 0 || e1 < 0 || e2 < 0) continue;
                    if ((e0 == 0 && !own0) || (e1 == 0 && !own1) || (e2 == 0 && !own2)) continue;
                    float w0 = e0 / area, w1 = e1 / area, w2 = e2 / area;
                    Vector2 uv = v[0]->uv * w0 + v[1]->uv * w1 + v[2]->uv * w2;
                    auto ch = [&](int i) {
                        // Relies on r, g, b and a being consecutive bytes of Vertex, so that index
                        // 3 reads alpha.
                        const uint8_t* c0 = &v[0]->r;
                        const uint8_t* c1 = &v[1]->r;
                        const uint8_t* c2 = &v[2]->r;
                        return (c0[i] * w0 + c1[i] * w1 + c2[i] * w2) / 255.0f;
                    };
                    Color t = Sample(tex, uv);
                    float sa = ch(3) * t.a;
                    float* d = &buf[(static_cast<size_t>(y) * img.width + x) * 3];
                    // Colours are not premultiplied, so the source is scaled by sa here: 0.4 at sa
                    // = 0.25 over 0.8 gives 0.7.
                    d[0] = d[0] * (1 - sa) + ch(0) * t.r * sa;
                    d[1] = d[1] * (1 - sa) + ch(1) * t.g * sa;
                    d[2] = d[2] * (1 - sa) + ch(2) * t.b * sa;
                }
        }
    }
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0, j = 0; i < buf.size(); i += 3, j += 4) {
        // Clamping comes first because blended values may leave the byte range; adding 0.5 rounds
        // to nearest, so 0.5 becomes 128.
        for (int k = 0; k < 3; ++k)
            img.pixels[j + k] = static_cast<uint8_t>(std::clamp(buf[i + k], 0.0f, 1.0f) * 255.0f + 0.5f);
        img.pixels[j + 3] = 255;
    }
}

bool WritePng(const RgbaImage& image, const std::string& path) {
    int stride = image.width * 4;
    // The screen's bottom row is stored first; PNG wants the top row first.
    const uint8_t* last = image.pixels.data() + static_cast<size_t>(image.height - 1) * stride;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, last, -stride)) {
        Log::ErrorF("UI screenshot \"{}\": cannot write the PNG file", path);
        return false;
    }
    return true;
}

} // namespace Engine::UI
