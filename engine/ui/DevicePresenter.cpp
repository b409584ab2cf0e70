/*
 * Converts interface draw lists and CPU pictures into Draw2D calls, caching device textures in two
 * maps, one by texture id and one by picture key. Present resolves each command's texture through
 * HandleFor, DrawPicture goes by its key, and both reach Upload, which decides between reusing,
 * updating and recreating. Bind comes first, since nothing is drawn without a device. Textures
 * leave the cache through the periodic sweep, ReleasePicture or ReleaseAll, while a change of
 * device just forgets them.
 */
#include "engine/ui/DevicePresenter.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine::UI {
namespace {

Engine::TextureFormat DeviceFormat(TextureFormat f) {
    return f == TextureFormat::Rgba8 ? Engine::TextureFormat::RGBA8 : Engine::TextureFormat::R8;
}

Color Unpack(const Vertex& v) {
    constexpr float k = 1.0f / 255.0f;
    return {v.r * k, v.g * k, v.b * k, v.a * k};
}

// How often textures of dead interface textures are looked for; they cost little while they wait.
constexpr uint64_t kSweepFrames = 120;

} // namespace

Engine::Rect Letterbox(Vector2 frame, Vector2 picture) {
    if (frame.x <= 0 || frame.y <= 0 || picture.x <= 0 || picture.y <= 0) return {};
    float scale = std::min(frame.x / picture.x, frame.y / picture.y);
    float w = picture.x * scale, h = picture.y * scale;
    return {(frame.x - w) * 0.5f, (frame.y - h) * 0.5f, w, h};
}

void DevicePresenter::Bind(GraphicsDevice* device) {
    // Binding the same device again keeps the cache, so callers may repeat it freely.
    if (device == _device) return;
    _device = device;
    _ui.clear();
    _pictures.clear();
}

// An unchanged entry returns its handle with no device call. A new version alone rewrites the
// texture in place; a new size or format destroys it and makes another.
TextureHandle DevicePresenter::Upload(Entry& e, int width, int height, Engine::TextureFormat format,
                                      const void* pixels, uint64_t version) {
    if (e.handle && e.version == version && e.width == width && e.height == height && e.format == format)
        return e.handle;
    if (e.handle && (e.width != width || e.height != height || e.format != format)) {
        _device->DestroyTexture(e.handle);
        e.handle = 0;
    }
    if (!e.handle) {
        e.handle = _device->CreateTexture(width, height, format, pixels, true);
    } else {
        _device->UpdateTexture(e.handle, 0, 0, width, height, pixels);
    }
    ++_uploads;
    e.width = width;
    e.height = height;
    e.format = format;
    e.version = version;
    return e.handle;
}

// Answers 0, which draws untextured, for a null texture or one with too few pixels. Keyed by id,
// so the entry outlives any one pointer to the texture.
TextureHandle DevicePresenter::HandleFor(const std::shared_ptr<const Texture>& t) {
    if (!t) return 0;
    if (auto it = _ui.find(t->id); it != _ui.end()) {
        const Entry& e = it->second;
        // On the device already: the CPU copy may be gone and is not needed.
        if (e.handle && e.version == t->version && e.width == t->width && e.height == t->height &&
            e.format == DeviceFormat(t->format))
            return e.handle;
    }
    // Widened before multiplying so that large sizes do not overflow int.
    size_t needed = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * t->bytesPerTexel();
    const std::vector<uint8_t>& pixels = t->Pixels();
    if (t->width <= 0 || t->height <= 0 || pixels.size() < needed) {
        Log::ErrorF("UI texture {}: {}x{} but {} bytes of pixels; drawn untextured", t->id, t->width,
                    t->height, pixels.size());
        return 0;
    }
    Entry& e = _ui[t->id];
    // A fresh entry's empty weak pointer also counts as expired, so this sets the source on first
    // use. DropExpired would otherwise take the entry for a dead one.
    if (e.source.expired()) e.source = t;
    // The CPU pixels are let go only once a handle exists, so a failed creation can be tried again
    // from them.
    TextureHandle handle = Upload(e, t->width, t->height, DeviceFormat(t->format), pixels.data(), t->version);
    // A picture from a file is made again should the device ever need it again (a new device).
    if (handle) t->ReleasePixels();
    return handle;
}

// Erasing yields the next iterator, so the loop advances itself only when it keeps an entry.
void DevicePresenter::DropExpired() {
    for (auto it = _ui.begin(); it != _ui.end();) {
        if (it->second.source.expired()) {
            if (it->second.handle) _device->DestroyTexture(it->second.handle);
            it = _ui.erase(it);
        } else {
            ++it;
        }
    }
}

