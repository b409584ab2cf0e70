/*
 * Turns shapes and glyphs into textured triangles in a DrawList, and holds the pixels those
 * triangles sample. AddShape, AddGlyph and AppendCached first make sure the last command uses
 * their texture, then append vertices, then indices offset by the vertex count before the call,
 * and raise that command's indexCount. Glyphs and untextured shapes sample the atlas with uv in
 * texels, and their vertex ranges are noted behind _ranges. Finish, or FinishFrom for the tail
 * alone, must run once they are added, to scale those uv by the atlas size.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

// The decoder is private to this file, so it cannot clash with another part's copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop
#include "engine/ui/DrawBuilder.h"

namespace Engine::UI {
namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

// A size below 1 becomes 1, so a 0 by 0 request still has one texel and 1 / width stays finite.
Texture::Texture(int w, int h, TextureFormat f)
    : id(g_nextTextureId++), width(std::max(w, 1)), height(std::max(h, 1)), format(f) {
    pixels.assign(static_cast<size_t>(width) * height * bytesPerTexel(), 0);
}

// Const, yet it may refill the mutable pixels. version stays as it is, since remake brings back
// the same picture. With neither pixels nor remake the result is empty.
const std::vector<uint8_t>& Texture::Pixels() const {
    const size_t needed = static_cast<size_t>(width) * height * bytesPerTexel();
    if (pixels.empty() && remake) {
        if (!remake(pixels) || pixels.size() != needed) {
            // The bytes decoded once already; should they not again, show a hole, never garbage.
            Log::ErrorF("UI texture {}: its pixels could not be made again; drawn transparent", id);
            pixels.assign(needed, 0);
        }
    }
    return pixels;
}

bool Texture::ReleasePixels() const {
    if (!remake || pixels.empty()) return false;
    std::vector<uint8_t>().swap(pixels);
    return true;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // Texture rows run from the bottom up, image files from the top down, so the flip has to be
    // set before stbi_load.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::ErrorF("UI texture \"{}\": cannot read the image ({}); expected a PNG or JPEG file", path,
                    stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return nullptr;
    }
    auto t = std::make_shared<Texture>(w, h, TextureFormat::Rgba8);
    std::memcpy(t->pixels.data(), data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t) {
    if (!t) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(t);
    return s;
}

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

void PackColor(const Color& c, Vertex& v) {
    // Clamping keeps out-of-range colours from wrapping, and adding 0.5 rounds to nearest: 0.5
    // becomes 127.5 + 0.5 = 128.
    auto b = [](float x) { return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
    v.r = b(c.r);
    v.g = b(c.g);
    v.b = b(c.b);
    v.a = b(c.a);
}

namespace {
// std::round without the library call (it showed in the profile of glyph placement); the same
// result for |x| < 2^23, and every float beyond is whole already.
float RoundHalfAway(float x) {
    // The negated test also sends NaN back here, before the integer cast. Below, 2.5 splits into 2
    // and 0.5 and gives 3; -2.5 gives -3.
    if (!(std::fabs(x) < 8388608.0f)) return x;
    float r = static_cast<float>(static_cast<int32_t>(x));
    float f = x - r;
    if (f >= 0.5f) return r + 1;
    if (f <= -0.5f) return r - 1;
    return r;
}
} // namespace

DrawBuilder::DrawBuilder(DrawList& list, std::shared_ptr<const Texture> atlas, Vector2 whiteTexel)
    : _list(list), _atlas(std::move(atlas)), _white(whiteTexel) {}

void DrawBuilder::Use(const std::shared_ptr<const Texture>& t, bool) {
    // Only the last command is compared, because commands are drawn in order: textures A, B, A
    // make three. firstIndex is the present end of the indices, so the caller must append its own
    // after this.
    if (_list.commands.empty() || _list.commands.back().texture != t) {
        DrawCommand cmd;
        cmd.texture = t;
        cmd.firstIndex = static_cast<uint32_t>(_list.indices.size());
        _list.commands.push_back(std::move(cmd));
    }
}

// Joins touching ranges: (0, 4) then (4, 8) becomes (0, 8). Ranges must arrive in ascending order,
// as FinishFrom walks them from the back.
void DrawBuilder::NoteAtlasVertices(size_t first, size_t last) {
    auto& ranges = *_ranges;
    if (!ranges.empty() && ranges.back().second == first)
        ranges.back().second = last;
    else
        ranges.emplace_back(first, last);
}

// Appends a mesh built earlier, whose indices count from 0. The matrix is not applied and no range
// is noted, so positions must be final and uv already normalised, even for the atlas.
void DrawBuilder::AppendCached(const std::shared_ptr<const Texture>& texture, const std::vector<Vertex>& v,
                               const std::vector<uint32_t>& indices) {
    if (indices.empty()) return;
    Use(texture, texture == _atlas);
    size_t first = _list.vertices.size();
    _list.vertices.insert(_list.vertices.end(), v.begin(), v.end());
    size_t firstIndex = _list.indices.size();
    _list.indices.resize(firstIndex + indices.size());
    uint32_t* idx = _list.indices.data() + firstIndex;
    const uint32_t base = static_cast<uint32_t>(first);
    for (uint32_t i : indices)
        *idx++ = base + i;
    _list.commands.back().indexCount += static_cast<uint32_t>(indices.size());
}

void DrawBuilder::AddShape(const ShapeMesh& m, const Rect& r, const Sprite* sprite, const Color& c) {
    if (m.indices.empty()) return;
    bool textured = sprite && sprite->texture;
    if (textured)
        Use(sprite->texture, false);
    else
        Use(_atlas, true);
    size_t first = _list.vertices.size();
    // Sprite uv are normalised already. Without a sprite the span is zero, so the whole shape
    // samples one white texel, given in atlas texels until it is finished.
    Vector2 uvMin = textured ? sprite->uvMin : _white;
    Vector2 uvSpan = textured ? sprite->uvMax - sprite->uvMin : Vector2(0);
    Vector2 invSize{r.width != 0 ? 1.0f / r.width : 0.0f, r.height != 0 ? 1.0f / r.height : 0.0f};
    Vertex v;
    PackColor(c, v);
    const float alpha = static_cast<float>(v.a);
    _list.vertices.resize(first + m.vertices.size());
    Vertex* dst = _list.vertices.data() + first;
    const Affine2 mx = matrix;
    const Vector2 rmin = r.min();
    const Vector2 uvScale = invSize * uvSpan;
    for (const ShapeVertex& sv : m.vertices) {
        // Fields written straight into place: a byte store into a stack copy stalls the loop.
        dst->position = {mx.a * sv.p.x + mx.c * sv.p.y + mx.tx, mx.b * sv.p.x + mx.d * sv.p.y + mx.ty};
        dst->uv = uvMin + (sv.p - rmin) * uvScale;
        dst->r = v.r;
        dst->g = v.g;
        dst->b = v.b;
        // The vertex's alpha scales the colour's: 200 at 0.25 gives 50.5, stored as 50. Values
        // beyond 0 and 1 act as those ends, so the byte cannot overflow.
        dst->a = sv.alpha >= 1.0f   ? static_cast<uint8_t>(alpha)
                 : sv.alpha <= 0.0f ? uint8_t{0}
                                    : static_cast<uint8_t>(alpha * sv.alpha + 0.5f);
        ++dst;
    }
    uint32_t base = static_cast<uint32_t>(first);
    size_t firstIndex = _list.indices.size();
    _list.indices.resize(firstIndex + m.indices.size());
    uint32_t* idx = _list.indices.data() + firstIndex;
    for (uint32_t i : m.indices)
        *idx++ = base + i;
    _list.commands.back().indexCount += static_cast<uint32_t>(m.indices.size());
    if (!textured) NoteAtlasVertices(first, _list.vertices.size());
}

void DrawBuilder::AddGlyph(Vector2 min, Vector2 max, Vector2 uvMinPx, Vector2 uvMaxPx, const Color& c,
                           bool snap) {
    Use(_atlas, true);
    Vector2 p0 = matrix.Apply(min);
    Vector2 p1 = matrix.Apply({max.x, min.y});
    Vector2 p2 = matrix.Apply(max);
    Vector2 p3 = matrix.Apply({min.x, max.y});
    // One shift, taken from the corner at min.x, max.y, moves the whole quad and so keeps its
    // size: (10.3, 20.6) moves it by (-0.3, 0.4).
    if (snap) {
        // Axis-aligned at raster scale: move the quad to whole pixels so texels map 1:1.
        Vector2 shift = Vector2(RoundHalfAway(p3.x), RoundHalfAway(p3.y)) - p3;
        p0 += shift;
        p1 += shift;
        p2 += shift;
        p3 += shift;
    }
    size_t first = _list.vertices.size();
    // A label's glyphs share one colour: pack it once.
    if (!(c == _packedColor)) {
        PackColor(c, _packed);
        _packedColor = c;
    }
    // Built on the stack and appended whole: growing the list by four value-initialised
    // vertices and writing them again showed in the profile of changing labels.
    const Vector2 pos[4] = {p0, p1, p2, p3};
    const Vector2 uv[4] = {uvMinPx, {uvMaxPx.x, uvMinPx.y}, uvMaxPx, {uvMinPx.x, uvMaxPx.y}};
    Vertex quad[4];
    for (int k = 0; k < 4; ++k) {
        quad[k] = _packed;
        quad[k].position = pos[k];
        quad[k].uv = uv[k];
    }
    _list.vertices.insert(_list.vertices.end(), std::begin(quad), std::end(quad));
    uint32_t b = static_cast<uint32_t>(first);
    const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    _list.indices.insert(_list.indices.end(), std::begin(idx), std::end(idx));
    _list.commands.back().indexCount += 6;
    NoteAtlasVertices(first, _list.vertices.size());
}

// Adds a command for indices already in the list and writes none. If the last command has the same
// texture it is only lengthened, so these indices must follow directly on its own.
void DrawBuilder::KeepInPlace(const std::shared_ptr<const Texture>& texture, uint32_t firstIndex,
                              uint32_t indexCount) {
    if (indexCount == 0) return;
    if (_list.commands.empty() || _list.commands.back().texture != texture) {
        DrawCommand cmd;
        cmd.texture = texture;
        cmd.firstIndex = firstIndex;
        _list.commands.push_back(std::move(cmd));
    }
    _list.commands.back().indexCount += indexCount;
}

// Scales atlas vertices from firstVertex on, then drops or trims their ranges so that no later
// call scales them again. With ranges (0, 8) and (12, 20) and firstVertex 4, the second is scaled
// and removed, then vertices 4 to 7 are scaled and (0, 4) remains.
void DrawBuilder::FinishFrom(size_t firstVertex) {
    if (!_atlas) return;
    Vector2 inv{1.0f / static_cast<float>(_atlas->width), 1.0f / static_cast<float>(_atlas->height)};
    auto& ranges = *_ranges;
    while (!ranges.empty() && ranges.back().second > firstVertex) {
        auto& [first, last] = ranges.back();
        for (size_t i = std::max(first, firstVertex); i < last; ++i)
            _list.vertices[i].uv *= inv;
        if (first < firstVertex) {
            last = firstVertex;
            break;
        }
        ranges.pop_back();
    }
}

void DrawBuilder::Finish() {
    if (!_atlas) return;
    // The size is read this late because the atlas may grow while text is added; texel positions
    // survive that, fractions of the size do not.
    Vector2 inv{1.0f / static_cast<float>(_atlas->width), 1.0f / static_cast<float>(_atlas->height)};
    for (auto [first, last] : *_ranges)
        for (size_t i = first; i < last; ++i)
            _list.vertices[i].uv *= inv;
    _ranges->clear();
}

} // namespace Engine::UI
