/*
 * Finds and opens fonts through fontconfig and FreeType, packs glyph bitmaps into an atlas
 * texture, and lays text out as positioned glyphs. Load, Find, Default and FromMemory lead to
 * Open, which gives each opened face a new id. LayoutText needs only glyph indexes, advances and
 * kerning, measured in ems and scaled by the font size; it does not touch the atlas.
 * GlyphAtlas::Get rasterises a glyph on first request and keys it by font id, pixel size and
 * glyph. Reset voids the positions handed out before and raises the generation.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "engine/core/Log.h"

namespace Engine::UI {
namespace {

// A failed start is kept as null too, so it is logged once and each later Open fails.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("UI font: FreeType failed to start; texts are not drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

std::atomic<uint64_t> g_nextFontId{1};

bool SameFamily(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        for (auto& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    };
    lower(a);
    lower(b);
    return a == b;
}

// Path and family of fontconfig's best match for `family`; empty path when there is no font at all.
void Match(const std::string& family, std::string& path, std::string& matchedFamily) {
    path.clear();
    matchedFamily.clear();
    if (!FcInit()) return;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return;
    // Both substitutions have to come before FcFontMatch. fontconfig then offers its closest font
    // even for a family that is not installed, which is why callers compare matchedFamily.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        matchedFamily = reinterpret_cast<char*>(fam);
    FcPatternDestroy(match);
    std::error_code ec;
    if (!path.empty() && !std::filesystem::exists(path, ec)) path.clear();
}

} // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    std::string bytes; // a face opened from memory reads these for its whole life
    int pixelSize = 0;
    // A destructor body runs before the members go, so the face is closed while bytes still
    // exists.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

// Empty bytes mean that name is a file path to open. The reason for a failure goes to error when
// that is given, and to the log otherwise.
std::shared_ptr<Font> Font::Open(std::string name, std::string bytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = why;
        else
            Log::ErrorF("UI font \"{}\": {}", name, why);
        return std::shared_ptr<Font>();
    };
    FT_Library lib = Library();
    if (!lib) return fail("FreeType failed to start");
    auto font = std::shared_ptr<Font>(new Font());
    font->_impl = std::make_unique<Impl>();
    bool fromMemory = !bytes.empty();
    int opened = 0;
    if (fromMemory) {
        // The bytes move to their final place first, as FreeType keeps the pointer it is given and
        // makes no copy.
        font->_impl->bytes = std::move(bytes);
        opened = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(font->_impl->bytes.data()),
                                    static_cast<FT_Long>(font->_impl->bytes.size()), 0, &font->_impl->face);
    } else {
        opened = FT_New_Face(lib, name.c_str(), 0, &font->_impl->face);
    }
    if (opened != 0 || !font->_impl->face) {
        font->_impl->face = nullptr;
        return fail("FreeType cannot read this file; expected a TrueType or OpenType font");
    }
    FT_Face f = font->_impl->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0)
        return fail("not a scalable font; expected a TrueType or OpenType font");
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    // Metrics are kept in ems, so one font serves any size: 1900 units at 2048 per em is about
    // 0.93, or 18.6 at font size 20.
    float upem = static_cast<float>(f->units_per_EM);
    font->_ascender = static_cast<float>(f->ascender) / upem;
    font->_descender = static_cast<float>(f->descender) / upem;
    font->_lineHeight = static_cast<float>(f->height) / upem;
    font->_hasKerning = FT_HAS_KERNING(f);
    font->_family = f->family_name ? f->family_name : "";
    font->_path = name;
    font->_id = g_nextFontId++;
    return font;
}

namespace {
// Installed fonts and font files, opened once for the process: every label that asks for the same
// face shares one, so its glyphs are rasterised once into the atlas (a face opened anew per label
// or per world has a new id, and its glyphs are rasterised again beside the old ones).
std::unordered_map<std::string, std::shared_ptr<Font>>& OpenFonts() {
    static std::unordered_map<std::string, std::shared_ptr<Font>> fonts;
    return fonts;
}
} // namespace

// Only successes are stored, so a file that failed is tried again. The map's own reference keeps a
// font open when no label uses it.
std::shared_ptr<Font> Font::Load(const std::string& path) {
    auto& fonts = OpenFonts();
    const std::string key = "file:" + path;
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    auto font = Open(path, {}, nullptr);
    if (font) fonts.emplace(key, font);
    return font;
}

std::shared_ptr<Font> Font::FromMemory(std::string name, std::string bytes, std::string& error) {
    // Open would take empty bytes as a request to read name from disk. Fonts from memory are not
    // shared: each call makes a new face.
    if (bytes.empty()) {
        error = "a TrueType or OpenType font, got an empty file";
        return nullptr;
    }
    return Open(std::move(name), std::move(bytes), &error);
}

std::shared_ptr<Font> Font::Find(const std::string& family, const std::string& style) {
    auto& fonts = OpenFonts();
    const std::string key = "family:" + family + ":" + style;
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    std::string path, matched;
    Match(style.empty() ? family : family + ":style=" + style, path, matched);
    if (path.empty()) {
        Log::ErrorF("UI font \"{}\": fontconfig found no font at all; install the fonts-dejavu-core package",
                    family);
        return nullptr;
    }
    if (!SameFamily(matched, family)) {
        Log::ErrorF("UI font \"{}\": not installed (fontconfig offers \"{}\" instead)", family, matched);
        return nullptr;
    }
    // Going through Load lets requests that end in the same file share one font, here stored under
    // a second key.
    auto font = Load(path);
    if (font) fonts.emplace(key, font);
    return font;
}

// Runs once, and its result, null included, is kept for the process. A substitute family is
// accepted with a warning, where Find refuses it.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        std::string path, matched;
        Match(DefaultFamily, path, matched);
        if (path.empty()) {
            Log::ErrorF("UI font: fontconfig found no font for \"{}\"; install the fonts-dejavu-core package "
                        "(texts are not drawn until then)",
                        DefaultFamily);
            return std::shared_ptr<Font>();
        }
        if (!SameFamily(matched, DefaultFamily))
            Log::WarningF("UI font: \"{}\" is not installed, using \"{}\"; install fonts-dejavu-core for the "
                          "intended look",
                          DefaultFamily, matched);
        return Load(path);
    }();
    return font;
}

uint32_t Font::GlyphIndex(uint32_t cp) {
    if (!_directReady) {
        std::fill(std::begin(_glyphOfDirect), std::end(_glyphOfDirect), ~0u);
        std::fill(std::begin(_advanceDirect), std::end(_advanceDirect), -1.0f);
        _directReady = true;
    }
    if (cp < kDirectCodepoints) {
        uint32_t& slot = _glyphOfDirect[cp];
        // ~0u marks a slot not looked up yet; 0 is a real answer, FreeType's glyph for a missing
        // character, and is cached too.
        if (slot == ~0u) slot = FT_Get_Char_Index(_impl->face, cp);
        return slot;
    }
    auto it = _glyphOf.find(cp);
    if (it != _glyphOf.end()) return it->second;
    uint32_t g = FT_Get_Char_Index(_impl->face, cp);
    _glyphOf.emplace(cp, g);
    return g;
}

float Font::Advance(uint32_t glyph) {
    // The table may be read only after GlyphIndex has filled it with -1, meaning not known; an
    // advance of 0 counts as known.
    if (_directReady && glyph < kDirectGlyphs && _advanceDirect[glyph] >= 0) return _advanceDirect[glyph];
    auto it = _advance.find(glyph);
    if (it != _advance.end()) return it->second;
    FT_Fixed adv = 0;
    FT_Get_Advance(_impl->face, glyph, FT_LOAD_NO_SCALE, &adv);
    float a = static_cast<float>(adv) / static_cast<float>(_impl->face->units_per_EM);
    _advance.emplace(glyph, a);
    if (_directReady && glyph < kDirectGlyphs) _advanceDirect[glyph] = a;
    return a;
}

float Font::Kerning(uint32_t left, uint32_t right) {
    // Glyph 0 is a missing character or, from LayoutText, no previous glyph; neither is kerned.
    if (!_hasKerning || left == 0 || right == 0) return 0;
    const float em = static_cast<float>(_impl->face->units_per_EM);
    int16_t* slot = nullptr;
    if (left < kKerningGlyphs && right < kKerningGlyphs) {
        if (_kerningDirect.empty()) _kerningDirect.assign(kKerningGlyphs * kKerningGlyphs, kKerningUnknown);
        slot = &_kerningDirect[left * kKerningGlyphs + right];
        if (*slot != kKerningUnknown) return static_cast<float>(*slot) / em;
    }
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(_impl->face, left, right, FT_KERNING_UNSCALED, &k) != 0) k.x = 0;
    // A value that does not fit is returned but not stored, so FreeType is asked again next time.
    if (slot && k.x > INT16_MIN && k.x <= INT16_MAX) *slot = static_cast<int16_t>(k.x);
    return static_cast<float>(k.x) / em;
}

bool Font::Rasterize(uint32_t glyph, int pixelSize, Bitmap& out) {
    FT_Face f = _impl->face;
    if (_impl->pixelSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        _impl->pixelSize = pixelSize;
    }
    if (FT_Load_Glyph(f, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_Bitmap& bm = f->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = f->glyph->bitmap_left;
    out.top = f->glyph->bitmap_top;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int r = 0; r < out.height; ++r)
        std::memcpy(out.pixels.data() + static_cast<size_t>(r) * out.width, bm.buffer + r * bm.pitch,
                    static_cast<size_t>(out.width));
    return true;
}

// ---- atlas ----

namespace {
constexpr int kStartSize = 512;
constexpr int kMaxSize = 4096;
// Texels left empty to the right of and above each glyph, so that filtering at an edge does not
// pick up a neighbour.
constexpr int kPad = 1;
} // namespace

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() { Reset(); }

// Empties the atlas but keeps the Texture object and its grown size, so pointers to it stay good.
// The raised generation tells holders of old positions to fetch them again; the constructor's call
// does not raise it.
void GlyphAtlas::Reset() {
    bool had = static_cast<bool>(_texture);
    if (!_texture) _texture = std::make_shared<Texture>(kStartSize, kStartSize, TextureFormat::Alpha8);
    std::fill(_texture->pixels.begin(), _texture->pixels.end(), 0);
    // The white block used by untextured shapes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            _texture->pixels[static_cast<size_t>(y) * _texture->width + x] = 255;
    _entries.clear();
    // Recent slots point into _entries, so the two have to be cleared together.
    std::fill(_recent.begin(), _recent.end(), Recent{});
    _shelfX = 4;
    _shelfY = 0;
    _shelfHeight = 3;
    _texture->version++;
    if (had) _generation++;
}

// Doubles the shorter side, or the height when they are equal: 512 by 512, 512 by 1024, 1024 by
// 1024. Texel positions do not move, so entries and the current shelf stay valid.
void GlyphAtlas::Grow() {
    Texture& t = *_texture;
    int w = t.width, h = t.height;
    int nw = w, nh = h;
    if (h <= w)
        nh = h * 2;
    else
        nw = w * 2;
    std::vector<uint8_t> bigger(static_cast<size_t>(nw) * nh, 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(bigger.data() + static_cast<size_t>(y) * nw, t.pixels.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w));
    t.pixels = std::move(bigger);
    t.width = nw;
    t.height = nh;
    t.version++;
}

// Fills shelves from left to right and stacks them upwards, each as high as its tallest glyph. At
// width 512 with _shelfX at 500, a glyph 20 wide needs 521 and starts a new shelf. Six growths
// lead from 512 by 512 to the largest size, well within 16 attempts.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        Texture& t = *_texture;
        if (_shelfX + w + kPad > t.width) {
            _shelfY += _shelfHeight + kPad;
            _shelfX = 0;
            _shelfHeight = 0;
        }
        if (w + kPad <= t.width && _shelfY + h + kPad <= t.height) {
            x = _shelfX;
            y = _shelfY;
            _shelfX += w + kPad;
            _shelfHeight = std::max(_shelfHeight, h);
            return true;
        }
        if (t.width >= kMaxSize && t.height >= kMaxSize) return false;
        Grow();
    }
    return false;
}

const GlyphAtlas::Entry& GlyphAtlas::Get(Font& font, uint32_t glyph, int pixelSize) {
    // The clamp keeps the size within its 8 bits of the key, between the glyph in the low 32 bits
    // and the font id from bit 40. A size of 300 thus shares the entry of 255.
    pixelSize = std::clamp(pixelSize, 1, 255);
    uint64_t key = (font.id() << 40) | (static_cast<uint64_t>(pixelSize) << 32) | glyph;
    // The shifts bring size and font id into the low bits, so they affect the slot too. A newer
    // key replaces the older one.
    Recent& recent = _recent[(key ^ (key >> 29) ^ (key >> 40)) % kRecent];
    if (recent.key == key) return *recent.entry;
    auto it = _entries.find(key);
    if (it != _entries.end()) {
        recent = {key, &it->second};
        return it->second;
    }
    Entry e;
    Font::Bitmap bm;
    // A glyph without ink, such as a space, or one that fails to rasterise is stored as a blank
    // entry and not tried again.
    if (font.Rasterize(glyph, pixelSize, bm) && bm.width > 0 && bm.height > 0) {
        int x = 0, y = 0;
        if (!Place(bm.width, bm.height, x, y)) {
            // Full at the largest size: start over; texts notice through the generation.
            Reset();
            if (!Place(bm.width, bm.height, x, y)) return _entries[key] = e;
        }
        Texture& t = *_texture;
        // Bitmap rows run from the top, texture rows from the bottom: with y 20 and height 10, row
        // 0 goes to texture row 29.
        for (int r = 0; r < bm.height; ++r)
            std::memcpy(t.pixels.data() + static_cast<size_t>(y + bm.height - 1 - r) * t.width + x,
                        bm.pixels.data() + static_cast<size_t>(r) * bm.width, static_cast<size_t>(bm.width));
        t.version++;
        e = {x, y, bm.width, bm.height, bm.left, bm.top};
    }
    return _entries[key] = e;
}

// ---- layout ----

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    // A bad byte gives one U+FFFD and a step of one byte, so decoding recovers at the next valid
    // start. Text cut off after E2 82 gives two.
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + len <= s.size();
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        for (int k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

TextLayout LayoutText(Font& font, std::string_view utf8, float fontSize, float maxWidth, float lineSpacing) {
    TextLayout out;
    LayoutText(out, font, utf8, fontSize, maxWidth, lineSpacing);
    return out;
}

// Places glyphs with x from 0 and y going down from 0 at the top of the first line. A maxWidth of
// 0 or less turns wrapping off, and empty text gives no lines and zero size.
void LayoutText(TextLayout& out, Font& font, std::string_view utf8, float fontSize, float maxWidth,
                float lineSpacing) {
    out.glyphs.clear();
    out.lines.clear();
    out.width = out.height = 0;
    out.fontSize = fontSize;
    static thread_local std::vector<uint32_t> cps;
    DecodeUtf8(utf8, cps);
    if (cps.empty()) return;
    const float lineHeight = font.lineHeight() * fontSize * lineSpacing;
    const float ascent = font.ascender() * fontSize;
    const bool wrap = maxWidth > 0;

    struct Item {
        uint32_t glyph;
        float x, advance;
        bool space;
    };
    static thread_local std::vector<Item> line;
    line.clear();
    float pen = 0;
    uint32_t prev = 0;
    int lastSpace = -1;

    auto emit = [&](size_t count) {
        int index = static_cast<int>(out.lines.size());
        TextLine tl;
        // At font size 20 with ascender 0.9, line height 1.2 and spacing 1, the baselines are -18,
        // -42, -66.
        tl.baseline = -ascent - lineHeight * static_cast<float>(index);
        for (size_t k = 0; k < count; ++k) {
            const Item& it = line[k];
            // Spaces make no glyph but have already moved x for what follows, so trailing ones do
            // not count in the width.
            if (it.space) continue;
            out.glyphs.push_back({it.glyph, it.x, tl.baseline, index});
            tl.width = std::max(tl.width, it.x + it.advance);
        }
        out.width = std::max(out.width, tl.width);
        out.lines.push_back(tl);
    };
    // Moves the items from `from` on to the start of a fresh line.
    auto carry = [&](size_t from) {
        size_t first = from;
        while (first < line.size() && line[first].space)
            ++first;
        float shift = first < line.size() ? line[first].x : 0;
        size_t n = 0;
        for (size_t k = first; k < line.size(); ++k) {
            line[n] = line[k];
            line[n].x -= shift;
            ++n;
        }
        line.resize(n);
        pen = n ? line.back().x + line.back().advance : 0;
        lastSpace = -1;
        for (size_t k = 0; k < n; ++k)
            if (line[k].space) lastSpace = static_cast<int>(k);
    };

    for (uint32_t cp : cps) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            emit(line.size());
            line.clear();
            pen = 0;
            prev = 0;
            lastSpace = -1;
            continue;
        }
        bool space = cp == ' ' || cp == '\t';
        uint32_t g = font.GlyphIndex(space ? ' ' : cp);
        float adv = font.Advance(g) * fontSize;
        float kern = line.empty() ? 0 : font.Kerning(prev, g) * fontSize;
        float x = pen + kern;
        // Spaces never cause a wrap and may hang past maxWidth.
        if (wrap && !space && x + adv > maxWidth && !line.empty()) {
            bool hasInk = std::any_of(line.begin(), line.end(), [](const Item& it) { return !it.space; });
            // Breaks at the last space and drops it. With advances of 10, no kerning and maxWidth
            // 45, the d of "ab cde" would end at 50, so "ab" is emitted, c moves to x 0 and d
            // lands at 10.
            if (lastSpace >= 0 && hasInk) {
                size_t cut = static_cast<size_t>(lastSpace);
                emit(cut);
                carry(cut + 1);
            } else if (hasInk) {
                // With no space to break at, the word is cut before this glyph.
                emit(line.size());
                line.clear();
                pen = 0;
                lastSpace = -1;
            }
            // The left neighbour may be gone or have moved, so x is worked out again; a glyph that
            // starts the line gets no kerning.
            x = line.empty() ? 0 : pen + font.Kerning(line.back().glyph, g) * fontSize;
        }
        if (space) lastSpace = static_cast<int>(line.size());
        line.push_back({g, x, adv, space});
        pen = x + adv;
        prev = g;
    }
    // Emitted even when empty, so a newline at the end adds a blank line to the height.
    emit(line.size());
    out.height = lineHeight * static_cast<float>(out.lines.size());
}

} // namespace Engine::UI
