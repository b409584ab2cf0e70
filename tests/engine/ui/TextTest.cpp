// Text measurement, wrapping and best-fit with the real font found through fontconfig.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Build.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Throwing makes gtest fail the calling test with a message that says what to install, instead of
// the helper dereferencing null.
Font& DefaultFont() {
    auto f = Font::Default();
    if (!f) throw std::runtime_error("no default font: install fonts-dejavu-core");
    return *f;
}

// A line width of 0 turns wrapping off, so this is the natural width of the text.
float Width(const std::string& s, float size = 40) { return LayoutText(DefaultFont(), s, size, 0).width; }

} // namespace

TEST(Font, DefaultIsDejaVuSansFoundThroughFontconfig) {
    auto f = Font::Default();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->family(), "DejaVu Sans");
    // Font metrics are per unit of font size: at size 40 a line is lineHeight() * 40 pixels high.
    EXPECT_GT(f->lineHeight(), 1.0f);
    EXPECT_GT(f->ascender(), 0.5f);
}

TEST(Font, AMissingFamilyIsAClearErrorNotACrash) {
    ::Test::TestWorld tw;
    EXPECT_EQ(Font::Find("No Such Family Qwxz"), nullptr);
    EXPECT_TRUE(Log::Contains("UI font \"No Such Family Qwxz\": not installed", LogLevel::Error));
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(Log::Contains("/nonexistent/font.ttf", LogLevel::Error));
}

// Screens built in code ask for their bold face label by label, and every world loads its fonts
// anew: each ask gives the one face, whose glyphs are rasterised once for all of them.
TEST(Font, AskingForAFaceAgainGivesTheSameFontAndItsGlyphsAreNotRasterisedAgain) {
    auto bold = Font::Find("DejaVu Sans", "Bold");
    ASSERT_TRUE(bold);
    EXPECT_EQ(Font::Find("DejaVu Sans", "Bold"), bold);
    // Loading by path must reach the same object as finding by family and style, so both routes
    // have to share one store of faces.
    EXPECT_EQ(Font::Load(bold->path()), bold);

    Screen::SetSize(1080, 1920);
    // Builds a one-label screen in the given world. The draw list is built directly, without a
    // step, and that is what puts the label's glyphs into the atlas.
    auto label = [](::Test::TestWorld& tw) {
        Canvas& canvas = CreateCanvas(tw.world());
        RectTransform& rt = CreateElement(canvas.rectTransform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0.5f, 0.5f}, {0, 0}, {600, 120});
        Text* t = rt.gameObject().AddComponent<Text>();
        t->text = "Bold 77";
        t->fontSize = 47;
        t->font = Font::Find("DejaVu Sans", "Bold");
        tw.world().GetSubsystem<UISystem>().BuildDrawList();
    };
    {
        ::Test::TestWorld first;
        label(first);
    }
    // The first world is gone by now, while the shared atlas keeps its glyphs. A face loaded anew
    // for the second world would add its own glyphs and raise this count.
    const size_t glyphs = GlyphAtlas::Shared().glyphCount();
    {
        ::Test::TestWorld second;
        label(second);
    }
    EXPECT_EQ(GlyphAtlas::Shared().glyphCount(), glyphs);
}

TEST(TextMeasure, WidthIsTheSumOfAdvancesAndScalesWithSize) {
    Font& f = DefaultFont();
    float w = Width("Hello");
    EXPECT_GT(w, 80);
    EXPECT_LT(w, 140);
    EXPECT_NEAR(Width("Hello", 80), 2 * w, 1e-3f);
    float sum = 0;
    // Works byte by byte because each ASCII character is one code point; other text would have to
    // be decoded first.
    for (char ch : std::string("Hello"))
        sum += f.Advance(f.GlyphIndex(static_cast<unsigned char>(ch))) * 40;
    EXPECT_NEAR(w, sum, 2.0f) << "kerning only nudges";
    EXPECT_LT(Width("iiii"), Width("WWWW")) << "a proportional font";
    EXPECT_EQ(LayoutText(f, "", 40, 0).height, 0);
    // Four lines, since the empty one between the two newlines takes its full height too.
    EXPECT_NEAR(LayoutText(f, "a\nb\n\nc", 40, 0).height, 4 * f.lineHeight() * 40, 1e-3f);
}