void DevicePresenter::Present(const DrawList& list) {
    if (!_device || list.screenWidth <= 0 || list.screenHeight <= 0) return;
    if (++_frames % kSweepFrames == 0) DropExpired();
    Vector2 ref = _device->referenceSize();
    // Screen pixels to reference pixels: with a 2000 wide screen and a 1000 wide reference, x =
    // 500 becomes 250.
    Vector2 toRef{ref.x / static_cast<float>(list.screenWidth),
                  ref.y / static_cast<float>(list.screenHeight)};
    const size_t vertexCount = list.vertices.size();
    for (const DrawCommand& cmd : list.commands) {
        // Indices left over from a whole triangle are dropped, so 8 count as 6.
        size_t first = cmd.firstIndex, count = cmd.indexCount - cmd.indexCount % 3;
        // Tested before the subtraction below, which would wrap round for a start past the end.
        if (first > list.indices.size()) continue;
        count = std::min(count, list.indices.size() - first);
        if (count == 0) continue;
        _scratch.clear();
        // Grown geometrically: a fill that gains a triangle a frame must not reallocate each frame.
        if (_scratch.capacity() < count) _scratch.reserve(std::max(count, _scratch.capacity() * 2));
        for (size_t i = first; i < first + count; i += 3) {
            uint32_t a = list.indices[i], b = list.indices[i + 1], c = list.indices[i + 2];
            // A stray index drops its triangle, never reads past the vertices.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            for (uint32_t k : {a, b, c}) {
                const Vertex& v = list.vertices[k];
                _scratch.push_back({v.position * toRef, v.uv, Unpack(v)});
            }
        }
        if (_scratch.empty()) continue;
        // The texture is resolved only here, so a command with no usable triangle uploads nothing.
        _device->Draw2D(_scratch.data(), _scratch.size(), HandleFor(cmd.texture));
    }
}

void DevicePresenter::DrawPicture(uint64_t key, int width, int height, const uint8_t* rgba, uint64_t version,
                                  const Color& bars) {
    if (!_device || !rgba || width <= 0 || height <= 0) return;
    Vector2 frame{static_cast<float>(_device->frameWidth()), static_cast<float>(_device->frameHeight())};
    Vector2 ref = _device->referenceSize();
    if (frame.x <= 0 || frame.y <= 0) return;
    // Scaled from the device's frame size, where Present uses the screen size stored in its list.
    Vector2 toRef{ref.x / frame.x, ref.y / frame.y};
    // Two triangles over `r`, with p0 the bottom-left corner and p1 the top-right. Flipping gives
    // the bottom edge v = 1.
    auto quad = [&](const Engine::Rect& r, Color c, bool flipV) {
        Vector2 p0 = Vector2{r.x, r.y} * toRef, p1 = Vector2{r.x + r.width, r.y + r.height} * toRef;
        // Rows run top to bottom, so the top edge samples v = 0.
        float vb = flipV ? 1.0f : 0.0f, vt = flipV ? 0.0f : 1.0f;
        Vertex2D q[6] = {{{p0.x, p0.y}, {0, vb}, c}, {{p1.x, p0.y}, {1, vb}, c}, {{p1.x, p1.y}, {1, vt}, c},
                         {{p0.x, p0.y}, {0, vb}, c}, {{p1.x, p1.y}, {1, vt}, c}, {{p0.x, p1.y}, {0, vt}, c}};
        return std::vector<Vertex2D>(q, q + 6);
    };
    // The bars fill the whole frame, so they must be drawn before the picture that covers their
    // middle.
    if (bars.a > 0) _device->Draw2D(quad({0, 0, frame.x, frame.y}, bars, false), 0);
    // The first use of a key creates an empty entry, which Upload then fills.
    TextureHandle h = Upload(_pictures[key], width, height, Engine::TextureFormat::RGBA8, rgba, version);
    Engine::Rect box = Letterbox(frame, {static_cast<float>(width), static_cast<float>(height)});
    _device->Draw2D(quad(box, Color::White(), true), h);
}

void DevicePresenter::ReleasePicture(uint64_t key) {
    // An unknown key is ignored, so releasing twice does no harm.
    auto it = _pictures.find(key);
    if (it == _pictures.end()) return;
    if (_device && it->second.handle) _device->DestroyTexture(it->second.handle);
    _pictures.erase(it);
}

void DevicePresenter::ReleaseAll() {
    // With no device bound there is nothing to destroy through, and the entries are just dropped.
    if (_device) {
        for (auto& [id, e] : _ui)
            if (e.handle) _device->DestroyTexture(e.handle);
        for (auto& [id, e] : _pictures)
            if (e.handle) _device->DestroyTexture(e.handle);
    }
    _ui.clear();
    _pictures.clear();
}

} // namespace Engine::UI
