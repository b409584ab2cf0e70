// The interface's device pass: the sample screen drawn through real GL over the scene, the texture
// cache against the null device's counts, and the video screen letterboxing the splash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/content/ContentCache.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/NullDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Build.h"
#include "engine/ui/DevicePresenter.h"
#include "engine/ui/Image.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VideoScreen.h"
#include "support/HiddenWindow.h"
#include "support/TestWorld.h"

namespace {
using Engine::Color;
using Engine::Vector2;

const std::string kSplash = DISCRAIL_SOURCE_DIR "/content/video/splash.mp4";

bool Near(Color a, Color b, float tolerance = 0.03f) {
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
           std::fabs(a.b - b.b) < tolerance;
}

// One hidden offscreen window for the suite: making GL contexts is the slow part.
class DevicePass : public ::testing::Test {
protected:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;

    static void SetUpTestSuite() {
        if (!s_window) s_window = ::Test::OpenHiddenWindow(kWidth, kHeight, s_error);
    }

    void SetUp() override {
        ASSERT_TRUE(s_window) << "no offscreen GL context: " << s_error;
        _tw = std::make_unique<::Test::TestWorld>();
        _tw->world().GetSubsystem<Engine::RenderSystem>().SetDevice(&s_window->device());
        s_window->BeginFrame();
    }

    // A camera clearing the frame to `c`, so whatever the interface leaves shows as that colour.
    void AddCamera(Color c) {
        Engine::GameObject* go = _tw->Create("Camera");
        auto* cam = go->AddComponent<Engine::Camera>();
        cam->clearFlags = Engine::CameraClearFlags::SolidColor;
        cam->backgroundColor = c;
    }

    // Steps one frame at the window's size (or `size`) and reads it back.
    Engine::Image Frame(Vector2 size = {0, 0}) {
        s_window->BeginFrame();
        if (size.x > 0) Engine::Screen::SetSize(int(size.x), int(size.y));
        _tw->Step();
        return s_window->device().ReadPixels();
    }

    static inline std::unique_ptr<Engine::GameWindow> s_window;
    static inline std::string s_error;
    std::unique_ptr<::Test::TestWorld> _tw;
};

TEST_F(DevicePass, SampleScreenShowsItsFillAndTitleInkOverTheScene) {
    AddCamera({1, 0, 1, 1});
    Engine::UI::SampleScreen& s = Engine::UI::BuildSampleScreen(_tw->world());
    _tw->Step();
    for (int i = 0; i < 3; ++i) {
        _tw->Tap({kWidth * 0.5f, kHeight * (600.0f / 1920.0f)}); // PLAY
        _tw->Step(3);
    }
    _tw->StepSeconds(1);
    ASSERT_EQ(s.taps(), 3);
    Engine::Image img = Frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    // A quarter of the reference: the fill spans x 42..228 at y 281..293, 70% of it filled.
    EXPECT_FALSE(Near(img.AtScreen(5, 5), {1, 0, 1, 1})) << "the background picture covers the scene";
    EXPECT_TRUE(Near(img.AtScreen(75, 287), Engine::UI::kSampleFill));
    EXPECT_TRUE(Near(img.AtScreen(160, 284), Engine::UI::kSampleFill));
    EXPECT_FALSE(Near(img.AtScreen(215, 287), Engine::UI::kSampleFill));
    EXPECT_FALSE(Near(img.AtScreen(135, 250), Engine::UI::kSampleFill)) << "nothing green below the bar";
    int ink = 0, inkOutside = 0;
    for (int y = 350; y < 440; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Color c = img.AtScreen(x, y);
            bool yellow = c.r > 0.8f && c.g > 0.6f && c.b < 0.5f;
            (y >= 380 && y < 430 ? ink : inkOutside) += yellow;
        }
    EXPECT_GT(ink, 600) << "the yellow title is drawn in its band";
    EXPECT_LT(inkOutside, 20);
}

// A picture read from a file holds its pixels on the CPU only while a device needs them: not from
// load to its first draw, nor once the GPU has its copy. They are made again from the file's bytes,
// the same as the file's, whenever a device needs them (a new device, the window made again).
TEST_F(DevicePass, AFilePictureHoldsItsPixelsOnlyUntilTheGpuHasThemAndMakesThemAgainTheSame) {
    AddCamera({1, 0, 1, 1});
    Engine::UI::BuildSampleScreen(_tw->world());
    // The content cache hands out the screen's own background texture for the same path.
    Engine::ReadContext ctx("test", &_tw->world().GetSubsystem<Engine::ContentCache>());
    std::shared_ptr<Engine::UI::Sprite> background;
    ASSERT_TRUE(Engine::ReadValue(Engine::Json("ui/sample/Background.png"), background, ctx));
    const Engine::UI::Texture& tex = *background->texture;
    auto png = Engine::ReadPng((Engine::ContentCache::DefaultRoot() / "ui/sample/Background.png").string());
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, kWidth) << "one texel a pixel";
    ASSERT_EQ(tex.width, png->width);
    std::vector<uint8_t> bottomRowFirst;
    for (int y = png->height - 1; y >= 0; --y)
        bottomRowFirst.insert(bottomRowFirst.end(), png->rgba.begin() + ptrdiff_t(y) * png->width * 4,
                              png->rgba.begin() + ptrdiff_t(y + 1) * png->width * 4);
    EXPECT_TRUE(tex.pixels.empty()) << "held from load, before anything drew it";