// Only line widths are compared, not their text. In "go abcdefghij" the long word does not fit
// after "go", so it starts a new line and is then cut where the width of "abcde" runs out. In "one
// two" the run of spaces at the break counts towards neither line.
TEST(TextMeasure, WrapsAtSpacesAndInsideWordsLongerThanTheLine) {
    struct Case {
        std::string text;
        // Measuring the limit from a string keeps the cases independent of the font's actual
        // metrics.
        std::string widthOf; // the line width is the width of this string (plus a hair)
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", "one two", {"one two", "three"}},
        {"one two three", "one two three", {"one two three"}},
        {"one   two", "one", {"one", "two"}},
        {"first\nsecond line", "second line", {"first", "second line"}},
        {"abcdefghij", "abcde", {"abcde", "fghij"}},
        {"go abcdefghij", "abcde", {"go", "abcde", "fghij"}},
    };
    Font& f = DefaultFont();
    for (const Case& c : cases) {
        // The extra hundredth keeps rounding from wrapping a line that fits exactly.
        TextLayout l = LayoutText(f, c.text, 40, Width(c.widthOf) + 0.01f);
        ASSERT_EQ(l.lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_NEAR(l.lines[i].width, Width(c.lines[i]), 1e-3f) << c.text << " line " << i;
    }
}

TEST(TextMeasure, BadUtf8ShowsReplacementGlyphsAndDoesNotCrash) {
    std::vector<uint32_t> cps;
    // The byte ff can start nothing and becomes one replacement. The byte c3 wants a continuation,
    // but "(" is none, so c3 is replaced and "(" is kept. The cut-off pair e2 82 at the end gives
    // one replacement for each byte.
    DecodeUtf8("a\xff\xc3(b\xe2\x82", cps);
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD, '(', 'b', 0xFFFD, 0xFFFD}));
    // The same vector is passed again, and the check below holds only if decoding clears it first.
    DecodeUtf8("\xc3\xa9\xe2\x82\xac", cps);
    EXPECT_EQ(cps, (std::vector<uint32_t>{0xE9, 0x20AC}));
    EXPECT_GT(Width("a\xff\xfe"), Width("a"));
}

TEST(TextComponent, BestFitPicksTheLargestSizeThatFitsItsRectangle) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform& rt = CreateElement(canvas.rectTransform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {0.5f, 0.5f}, {0, 0}, {400, 120});
    Text* t = rt.gameObject().AddComponent<Text>();
    t->text = "A rather long sentence that has to shrink to fit";
    t->bestFit = true;
    t->minSize = 8;
    t->maxSize = 100;
    // Resolved on demand from the current text and rectangle, with no step or draw before it.
    float size = t->resolvedFontSize();
    EXPECT_LT(size, 100);
    EXPECT_GE(size, 8);
    Font& f = DefaultFont();
    // The text is laid out at the rectangle's width of 400, and its height must stay within 120.
    // The small slack absorbs rounding; the next check shows that the size is not merely one that
    // fits but the largest, to within one unit.
    EXPECT_LE(LayoutText(f, t->text, size, 400).height, 120.001f);
    EXPECT_GT(LayoutText(f, t->text, size + 1, 400).height, 120) << "one size larger no longer fits";

    // Changing the text must give a new size, not the one found for the long sentence.
    t->text = "Hi";
    EXPECT_EQ(t->resolvedFontSize(), 100) << "short text grows to the maximum";
}

