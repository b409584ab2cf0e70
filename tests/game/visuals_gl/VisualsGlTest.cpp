// The visual styling components through the real GL device (SDL's offscreen driver): per-renderer
// toon colours reach the draws, the blinking outline shows and fades, and the camera's greyscale
// pass greys the picture. Set DISCRAIL_SHOTS=DIR to keep the frames as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/visuals/MaterialBlockSetters.h"
#include "game/visuals/OutlineBlinker.h"
#include "game/visuals/ScreenPasses.h"
#include "support/HiddenWindow.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Vantor;

// Renders small scenes through a real GL device and judges them by the pixels read back. One
// hidden window is shared by the whole suite, while each test gets a new world with a tagged
// camera at z -6, a light and a plain light background. A test makes a box with Box, sets its
// components, activates it, then calls Frame, which advances the world one step and returns the
// picture. At and DarkPixels turn that picture into a colour or a count to compare.
class VisualsGl : public ::testing::Test {
protected:
    static constexpr int kW = 180, kH = 320;
    static void SetUpTestSuite() {
        // The window is static and kept, so a repeated run of the suite reuses it. A failed
        // opening leaves it null, and SetUp then fails with s_error before the test body runs.
        if (!s_window) s_window = ::Test::OpenHiddenWindow(kW, kH, s_error);
    }
    void SetUp() override {
        ASSERT_TRUE(s_window) << s_error;
        tw = std::make_unique<::Test::TestWorld>(0.02f);
        tw->world().GetSubsystem<RenderSystem>().SetDevice(&s_window->device());
        auto* cam = tw->Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -6});
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0.8f, 0.8f, 0.8f, 1);
        auto* sun = tw->Create("Sun");
        sun->transform().SetRotation(Math::Euler(20, 10, 0));
        sun->AddComponent<Light>();
    }
    // An inactive box, so its components' fields are in place before they wake.
    GameObject* Box(Vector3 at, MaterialPtr m, float size = 1.4f) {
        auto* go = tw->Create("Box");
        go->SetActive(false);
        go->transform().SetPosition(at);
        go->AddComponent<MeshRenderer>(MeshBuilder::Box(Vector3(size)), std::move(m));
        return go;
    }
    Image Frame(const char* shot) {
        s_window->BeginFrame();
        // The step draws the scene, so it has to sit between BeginFrame and ReadPixels. Each call
        // therefore also moves game time on by 0.02 s.
        tw->Step();
        Image img = s_window->device().ReadPixels();
        if (const char* dir = std::getenv("DISCRAIL_SHOTS"))
            WritePng(std::string(dir) + "/" + shot + ".png", img);
        return img;
    }
    // Pixel at world point p (camera at z -6 looking along +Z, 60 degrees vertical).
    Color At(const Image& img, Vector3 p) {
        Vector3 s = camera->WorldToScreenPoint(p);
        return img.AtScreen(int(s.x), int(s.y));
    }
    // Pixels much darker than both the background and the box faces: outline.
    static int DarkPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color c = img.At(x, y);
                // The test outline sums to 0.05 + 0.05 + 0.1 = 0.2 and counts as dark, while the
                // background sums to 2.4.
                if (c.r + c.g + c.b < 0.45f) ++n;
            }
        return n;
    }

    static std::unique_ptr<GameWindow> s_window;
    static std::string s_error;
    std::unique_ptr<::Test::TestWorld> tw;
    Camera* camera = nullptr;
};
std::unique_ptr<GameWindow> VisualsGl::s_window;
std::string VisualsGl::s_error;

TEST_F(VisualsGl, BlockSettersGiveRenderersSharingOneMaterialTheirOwnColours) {
    auto shared = Material::Create("Toon");
    for (auto [x, c] : {std::pair{-1.2f, Color(0.95f, 0.2f, 0.2f, 1)}, {1.2f, Color(0.2f, 0.3f, 0.95f, 1)}}) {
        // Boxes 1.4 wide at x -1.2 and 1.2 end at -0.5 and 0.5, so neither covers the other's
        // sample point.
        GameObject* go = Box({x, 0, 0}, shared);
        go->AddComponent<ToonMaterialBlockSetter>()->color = c;
        go->SetActive(true);
    }
    Image img = Frame("block-setters");
    // z -0.7 is the middle of the face towards the camera, half of the 1.4 box size in front of
    // its centre.
    Color left = At(img, {-1.2f, 0, -0.7f}), right = At(img, {1.2f, 0, -0.7f});
    EXPECT_GT(left.r, left.b + 0.3f) << "left box red";
    EXPECT_GT(right.b, right.r + 0.3f) << "right box blue";
    // The shared material is still white, so the two colours came from the renderers' own blocks
    // and not from edits to the material.
    EXPECT_EQ(shared->color(), Color::White());
}

TEST_F(VisualsGl, TheBlinkingOutlineIsHiddenShownAndFades) {
    auto m = Material::Create("Toon");
    m->SetColor("_OutlineColor", Color(0.05f, 0.05f, 0.1f, 1));
    m->SetFloat("_Outline", 0.08f);
    GameObject* go = Box({0, 0, 0}, m);
    auto* blinker = go->AddComponent<OutlineBlinker>();
    blinker->meshRenderer = go->GetComponent<MeshRenderer>();
    blinker->delay = 1.0f;
    go->SetActive(true);

    int hidden = DarkPixels(Frame("blink-hidden"));
    blinker->StartBlinking();
    int shown = DarkPixels(Frame("blink-shown"));
    // Half of the 1 s delay. An even mix of outline and background would sum to about 1.3, far
    // above the 0.45 limit, so the ring drops out of the dark count.
    tw->StepSeconds(0.5f);
    Image half = Frame("blink-half");
    EXPECT_LT(hidden, 20);
    EXPECT_GT(shown, 200) << "a ring around the box";
    EXPECT_LT(DarkPixels(half), shown / 2)
        << "half way the ring is half faded, lighter than the dark threshold";
    blinker->StopBlinking();
    // Stopping does not hide the outline: it comes back at full strength, whatever point the fade
    // had reached.
    EXPECT_GE(DarkPixels(Frame("blink-stopped")), shown - 20);
}

TEST_F(VisualsGl, TheGreyscalePassOnTheCameraGreysThePicture) {
    GameObject* go = Box({0, 0, 0}, Material::Create("Toon"));
    go->AddComponent<ToonMaterialBlockSetter>()->color = Color(0.1f, 0.9f, 0.2f, 1);
    go->SetActive(true);
    auto* pass = camera->gameObject().AddComponent<TestRenderImage>();
    // With the amount at 0 the pass is already on the camera but must leave the green alone, so
    // the grey seen later is due to the amount and not to the pass being present.
    pass->greyScaleAmount = 0;
    Color colour = At(Frame("grey-off"), {0, 0, -0.7f});
    EXPECT_GT(colour.g, colour.r + 0.3f);
    pass->greyScaleAmount = 1;
    Color grey = At(Frame("grey-on"), {0, 0, -0.7f});
    // Grey means equal channels, so they are compared with each other and no particular brightness
    // is required.
    EXPECT_NEAR(grey.r, grey.g, 0.03f);
    EXPECT_NEAR(grey.g, grey.b, 0.03f);
}

} // namespace
