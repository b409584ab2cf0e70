#pragma once
// Fonts for interface text: FreeType faces found through fontconfig (the default is DejaVu Sans),
// text layout in resolution-independent units (advances and kerning from the font's design units,
// so a text measures the same on every screen), and one shared glyph atlas: a single-channel CPU
// image that grows as glyphs are rasterised at the pixel sizes the screen needs.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/DrawList.h"

namespace Engine::UI {

class Font {
public:
    static constexpr const char* DefaultFamily = "DejaVu Sans";
    // The default interface font; null (with one clear logged error) when fontconfig has no font.
    static std::shared_ptr<Font> Default();
    // A family looked up through fontconfig (with a style such as "Bold" if given); null with a
    // logged error when it is not installed. Found and loaded fonts are opened once per process
    // and shared, so their glyphs are rasterised once.
    static std::shared_ptr<Font> Find(const std::string& family, const std::string& style = {});
    // A font file; null with a logged error naming the file when FreeType cannot read it.
    static std::shared_ptr<Font> Load(const std::string& path);
    // A font file's bytes (a content asset); null with `error` saying what was expected.
    static std::shared_ptr<Font> FromMemory(std::string name, std::string bytes, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& family() const { return _family; }
    const std::string& path() const { return _path; }
    uint64_t id() const { return _id; }

    // In units of the font size: multiply by the size in canvas units.
    float ascender() const { return _ascender; }
    float descender() const { return _descender; }
    float lineHeight() const { return _lineHeight; }
    uint32_t GlyphIndex(uint32_t codepoint);
    float Advance(uint32_t glyph);
    float Kerning(uint32_t left, uint32_t right);

    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;       // pen-relative offset of the bitmap's top-left, pixels, y up
        std::vector<uint8_t> pixels; // top row first
    };
    bool Rasterize(uint32_t glyph, int pixelSize, Bitmap& out);

private:
    Font() = default;
    static std::shared_ptr<Font> Open(std::string name, std::string bytes, std::string* error);
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _family;
    std::string _path;
    uint64_t _id = 0;
    float _ascender = 0.8f, _descender = -0.2f, _lineHeight = 1.2f;
    std::unordered_map<uint32_t, uint32_t> _glyphOf;
    std::unordered_map<uint32_t, float> _advance;
    // Direct tables for the common case (Latin text and the glyphs it uses): layout asks for every
    // character of every changed label, and a hash lookup per character showed in the profile.
    static constexpr uint32_t kDirectCodepoints = 256, kDirectGlyphs = 1024;
    uint32_t _glyphOfDirect[kDirectCodepoints];
    float _advanceDirect[kDirectGlyphs];
    bool _directReady = false;
    bool _hasKerning = false;
    // Kerning of pairs of the first glyphs in font units, filled as pairs are asked for (a
    // FreeType lookup per character pair showed in the profile of labels that change).
    static constexpr uint32_t kKerningGlyphs = 256;
    static constexpr int16_t kKerningUnknown = INT16_MIN;
    std::vector<int16_t> _kerningDirect;
};

// Shared by every text; white block at its origin for untextured shapes.
class GlyphAtlas {
public:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0; // atlas pixels, y from the bottom row
        int left = 0, top = 0;                   // bitmap offset from the pen, pixels
    };
    static GlyphAtlas& Shared();
    // The glyph at that pixel size, rasterised on first use.
    const Entry& Get(Font& font, uint32_t glyph, int pixelSize);
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Centre of the white block, in atlas pixels.
    Vector2 whiteTexel() const { return {1, 1}; }
    // Rises when the atlas was emptied (every cached glyph position is void).
    uint64_t generation() const { return _generation; }
    size_t glyphCount() const { return _entries.size(); }
    void Reset();

private:
    GlyphAtlas();
    bool Place(int w, int h, int& x, int& y);
    void Grow();

    std::shared_ptr<Texture> _texture;
    std::unordered_map<uint64_t, Entry> _entries;
    // The last glyphs asked for, by a hash of their key, in front of the map: every glyph of a
    // changing label is looked up every frame.
    struct Recent {
        uint64_t key = ~0ull;
        const Entry* entry = nullptr; // in _entries, whose nodes stay put
    };
    static constexpr size_t kRecent = 1024;
    std::vector<Recent> _recent = std::vector<Recent>(kRecent);
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    uint64_t _generation = 1;
};

// A glyph placed by layout: pen x and baseline y, canvas units, relative to the top-left of the
// text box; y goes up, so baselines are negative.
struct PlacedGlyph {
    uint32_t glyph;
    float x;
    float baseline;
    int line;
};
struct TextLine {
    float width = 0; // up to the end of the last visible glyph
    float baseline = 0;
};
struct TextLayout {
    std::vector<PlacedGlyph> glyphs; // visible glyphs only (no spaces)
    std::vector<TextLine> lines;
    float fontSize = 0;
    float width = 0;  // widest line
    float height = 0; // lines x line height
};

// Lays out UTF-8 text at `fontSize`; wraps at spaces (or inside a word longer than the line) when
// maxWidth > 0, and at every '\n'. Invalid UTF-8 shows as U+FFFD.
TextLayout LayoutText(Font& font, std::string_view utf8, float fontSize, float maxWidth,
                      float lineSpacing = 1);
// The same into `out`, keeping its lists' storage.
void LayoutText(TextLayout& out, Font& font, std::string_view utf8, float fontSize, float maxWidth,
                float lineSpacing = 1);
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out);

} // namespace Engine::UI
