// The sample screen end to end: taps through Engine::Input, then the drawn pixels (CPU rasteriser
// over the same draw list the GL pass draws): the background picture from its PNG file, a filled
// bar, text ink where the title is.
#include <gtest/gtest.h>

#include "engine/content/ContentCache.h"
#include "engine/render/ImageFile.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/SoftwareRaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
           std::fabs(a.b - b.b) < tolerance;
}
} // namespace

TEST(SampleScreen, TapsCountAndTheDrawnScreenShowsFillAndTitleInk) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    SampleScreen& s = BuildSampleScreen(tw.world());
    tw.Step();
    for (int i = 0; i < 3; ++i) {
        tw.Tap({540, 600}); // PLAY
        tw.Step(3);
    }
    tw.StepSeconds(1);
    EXPECT_EQ(s.counter->text, "Taps: 3");
    EXPECT_EQ(s.taps(), 3);
    EXPECT_FLOAT_EQ(s.progress->value(), 0.7f);
    EXPECT_FLOAT_EQ(s.timer->fillAmount, 0.375f) << "three eighths wound back from three quarters";

    RgbaImage img;
    Rasterize(tw.world().GetSubsystem<UISystem>().BuildDrawList(), img);
    ASSERT_EQ(img.width, 1080);
    // The background is the PNG file stretched over the screen (4 screen pixels a texel).
    auto png = ReadPng((ContentCache::DefaultRoot() / "ui/sample/Background.png").string());
    ASSERT_TRUE(png);
    for (auto [x, y] : {std::pair{10, 10}, {540, 40}, {1060, 30}})
        EXPECT_TRUE(Near(img.At(x, y), png->At(x / 4, png->height - 1 - y / 4), 0.03f)) << x << ", " << y;
    // The fill spans x 168..912 at y 1124..1172; 70% of it is filled.
    EXPECT_TRUE(Near(img.At(300, 1148), kSampleFill));
    EXPECT_TRUE(Near(img.At(650, 1135), kSampleFill));
    EXPECT_FALSE(Near(img.At(850, 1148), kSampleFill));
    int ink = 0;
    for (int y = 1500; y < 1700; ++y)
        for (int x = 0; x < 1080; ++x) {
            Color c = img.At(x, y);
            ink += c.r > 0.8f && c.g > 0.6f && c.b < 0.5f;
        }
    EXPECT_GT(ink, 10000) << "the yellow title is drawn in its band";
}
