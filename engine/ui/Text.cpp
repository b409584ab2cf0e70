#include "engine/ui/Text.h"

#include <cmath>

namespace Engine::UI {

Text::Text(const Text& o)
    : Graphic(o), text(o.text), font(o.font), fontSize(o.fontSize), alignment(o.alignment), wrap(o.wrap),
      lineSpacing(o.lineSpacing), bestFit(o.bestFit), minSize(o.minSize), maxSize(o.maxSize) {}

Font* Text::resolvedFont() const { return font ? font.get() : Font::Default().get(); }

bool Text::KeyIsCurrent(const Rect& r) const {
    return _key.text == text && _key.font == resolvedFont() && _key.fontSize == fontSize &&
           _key.lineSpacing == lineSpacing && _key.minSize == minSize && _key.maxSize == maxSize &&
           _key.box == r.size() && _key.wrap == wrap && _key.bestFit == bestFit;
}

void Text::Relayout(const Key& k) {
    if (&k != &_key) _key = k;
    _hasLayout = true;
    _atlasEntries.clear();
    _atlasPixelSize = 0;
    Font* f = const_cast<Font*>(k.font);
    if (!f) {
        _layout = TextLayout{};
        return;
    }
    float maxW = k.wrap ? std::max(k.box.x, 1e-3f) : 0;
    if (!k.bestFit) {
        LayoutText(_layout, *f, k.text, k.fontSize, maxW, k.lineSpacing);
        return;
    }
    // The largest whole size that fits: binary search, since taller text never fits better.
    int lo = static_cast<int>(std::floor(std::max(1.0f, k.minSize)));
    int hi = static_cast<int>(std::floor(std::max(static_cast<float>(lo), k.maxSize)));
    auto fits = [&](const TextLayout& l) {
        return l.height <= k.box.y + 1e-3f && (k.wrap || l.width <= k.box.x + 1e-3f);
    };
    TextLayout best = LayoutText(*f, k.text, static_cast<float>(lo), maxW, k.lineSpacing);
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        TextLayout l = LayoutText(*f, k.text, static_cast<float>(mid), maxW, k.lineSpacing);
        if (fits(l)) {
            lo = mid;
            best = std::move(l);
        } else {
            hi = mid - 1;
        }
    }
    _layout = std::move(best);
}

const TextLayout& Text::layout() {
    const Rect r = rectTransform().rect();
    if (!_hasLayout || !KeyIsCurrent(r)) {
        // In place: a label that changes every frame keeps its key's and layout's storage.
        _key.text = text;
        _key.font = resolvedFont();
        _key.fontSize = fontSize;
        _key.lineSpacing = lineSpacing;
        _key.minSize = minSize;
        _key.maxSize = maxSize;
        _key.box = r.size();
        _key.wrap = wrap;
        _key.bestFit = bestFit;
        Relayout(_key);
    }
    return _layout;
}

float Text::preferredWidth() {
    Font* f = resolvedFont();
    if (!f) return 0;
    return LayoutText(*f, text, bestFit ? resolvedFontSize() : fontSize, 0, lineSpacing).width;
}

float Text::preferredHeight() { return layout().height; }

bool Text::OutputKey(uint64_t& key) const {
    // Built last at a ladder size (an animation was under way): build again, so that a label come
    // to rest is rasterised at its own size.
    if (_atlasPixelSize != 0 && _atlasPixelSize != _lastScreenPixelSize) return false;
    uint64_t h = 1469598103934665603ull;
    HashInto(h, text);
    HashInto(h, resolvedFont());
    HashInto(h, fontSize);
    HashInto(h, alignment);
    HashInto(h, wrap);
    HashInto(h, lineSpacing);
    HashInto(h, bestFit);
    HashInto(h, minSize);
    HashInto(h, maxSize);
    key = h;
    return true;
}

