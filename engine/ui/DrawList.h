#pragma once
// What the interface hands to whoever draws it: textured, coloured 2D triangles in screen pixels
// (origin bottom-left, y up), grouped into commands that share one texture. It knows nothing of
// GL, so the interface and all its tests run headless; a GL pass uploads the textures by id and
// version and draws the commands in order with ordinary alpha blending.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace Engine::UI {

enum class TextureFormat : uint8_t {
    Alpha8, // one byte per texel: coverage; drawn as vertex colour with alpha scaled by it
    Rgba8,  // four bytes per texel, not premultiplied; drawn as vertex colour times texel
};

// A CPU image. `version` rises on every change of its pixels, so a GPU copy knows when to refresh.
// A picture that can make its pixels again (one decoded from a file) lets them go once a GPU holds
// its copy, so read them through Pixels(), which makes them again when they are needed.
struct Texture {
    Texture(int w, int h, TextureFormat f);
    uint64_t id;
    int width;
    int height;
    TextureFormat format;
    mutable std::vector<uint8_t> pixels; // row 0 is the bottom row; empty while let go
    uint64_t version = 1;
    // Refills the pixels as they were (same size and format); false when it cannot. Empty for
    // textures painted in memory, which keep their pixels.
    std::function<bool(std::vector<uint8_t>& out)> remake;

    const std::vector<uint8_t>& Pixels() const;
    // Frees the pixels when `remake` can bring them back; true when they went.
    bool ReleasePixels() const;

    int bytesPerTexel() const { return format == TextureFormat::Rgba8 ? 4 : 1; }
    // Loads a PNG (or any format stb_image reads); null with a logged error naming the file.
    static std::shared_ptr<Texture> Load(const std::string& path);
};

// A region of a texture, in normalised texture coordinates.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t);
};

struct Vertex {
    Vector2 position; // screen pixels
    Vector2 uv;
    uint8_t r, g, b, a;
};

struct DrawCommand {
    std::shared_ptr<const Texture> texture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct DrawList {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    void Clear();
    size_t triangleCount() const { return indices.size() / 3; }
};

} // namespace Engine::UI
