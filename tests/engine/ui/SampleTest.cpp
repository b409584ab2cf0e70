// The sample screen end to end: taps through Engine::Input, then the drawn pixels (CPU rasteriser
// over the same draw list the GL pass draws): a filled bar, text ink where the title is.
#include <gtest/gtest.h>

#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/SoftwareRaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {
bool Near(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}
} // namespace

TEST(SampleScreen, TapsCountAndTheDrawnScreenShowsFillAndTitleInk) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    SampleScreen& s = BuildSampleScreen(tw.world());
    tw.Step();
    for (int i = 0; i < 3; ++i) {
        tw.Tap({540, 880}); // PLAY
        tw.Step(3);
    }
    tw.StepSeconds(1);
    EXPECT_EQ(s.counter->text, "Taps: 3");
    EXPECT_FLOAT_EQ(s.progress->value(), 0.7f);

    RgbaImage img;
    Rasterize(tw.world().GetSubsystem<UISystem>().BuildDrawList(), img);
    ASSERT_EQ(img.width, 1080);
    EXPECT_TRUE(Near(img.At(10, 10), kSampleBackground));
    // The bar spans x 140..940 at y 1210..1280; 70% of it is filled.
    EXPECT_TRUE(Near(img.At(300, 1245), kSampleFill));
    EXPECT_TRUE(Near(img.At(680, 1230), kSampleFill));
    EXPECT_FALSE(Near(img.At(860, 1245), kSampleFill));
    int ink = 0;
    for (int y = 1500; y < 1700; ++y)
        for (int x = 0; x < 1080; ++x) {
            Color c = img.At(x, y);
            ink += c.r > 0.8f && c.g > 0.6f && c.b < 0.5f;
        }
    EXPECT_GT(ink, 10000) << "the yellow title is drawn in its band";
}
