// Anchors, pivot and canvas scaling at two window sizes, and Transform moves read back as layout.
#include <gtest/gtest.h>

#include "engine/ui/Build.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// One row of the table, worked from anchors to pixels. The bottom band spans the full 1080 wide
// canvas between its anchors; size.x of -100 shrinks that to 980, and the pivot at 0.5 centres it
// on x 540, giving 50 to 1030. Its y runs from the offset 100 up to 300. At 540 x 1280 each of
// these halves.
struct Placement {
    const char* name;
    // Where the two anchors differ on an axis, size is added to the span between them; where they
    // coincide, it is the whole extent.
    Vector2 anchorMin, anchorMax, pivot, position, size;
    bool nestedInTopHalf; // child of a panel stretched over the top half of the screen
    // Expected bottom-left and top-right corners in screen pixels.
    Vector2 bl1080, tr1080; // 1080 x 1920
    // The canvas is taller here (2560 units), so an element anchored to the top moves with it:
    // (2560 - 60) * 0.5 = 1250 for the top-left corner.
    Vector2 bl540, tr540;   // 540 x 1280: scale 0.5, canvas 1080 x 2560
};

const Placement kPlacements[] = {
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {40, -60},
     {200, 100},
     false,
     {40, 1760},
     {240, 1860},
     {20, 1200},
     {120, 1250}},
    {"bottom band with margins",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 100},
     {-100, 200},
     false,
     {50, 100},
     {1030, 300},
     {25, 50},
     {515, 150}},
    {"centre, pivot bottom-right",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {1, 0},
     {0, 0},
     {300, 300},
     false,
     {240, 960},
     {540, 1260},
     {120, 640},
     {270, 790}},
    {"bottom-right of the top half",
     {1, 0},
     {1, 0},
     {1, 0},
     {-10, 10},
     {100, 50},
     true,
     {970, 970},
     {1070, 1020},
     {485, 645},
     {535, 670}},
};

class LayoutTest : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
    // The window size is static and outlives each world, so the 540 x 1280 set in the test body
    // must not leak into later tests.
    void TearDown() override { Screen::SetSize(1080, 1920); }
};

// Corner 0 is the bottom-left and corner 2 the top-right; for an unrotated rectangle these two fix
// the other two.
void ExpectCorners(RectTransform& rt, Vector2 bl, Vector2 tr) {
    Vector3 c[4];
    rt.GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, bl.x, 0.01f);
    EXPECT_NEAR(c[0].y, bl.y, 0.01f);
    EXPECT_NEAR(c[2].x, tr.x, 0.01f);
    EXPECT_NEAR(c[2].y, tr.y, 0.01f);
}

} // namespace

TEST_P(LayoutTest, PlacesByAnchorsAndPivotAtBothWindowSizes) {
    const Placement& p = GetParam();
    ::Test::TestWorld tw;
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform* parent = &canvas.rectTransform();
    if (p.nestedInTopHalf)
        parent = &CreateElement(*parent, "TopHalf", {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform& rt =
        CreateElement(*parent, "Element", p.anchorMin, p.anchorMax, p.pivot, p.position, p.size);

    tw.Step();
    ExpectCorners(rt, p.bl1080, p.tr1080);

    // The same world and element are resized, so this also covers laying out again, not just a
    // first layout.
    Screen::SetSize(540, 1280);
    tw.Step();
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    ExpectCorners(rt, p.bl540, p.tr540);
    EXPECT_EQ(rt.anchoredPosition(), p.position) << "a resize keeps the authored offset";
}

// gtest accepts only letters, digits and underscores in these names, and they must stay distinct
// after the replacement below.
INSTANTIATE_TEST_SUITE_P(Placements, LayoutTest, ::testing::ValuesIn(kPlacements), [](const auto& info) {
    std::string s = info.param.name;
    for (auto& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

// The blend is a geometric mean: 2160 x 1920 has ratios 2 and 1, and a match of 0.5 gives sqrt(2),
// where a linear blend would give 1.5.
TEST(CanvasScale, BlendsWidthAndHeightMatchInLogSpace) {
    struct Case {
        Vector2 screen;
        float match, scale;
    } cases[] = {
        {{1080, 1920}, 0, 1},
        {{540, 960}, 0, 0.5f},
        {{1440, 1920}, 0, 4.0f / 3},
        {{1440, 1920}, 1, 1},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1080, 2400}, 1, 1.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(RectTransformTransform, MovesOfTheTransformAreKeptAndReadBackAsAnchoredPosition) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Canvas& canvas = CreateCanvas(tw.world());
    RectTransform& target =
        CreateElement(canvas.rectTransform(), "Target", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100});
    // Anchored to the opposite corner from the target, so equal world positions need different
    // anchored positions.
    RectTransform& icon =
        CreateElement(canvas.rectTransform(), "Icon", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100});
    tw.Step();
    EXPECT_EQ(target.transform().position(), Vector3(980, 1820, 0)) << "world positions are screen pixels";

    // What a move tween does on its last step: set the world position to the target's.
    icon.transform().SetPosition(target.transform().position());
    // Layout runs again in these steps and must not put the icon back at (100, 100).
    tw.Step(2);
    EXPECT_EQ(icon.transform().position(), Vector3(980, 1820, 0));
    EXPECT_EQ(icon.anchoredPosition(), Vector2(980, 1820));

    Screen::SetSize(540, 960);
    tw.Step();
    EXPECT_EQ(icon.transform().position(), Vector3(490, 910, 0))
        << "it now scales with the canvas like any element";
    Screen::SetSize(1080, 1920);
}