namespace {
// The smallest size of the ladder 4 * 2^(k/4) that is at least `px` (so glyphs are only ever
// drawn smaller than rasterised, never blown up); the smallest sizes are kept as they are.
int AnimatedPixelSize(int px) {
    if (px <= 4) return px;
    float step = 4.0f;
    while (std::round(step) < static_cast<float>(px))
        step *= 1.18920712f;
    return static_cast<int>(std::min(std::round(step), 255.0f));
}
} // namespace

void Text::Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) {
    const TextLayout& l = layout();
    Font* f = const_cast<Font*>(_key.font);
    if (!f || l.glyphs.empty() || l.fontSize <= 0) return;
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // Rasterise at the size the glyphs cover on screen, so a label at rest is pixel-sharp. While
    // that size changes from frame to frame (a screen scaling in, a punch), the glyphs come from a
    // ladder of sizes a quarter octave apart, shared by every animating label: otherwise each
    // frame of the animation rasterises a whole new set of glyphs and floods the atlas.
    float rasterPx = std::round(l.fontSize * out.pixelsPerUnit);
    const int screenPx = static_cast<int>(std::clamp(rasterPx, 1.0f, 255.0f));
    // A size set once (a new font size, a screen laid out anew) is taken as it is; a second change
    // in a row is an animation.
    const bool changed = _lastScreenPixelSize >= 0 && screenPx != _lastScreenPixelSize;
    const bool resting = !changed || !_sizeChangedLastBuild;
    _sizeChangedLastBuild = changed;
    _lastScreenPixelSize = screenPx;
    const int px = resting ? screenPx : AnimatedPixelSize(screenPx);
    if (px != _atlasPixelSize || _atlasGeneration != atlas.generation() ||
        _atlasEntries.size() != l.glyphs.size()) {
        _atlasEntries.clear();
        _atlasEntries.reserve(l.glyphs.size());
        for (const PlacedGlyph& g : l.glyphs)
            _atlasEntries.push_back(atlas.Get(*f, g.glyph, px));
        // A reset while filling voids the earlier entries: fill once more against the new atlas.
        if (_atlasGeneration != 0 && _atlasGeneration != atlas.generation()) {
            _atlasEntries.clear();
            for (const PlacedGlyph& g : l.glyphs)
                _atlasEntries.push_back(atlas.Get(*f, g.glyph, px));
        }
        _atlasPixelSize = px;
        _atlasGeneration = atlas.generation();
    }
    float unitsPerPixel = l.fontSize / static_cast<float>(px);
    int col = static_cast<int>(alignment) % 3;
    int row = static_cast<int>(alignment) / 3;
    float top = rect.y + rect.height;
    if (row == 1) top -= (rect.height - l.height) * 0.5f;
    if (row == 2) top = rect.y + l.height;
    const Affine2& m = out.matrix;
    bool snap = std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f &&
                std::fabs(m.a * unitsPerPixel - 1.0f) < 1e-3f &&
                std::fabs(m.d * unitsPerPixel - 1.0f) < 1e-3f;
    for (size_t i = 0; i < l.glyphs.size(); ++i) {
        const GlyphAtlas::Entry& e = _atlasEntries[i];
        if (e.width == 0) continue;
        const PlacedGlyph& g = l.glyphs[i];
        const TextLine& line = l.lines[static_cast<size_t>(g.line)];
        float x0 = rect.x;
        if (col == 1) x0 += (rect.width - line.width) * 0.5f;
        if (col == 2) x0 += rect.width - line.width;
        Vector2 mn{x0 + g.x + static_cast<float>(e.left) * unitsPerPixel,
                   top + g.baseline + static_cast<float>(e.top - e.height) * unitsPerPixel};
        Vector2 mx = mn + Vector2(static_cast<float>(e.width), static_cast<float>(e.height)) * unitsPerPixel;
        out.AddGlyph(mn, mx, {static_cast<float>(e.x), static_cast<float>(e.y)},
                     {static_cast<float>(e.x + e.width), static_cast<float>(e.y + e.height)}, finalColor,
                     snap);
    }
}

} // namespace Engine::UI
