// How fields name interface assets: sprites (a PNG file, a rectangle of one, or a named sprite of
// an atlas file) and fonts (a TTF/OTF file in the content folder, or an installed family). Each is
// kept once per path or key by the content cache and shared by every field that names it.
//
//   "sprite": "ui/Panel.png"
//   "sprite": {"texture": "ui/Icons.png", "rect": [0, 0, 64, 64]}      (pixels from the top-left)
//   "sprite": {"atlas": "ui/Icons", "sprite": "coin"}
//     ui/Icons.json: {"texture": "ui/Icons.png", "sprites": {"coin": [0, 0, 64, 64], ...}}
//   "font": "fonts/Title.ttf"  or  {"family": "DejaVu Sans", "style": "Bold"}
#include <fmt/format.h>

#include <map>

#include "engine/content/AssetRef.h"
#include "engine/render/ImageFile.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"

namespace Engine::UI {
namespace {
using ContentDetail::Describe;
constexpr std::string_view kPng[] = {".png"};
constexpr std::string_view kFontFiles[] = {".ttf", ".otf"};

// Pictures are stored top row first; textures keep the bottom row first.
void BottomRowFirst(const Engine::Image& image, std::vector<uint8_t>& out) {
    // A row is width * 4 bytes, one byte for each of R, G, B and A. For a 2 x 3 picture that is 8
    // bytes a row and 24 in all, and source row 0 lands at offset 8 * (3 - 1 - 0) = 16, the last
    // row of the output. The multiplications are done in size_t so that a large picture does not
    // overflow an int.
    size_t row = size_t(image.width) * 4;
    out.resize(row * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.begin() + std::ptrdiff_t(row * y), row,
                    out.begin() + std::ptrdiff_t(row * (image.height - 1 - y)));
}

std::shared_ptr<Texture> LoadTexture(const std::string& path, ReadContext& ctx) {
    return AssetRef::FromFile<Texture>(
        path, ctx, kPng,
        [](const std::string& bytes, const std::string&, std::string& why) -> std::shared_ptr<Texture> {
            // Decoded now, so a bad file is refused at load, then let go until a device draws it:
            // a level holds many screens it never shows (the shop's previews). The file's bytes (a
            // fraction of the pixels' size) stay to make the pixels again.
            auto image = DecodePng(bytes, &why);
            if (!image) return nullptr;
            auto t = std::make_shared<Texture>(image->width, image->height, TextureFormat::Rgba8);
            BottomRowFirst(*image, t->pixels);
            // The closure holds the file's bytes through a shared pointer, so copying the closure
            // does not copy the bytes. It has to run the same row flip as the first decode, or a
            // remade picture would be drawn upside down. It is set before the pixels are let go,
            // so the texture always has a way to get them back.
            t->remake = [file = std::make_shared<const std::string>(bytes)](std::vector<uint8_t>& out) {
                auto again = DecodePng(*file);
                if (!again) return false;
                BottomRowFirst(*again, out);
                return true;
            };
            t->ReleasePixels();
            return t;
        });
}

// A rectangle in pixels from the top-left corner, checked against the picture.
bool ReadRect(const Json& j, const Texture& t, std::shared_ptr<Sprite>& out, ReadContext& ctx) {
    float r[4];
    if (!ContentDetail::ReadFloats(j, r, 4, ctx)) return false;
    // Zero and negative sizes are refused, while a rectangle that ends exactly on the right or
    // bottom edge passes. The size tests are written as !(x > 0) so that a NaN size fails them
    // too.
    if (r[0] < 0 || r[1] < 0 || !(r[2] > 0) || !(r[3] > 0) || r[0] + r[2] > t.width || r[1] + r[3] > t.height)
        return ctx.Fail(
            fmt::format("a rectangle [x, y, width, height] inside the {} x {} picture, got [{}, {}, {}, {}]",
                        t.width, t.height, r[0], r[1], r[2], r[3]));
    auto s = std::make_shared<Sprite>();
    float w = float(t.width), h = float(t.height);
    s->uvMin = {r[0] / w, (h - r[1] - r[3]) / h};
    s->uvMax = {(r[0] + r[2]) / w, (h - r[1]) / h};
    out = std::move(s);
    return true;
}

// The named sprites of one atlas file, cut from a single picture. Each sprite also holds the
// texture itself, so it stays usable without the atlas. The map is sorted, which puts the names in
// an error message in a steady order.
struct SpriteAtlas {
    std::shared_ptr<Texture> texture;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
};

// Parses an atlas file for ReadSprite. The texture comes before the sprites because ReadRect needs
// the picture's size to check and scale each rectangle. One bad rectangle refuses the whole atlas,
// but an empty "sprites" object is accepted.
std::shared_ptr<SpriteAtlas> ReadAtlas(const Json& doc, ReadContext& ctx) {
    if (!doc.is_object()) {
        ctx.Fail(
            "a sprite atlas {\"texture\": \"ui/Icons.png\", \"sprites\": {\"name\": [x, y, w, h]}}, got " +
            Describe(doc));
        return nullptr;
    }
    // Unknown keys are looked for first, so a misspelt "sprites" is reported by the name the
    // author wrote and not as a missing field.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "texture" && it.key() != "sprites") {
            PointerScope k(ctx, it.key());
            ctx.Fail("a field of a sprite atlas (one of texture, sprites), got unknown field \"" + it.key() +
                     "\"");
            return nullptr;
        }
    auto atlas = std::make_shared<SpriteAtlas>();
    {
        PointerScope k(ctx, "texture");
        auto t = doc.find("texture");
        if (t == doc.end() || !t->is_string()) {
            ctx.Fail("the path of the atlas's .png file");
            return nullptr;
        }
        atlas->texture = LoadTexture(t->get<std::string>(), ctx);
        if (!atlas->texture) return nullptr;
    }
    PointerScope k(ctx, "sprites");
    auto list = doc.find("sprites");
    if (list == doc.end() || !list->is_object()) {
        ctx.Fail("an object of sprite names to rectangles [x, y, width, height]");
        return nullptr;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
        // Nested inside the "sprites" scope, so an error in a rectangle is placed at that sprite's
        // own name.
        PointerScope name(ctx, it.key());
        std::shared_ptr<Sprite> s;
        if (!ReadRect(it.value(), *atlas->texture, s, ctx)) return nullptr;
        s->texture = atlas->texture;
        atlas->sprites.emplace(it.key(), std::move(s));
    }
    return atlas;
}

// Tells the three forms apart by JSON type and then by the exact set of keys. Every path that
// returns null from here has a failure reported, either by this function or by the reader it
// called.
std::shared_ptr<Sprite> ReadSprite(const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string& path = j.get_ref<const std::string&>();
        auto texture = LoadTexture(path, ctx);
        if (!texture) return nullptr;
        // The "whole " prefix keeps this key apart from the "rect " keys used below for parts of
        // the same file. The callback captures `texture` by reference, so it must run before this
        // call returns.
        return AssetRef::Shared<Sprite>(ctx, "whole " + path, [&] { return Sprite::FromTexture(texture); });
    }
    const char* expected =
        "a sprite: the path of a .png file, {\"texture\": \"x.png\", \"rect\": [x, y, w, h]} or "
        "{\"atlas\": \"ui/Icons\", \"sprite\": \"name\"}, got ";
    if (!j.is_object()) {
        ctx.Fail(std::string(expected) + Describe(j));
        return nullptr;
    }
    auto has = [&](const char* k) { return j.contains(k); };
    // Requiring exactly two keys turns an extra one into an error: {"atlas", "sprite", "rect"}
    // matches neither form and reaches the last failure.
    if (has("atlas") && has("sprite") && j.size() == 2) {
        std::string path, name;
        {
            // The name is read before the atlas is loaded, so a name of the wrong type fails
            // without opening the file. The inner blocks end each scope early, which keeps the
            // "sprite" and "atlas" errors from being placed under one another.
            PointerScope k(ctx, "sprite");
            if (!ReadValue(j["sprite"], name, ctx)) return nullptr;
        }
        std::shared_ptr<SpriteAtlas> atlas;
        {
            PointerScope k(ctx, "atlas");
            if (!ReadValue(j["atlas"], path, ctx)) return nullptr;
            atlas = AssetRef::FromJsonFile<SpriteAtlas>(path, ctx, ReadAtlas);
            if (!atlas) return nullptr;
        }
        // Back to the "sprite" field, since the atlas has loaded and only the name can be at fault
        // now.
        PointerScope k(ctx, "sprite");
        auto it = atlas->sprites.find(name);
        if (it == atlas->sprites.end()) {
            std::string list;
            for (auto& [n, s] : atlas->sprites)
                list += (list.empty() ? "" : ", ") + n;
            ctx.Fail(fmt::format("a sprite of the atlas {} (one of {}), got \"{}\"", path,
                                 list.empty() ? "none" : list, name));
            return nullptr;
        }
        // This is the atlas's own pointer, so fields naming the same sprite share one object and
        // no further cache key is needed.
        return it->second;
    }
    if (has("texture") && has("rect") && j.size() == 2) {
        std::string path;
        std::shared_ptr<Texture> texture;
        {
            PointerScope k(ctx, "texture");
            if (!ReadValue(j["texture"], path, ctx)) return nullptr;
            texture = LoadTexture(path, ctx);
            if (!texture) return nullptr;
        }
        PointerScope k(ctx, "rect");
        std::shared_ptr<Sprite> s;
        if (!ReadRect(j["rect"], *texture, s, ctx)) return nullptr;
        s->texture = texture;
        // The key is made from the texture coordinates, not the authored numbers. Within one
        // picture equal rectangles give equal coordinates, so [0, 0, 64, 64] and [0.0, 0.0, 64.0,
        // 64.0] find the same sprite. The path is part of it because other pictures can yield the
        // same coordinates.
        std::string key =
            fmt::format("rect {} {} {} {} {}", path, s->uvMin.x, s->uvMin.y, s->uvMax.x, s->uvMax.y);
        return AssetRef::Shared<Sprite>(ctx, key, [&] { return s; });
    }
    ctx.Fail(std::string(expected) + "an object with other keys");
    return nullptr;
}