TEST(TextComponent, AlignmentPlacesTheInkInTheRectangle) {
    Screen::SetSize(1080, 1920);
    struct Case {
        TextAnchor anchor;
        float expectX; // ink centre, screen pixels
    } cases[] = {
        {TextAnchor::MiddleLeft, 340 + 0}, {TextAnchor::MiddleCenter, 540}, {TextAnchor::MiddleRight, 740}};
    // Each alignment gets a fresh world, so the draw list holds the vertices of this label alone.
    for (const Case& c : cases) {
        ::Test::TestWorld tw;
        Canvas& canvas = CreateCanvas(tw.world());
        RectTransform& rt = CreateElement(canvas.rectTransform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0.5f, 0.5f}, {0, 0}, {400, 100});
        Text* t = rt.gameObject().AddComponent<Text>();
        t->text = "MMMM";
        t->alignment = c.anchor;
        const DrawList& list = tw.world().GetSubsystem<UISystem>().BuildDrawList();
        ASSERT_FALSE(list.vertices.empty());
        // Starts as an inverted box, so the first vertex sets all four bounds.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vertex& v : list.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        // Measured at size 40 while the label keeps its default size, so the left and right cases
        // hold only as long as that default is about 40.
        float w = Width("MMMM");
        // The rectangle is 400 x 100 around (540, 960), so x runs from 340 to 740 and y from 910
        // to 1010. Text against an edge has its centre half its width in from that edge.
        float centre = c.anchor == TextAnchor::MiddleLeft    ? 340 + w / 2
                       : c.anchor == TextAnchor::MiddleRight ? 740 - w / 2
                                                             : 540;
        // The width sums advances while the vertices bound the drawn glyphs, so the two centres
        // can differ by a few pixels.
        EXPECT_NEAR((minX + maxX) / 2, centre, 4) << static_cast<int>(c.anchor);
        EXPECT_GT(minY, 910);
        EXPECT_LT(maxY, 1010);
    }
}

// A label scaling in covers a new pixel size every frame. Its glyphs come from a short ladder of
// sizes meanwhile, not a fresh set per frame (which filled the atlas and cost milliseconds in
// the frames a win screen scaled in), and once at rest it is rasterised at its own size again:
// each glyph quad covers as many screen pixels as its atlas bitmap has.
TEST(TextComponent, AScalingLabelRasterisesAFewSizesAndIsSharpAgainAtRest) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform& rt = CreateElement(canvas.rectTransform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {0.5f, 0.5f}, {0, 0}, {600, 120});
    Text* t = rt.gameObject().AddComponent<Text>();
    t->text = "Qjxz";
    t->fontSize = 61;
    auto& ui = tw.world().GetSubsystem<UISystem>();
    GlyphAtlas& atlas = GlyphAtlas::Shared();

    // Other tests fill the same atlas, so only the growth from here on is counted.
    const size_t before = atlas.glyphCount();
    const int frames = 48;
    for (int i = 0; i <= frames; ++i) {
        // The scale runs from 0.2 to 1 over 49 builds, so the pixel size goes from 61 * 0.2 = 12.2
        // up to 61.
        rt.transform().SetLocalScale(Vector3(0.2f + 0.8f * float(i) / frames));
        ui.BuildDrawList();
    }
    // The text has four different letters, so each size rasterised adds four glyphs. One set for
    // each build would come to far more than the limit of 13.
    const size_t sets = (atlas.glyphCount() - before) / 4;
    EXPECT_LE(sets, 13u) << "the ladder from 12 to 61 pixels has ten steps";

    // The last build of the loop still saw the scale change. This one sees the same scale as the
    // build before it, which is what counts as being at rest.
    const DrawList& list = ui.BuildDrawList(); // a frame at rest
    ASSERT_GE(list.vertices.size(), 4u);
    ASSERT_FALSE(list.commands.empty());
    const Texture& tex = *list.commands.back().texture;
    float minX = 1e9f, maxX = -1e9f, minU = 1e9f, maxU = -1e9f;
    for (size_t v = 0; v < 4; ++v) { // the first glyph's quad
        minX = std::min(minX, list.vertices[v].position.x);
        maxX = std::max(maxX, list.vertices[v].position.x);
        minU = std::min(minU, list.vertices[v].uv.x);
        maxU = std::max(maxU, list.vertices[v].uv.x);
    }
    // The span in texture coordinates times the texture width is the bitmap's width in texels.
    // Equal widths mean one texel for each screen pixel; a glyph borrowed from another size on the
    // ladder would be stretched and differ.
    EXPECT_NEAR(maxX - minX, (maxU - minU) * float(tex.width), 0.01f);
}
