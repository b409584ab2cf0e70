#pragma once
// A label: UTF-8 text in one font at `fontSize` canvas units, aligned in its rectangle, wrapped at
// its width when `wrap` is set, and with best-fit the largest size in [minSize, maxSize] that fits
// the rectangle. Glyphs come from the shared atlas at the pixel size the screen needs, so text is
// crisp at any window size; the layout itself does not depend on the screen.
#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
    DR_COMPONENT(Text)
public:
    Text() = default;
    Text(const Text& o);

    std::string text;
    std::shared_ptr<Font> font; // null: the default font
    float fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 40;

    void SetText(std::string s) { text = std::move(s); }

    // The font actually used (null when no font is installed).
    Font* resolvedFont() const;
    // The layout for the current rectangle (after best-fit), cached until something changes.
    const TextLayout& layout();
    float resolvedFontSize() { return layout().fontSize; }
    // Width of the text on one line per paragraph, and height when wrapped at the current width.
    float preferredWidth();
    float preferredHeight();

    void Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) override;
    bool OutputKey(uint64_t& key) const override;

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0, lineSpacing = 0, minSize = 0, maxSize = 0;
        Vector2 box{0, 0};
        bool wrap = false, bestFit = false;
        bool operator==(const Key&) const = default;
    };
    // Whether _key holds the current text and settings for a box of r's size, without copying
    // the text.
    bool KeyIsCurrent(const Rect& r) const;
    void Relayout(const Key& k);

    Key _key;
    bool _hasLayout = false;
    TextLayout _layout;
    // Atlas entries of _layout's glyphs at one pixel size.
    std::vector<GlyphAtlas::Entry> _atlasEntries;
    int _atlasPixelSize = 0;
    int _lastScreenPixelSize = -1; // the size the glyphs covered on screen in the last build
    bool _sizeChangedLastBuild = false;
    uint64_t _atlasGeneration = 0;
};

} // namespace Engine::UI