std::shared_ptr<Font> ReadFont(const Json& j, ReadContext& ctx) {
    if (j.is_string())
        return AssetRef::FromFile<Font>(j.get<std::string>(), ctx, kFontFiles,
                                        [](const std::string& bytes, const std::string& path,
                                           std::string& why) { return Font::FromMemory(path, bytes, why); });
    // The object may hold "family" alone or "family" with "style". With {"family", "size"} there
    // is no style, so one key is expected, two are found and the object is refused.
    if (!j.is_object() || !j.contains("family") || j.size() != (j.contains("style") ? 2u : 1u)) {
        ctx.Fail(
            "a font: the path of a .ttf or .otf file or an installed family {\"family\": \"DejaVu Sans\", "
            "\"style\": \"Bold\"}, got " +
            Describe(j));
        return nullptr;
    }
    std::string family, style;
    {
        PointerScope k(ctx, "family");
        if (!ReadValue(j["family"], family, ctx)) return nullptr;
    }
    if (j.contains("style")) {
        PointerScope k(ctx, "style");
        if (!ReadValue(j["style"], style, ctx)) return nullptr;
    }
    // Family and style are both in the key, so the bold and regular faces of a family are separate
    // fonts.
    auto font = AssetRef::Shared<Font>(ctx, "family " + family + ":" + style,
                                       [&] { return Font::Find(family, style); });
    // Reports a missing family only if nothing has failed already, so an earlier and more exact
    // error is kept.
    if (!font && ctx.ok())
        ctx.Fail("an installed font family, got \"" + family + "\" (fontconfig has no such font)");
    return font;
}

} // namespace

DR_ASSET_LOADER(Sprite, "sprite", ReadSprite);
DR_ASSET_LOADER(Font, "font", ReadFont);

} // namespace Engine::UI