    Engine::Image img = Frame();
    EXPECT_TRUE(tex.pixels.empty()) << "the CPU copy outlived the upload";
    for (auto [x, y] : {std::pair{2, 2}, {135, 10}, {265, 7}})
        EXPECT_TRUE(Near(img.AtScreen(x, y), png->AtScreen(x, y)))
            << "the file's picture at " << x << ", " << y;
    Frame();
    EXPECT_TRUE(tex.pixels.empty()) << "made again for a frame that needs no upload";
    EXPECT_TRUE(tex.Pixels() == bottomRowFirst);

    // A new device gets the picture uploaded anew, and the copy goes again.
    Engine::NullDevice other;
    _tw->world().GetSubsystem<Engine::RenderSystem>().SetDevice(&other);
    tex.ReleasePixels();
    _tw->Step();
    EXPECT_GT(other.liveTextures(), 0u);
    EXPECT_TRUE(tex.pixels.empty());
    EXPECT_TRUE(tex.Pixels() == bottomRowFirst);
    _tw->world().GetSubsystem<Engine::RenderSystem>().SetDevice(&s_window->device());
    Frame(); // the interface lets go of the other device before it goes
}

TEST_F(DevicePass, InterfaceDrawsOnTopOfTheScene) {
    AddCamera({1, 0, 0, 1});
    Engine::UI::Canvas& canvas = Engine::UI::CreateCanvas(_tw->world());
    auto& top = Engine::UI::CreateElement(canvas.rectTransform(), "Top", {0, 0.5f}, {1, 1}, {0.5f, 0.5f},
                                          {0, 0}, {0, 0});
    top.gameObject().AddComponent<Engine::UI::Image>()->color = {0, 0, 1, 1};
    Engine::Image img = Frame();
    EXPECT_TRUE(Near(img.AtScreen(kWidth / 2, kHeight * 3 / 4), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(img.AtScreen(kWidth / 2, kHeight / 4), {1, 0, 0, 1}));
}

// A feedback flash tints the whole screen at once and fades back to the scene over its duration.
TEST_F(DevicePass, AFeedbackFlashTintsTheScreenAndFadesBackToTheScene) {
    AddCamera({0, 0, 1, 1});
    Engine::UI::Canvas& canvas = Engine::UI::CreateCanvas(_tw->world());
    auto& cover = Engine::UI::CreateElement(canvas.rectTransform(), "Flash", {0, 0}, {1, 1}, {0.5f, 0.5f},
                                            {0, 0}, {0, 0});
    auto* image = cover.gameObject().AddComponent<Engine::UI::Image>();
    image->color = {1, 1, 1, 0};
    auto* player = _tw->CreateWith<Engine::FeedbackPlayer>("Feedback");
    Engine::FeedbackStep flash;
    flash.kind = Engine::FeedbackStepKind::Flash;
    flash.duration = 0.4f;
    flash.image = image;
    flash.color = {1, 0, 0, 0.8f};
    player->steps = {flash};

    Color before = Frame().AtScreen(kWidth / 2, kHeight / 2);
    player->Play();
    Engine::Image peak = Frame();
    if (const char* dir = std::getenv("DISCRAIL_SHOTS"))
        Engine::WritePng(std::string(dir) + "/feedback_flash.png", peak, nullptr);
    _tw->StepSeconds(0.5f);
    Color after = Frame().AtScreen(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(before, {0, 0, 1, 1}));
    // The fade has taken its first step by the time the frame draws.
    for (auto [x, y] :
         {std::pair{kWidth / 2, kHeight / 2}, std::pair{2, 2}, std::pair{kWidth - 3, kHeight - 3}}) {
        Color c = peak.AtScreen(x, y);
        EXPECT_GT(c.r, 0.65f) << "red over the blue scene at " << x << "," << y;
        EXPECT_LT(c.b, 0.35f);
    }
    EXPECT_TRUE(Near(after, {0, 0, 1, 1})) << "faded out";
}

struct PictureCase {
    const char* name;
    Vector2 frame;
    Color bars;
    Vector2 inBar;  // a pixel in a bar, or (-1, -1) when the picture fills the frame
    Vector2 inside; // a pixel inside the picture near its edge
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

class VideoScreenCases : public DevicePass, public ::testing::WithParamInterface<PictureCase> {};

// The splash is 540 x 960 (9:16) and its first picture is black.
INSTANTIATE_TEST_SUITE_P(
    DevicePass, VideoScreenCases,
    ::testing::Values(PictureCase{"SameAspect", {90, 160}, {0, 0, 1, 1}, {-1, -1}, {2, 80}},
                      PictureCase{"Wide", {200, 160}, {0, 0, 1, 1}, {50, 80}, {58, 80}},
                      PictureCase{"Tall", {90, 300}, {0, 0, 1, 1}, {45, 65}, {45, 74}},
                      PictureCase{"ClearBars", {200, 160}, {0, 0, 0, 0}, {50, 80}, {58, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(VideoScreenCases, ShowsTheSplashFirstPictureLetterboxed) {
    const PictureCase& c = GetParam();
    const Color clear{1, 0, 1, 1};
    AddCamera(clear);
    Engine::GameObject* go = _tw->Create("Splash");
    auto* player = go->AddComponent<Engine::VideoPlayer>();
    player->path = kSplash;
    auto* screen = go->AddComponent<Engine::UI::VideoScreen>();
    screen->barColor = c.bars;
    player->Play();
    ASSERT_TRUE(player->isStarted()) << player->error();
    Engine::Image img = Frame(c.frame);
    ASSERT_EQ(img.width, int(c.frame.x));

    const Engine::VideoFrame& f = player->CurrentFrame();
    size_t mid = (size_t(f.height / 2) * f.width + f.width / 2) * 4;
    Color first{f.rgba[mid] / 255.0f, f.rgba[mid + 1] / 255.0f, f.rgba[mid + 2] / 255.0f, 1};
    Color centre = img.AtScreen(int(c.frame.x) / 2, int(c.frame.y) / 2);
    EXPECT_TRUE(Near(centre, first, 0.08f)) << "the middle shows the picture";
    EXPECT_FALSE(Near(centre, clear));
    EXPECT_FALSE(Near(img.AtScreen(int(c.inside.x), int(c.inside.y)), c.bars.a > 0 ? c.bars : clear))
        << "the picture reaches its letterbox edge";
    if (c.inBar.x >= 0) {
        EXPECT_TRUE(Near(img.AtScreen(int(c.inBar.x), int(c.inBar.y)), c.bars.a > 0 ? c.bars : clear))
            << "bars beside a picture of another aspect";
    }
}

TEST_F(DevicePass, VideoScreenDrawsNothingBeforeThePlayerStarts) {
    AddCamera({1, 0, 1, 1});
    Engine::GameObject* go = _tw->Create("Splash");
    go->AddComponent<Engine::VideoPlayer>()->path = kSplash;
    go->AddComponent<Engine::UI::VideoScreen>();
    Engine::Image img = Frame();
    EXPECT_TRUE(Near(img.AtScreen(kWidth / 2, kHeight / 2), {1, 0, 1, 1}));
}

// The texture cache, counted by the null device: one upload per version, freed with the interface.
TEST(DevicePresenter, UploadsATextureAgainOnlyWhenItsVersionChanges) {
    ::Test::TestWorld tw;
    auto* null = dynamic_cast<Engine::NullDevice*>(&tw.world().GetSubsystem<Engine::RenderSystem>().device());
    ASSERT_NE(null, nullptr);
    Engine::UI::Canvas& canvas = Engine::UI::CreateCanvas(tw.world());
    auto& rt = Engine::UI::CreateElement(canvas.rectTransform(), "Picture");
    auto tex = std::make_shared<Engine::UI::Texture>(2, 2, Engine::UI::TextureFormat::Rgba8);
    rt.gameObject().AddComponent<Engine::UI::Image>()->sprite = Engine::UI::Sprite::FromTexture(tex);
    auto uploads = [&] { return null->stats().textureUploads; };

    tw.Step();
    const uint64_t afterFirst = uploads();
    EXPECT_GE(afterFirst, 1u);
    EXPECT_GT(null->stats().draws2D, 0u);
    tw.Step(3);
    EXPECT_EQ(uploads(), afterFirst) << "unchanged textures stay on the device";
    tex->pixels[0] = 255;
    ++tex->version;
    tw.Step();
    EXPECT_EQ(uploads(), afterFirst + 1);
    tw.Step(2);
    EXPECT_EQ(uploads(), afterFirst + 1);

    EXPECT_GT(null->liveTextures(), 0u);
    Engine::Destroy(&canvas.gameObject());
    tw.Step();
    EXPECT_EQ(null->liveTextures(), 0u) << "the last canvas going frees the device copies";
}

// A draw list with a stray index or a short texture draws what it can and never reads past its data.
TEST(DevicePresenter, DropsBrokenTrianglesAndTextures) {
    Engine::NullDevice device;
    device.BeginFrame(100, 100);
    Engine::UI::DevicePresenter p;
    p.Bind(&device);
    Engine::UI::DrawList list;
    list.screenWidth = 100;
    list.screenHeight = 100;
    for (int i = 0; i < 3; ++i)
        list.vertices.push_back({{float(i) * 10, 0}, {0, 0}, 255, 255, 255, 255});
    list.indices = {0, 1, 2, 0, 1, 99};
    auto broken = std::make_shared<Engine::UI::Texture>(4, 4, Engine::UI::TextureFormat::Rgba8);
    broken->pixels.resize(3);
    list.commands.push_back({broken, 0, 6});
    list.commands.push_back({nullptr, 3, 300});
    p.Present(list);
    EXPECT_EQ(device.stats().triangles, 1u);
    EXPECT_EQ(p.textureCount(), 0u);
}

} // namespace
