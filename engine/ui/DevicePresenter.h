#pragma once
// The interface's GL pass, written against the GraphicsDevice interface only, so the null device
// runs it too. Each frame it turns the batched draw list (indexed triangles in screen pixels) into
// the device's plain triangles in reference pixels, one Draw2D call per command, and keeps one
// device texture per interface texture id, uploaded again whenever that texture's version moves.
//
// It also draws full-screen pictures (the video screen) from CPU RGBA rows, keyed by the caller.
//
// Device textures are freed by ReleaseAll (the UI system calls it when its last canvas and video
// screen go, while the device still stands) and when their interface texture dies. The destructor
// does not touch the device: at world teardown the device may already be gone.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/GraphicsDevice.h"
#include "engine/ui/DrawList.h"

namespace Engine::UI {

class DevicePresenter {
public:
    DevicePresenter() = default;
    DevicePresenter(const DevicePresenter&) = delete;
    DevicePresenter& operator=(const DevicePresenter&) = delete;

    // Draws to `device` from now on. Handles made on a previous device are forgotten, not freed:
    // that device may no longer exist.
    void Bind(GraphicsDevice* device);
    GraphicsDevice* device() const { return _device; }

    // Draws the list on top of what the frame holds.
    void Present(const DrawList& list);

    // A picture of `width` x `height` RGBA8 texels whose rows run top to bottom, letterboxed into
    // the whole frame with `bars` around it (bars with alpha 0 are left out). `key` names the
    // device texture kept for it; it is uploaded again when `version` changes.
    void DrawPicture(uint64_t key, int width, int height, const uint8_t* rgba, uint64_t version,
                     const Color& bars);
    // Frees the texture kept under a picture key.
    void ReleasePicture(uint64_t key);

    // Frees every device texture this presenter made.
    void ReleaseAll();

    size_t textureCount() const { return _ui.size() + _pictures.size(); }
    // Uploads done so far (creations and updates), for tests of the caching.
    uint64_t uploads() const { return _uploads; }

private:
    struct Entry {
        TextureHandle handle = 0;
        int width = 0;
        int height = 0;
        Engine::TextureFormat format = Engine::TextureFormat::RGBA8;
        uint64_t version = 0;
        std::weak_ptr<const Texture> source; // interface textures only
    };
    TextureHandle Upload(Entry& e, int width, int height, Engine::TextureFormat format, const void* pixels,
                         uint64_t version);
    TextureHandle HandleFor(const std::shared_ptr<const Texture>& texture);
    void DropExpired();

    GraphicsDevice* _device = nullptr;
    std::unordered_map<uint64_t, Entry> _ui;
    std::unordered_map<uint64_t, Entry> _pictures;
    std::vector<Vertex2D> _scratch;
    uint64_t _uploads = 0;
    uint64_t _frames = 0;
};

// Where a picture of `picture` size sits letterboxed in a `frame` (both in pixels): the largest
// rectangle of the picture's aspect centred in the frame, origin bottom-left.
Engine::Rect Letterbox(Vector2 frame, Vector2 picture);

} // namespace Engine::UI
