// The outside-service stand-ins' screens drawn through real GL over a plain scene: the banner
// strip at the bottom, the full-screen interstitial and rewarded video, the rating dialog. With
// DISCRAIL_SCREEN_DIR set, each picture is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/window/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/ReviewService.h"
#include "support/HiddenWindow.h"
#include "support/TestWorld.h"

namespace {
using Engine::Color;
using namespace Engine::Sdk;

// Compares red, green and blue, each within the tolerance, and ignores alpha.
bool Near(Color a, Color b, float tolerance = 0.04f) {
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
           std::fabs(a.b - b.b) < tolerance;
}

// The plain scene is filled with this green, so a pixel near it means the game shows there and a
// pixel far from it means something was drawn on top.
const Color kClear{0.2f, 0.6f, 0.3f, 1};

class StandInScreens : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    static void SetUpTestSuite() {
        // One window serves the whole suite. If it can't be opened the pointer stays null and the
        // reason is kept in s_error for SetUp to report.
        if (!s_window) s_window = ::Test::OpenHiddenWindow(kWidth, kHeight, s_error);
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing below or in the
        // tests uses a null window.
        ASSERT_TRUE(s_window) << "no offscreen GL context: " << s_error;
        _tw = std::make_unique<::Test::TestWorld>();
        // Each test has a new world, so its render system has to be given the shared window's
        // device again.
        _tw->world().GetSubsystem<Engine::RenderSystem>().SetDevice(&s_window->device());
        s_window->BeginFrame();
        auto* cam = _tw->Create("Camera")->AddComponent<Engine::Camera>();
        cam->clearFlags = Engine::CameraClearFlags::SolidColor;
        cam->backgroundColor = kClear;
        ads().SetLogFile(_dir.File("ads.jsonl"));
        review().SetLogFile(_dir.File("review.jsonl"));
        LocalAdSettings s;
        // Loads finish well within the 0.2 s steps used below, while both countdowns are long
        // enough for a picture to be taken halfway.
        s.loadDelay = 0.05f;
        s.interstitialSeconds = 5;
        s.rewardedSeconds = 8;
        ads().Configure(s);
        ads().Init("test");
    }

    LocalAdMediationSdk& ads() { return _tw->world().GetSubsystem<LocalAdMediationSdk>(); }
    LocalReviewService& review() { return _tw->world().GetSubsystem<LocalReviewService>(); }

    // Draws one frame and returns its pixels. The world has to step between BeginFrame and
    // ReadPixels, because that step does the drawing; it also moves the simulated time on by a
    // frame.
    Engine::Image Frame(const std::string& name) {
        s_window->BeginFrame();
        _tw->Step();
        Engine::Image img = s_window->device().ReadPixels();
        if (const char* dir = std::getenv("DISCRAIL_SCREEN_DIR"))
            Engine::WritePng(std::string(dir) + "/" + name + ".png", img);
        return img;
    }

    // Static, so it outlives the world that each test creates and destroys, whose render system
    // holds a pointer to its device.
    static inline std::unique_ptr<Engine::GameWindow> s_window;
    static inline std::string s_error;
    ::Test::TempDir _dir;
    // Declared after _dir and so destroyed first, which keeps the log folder in place while the
    // world shuts down.
    std::unique_ptr<::Test::TestWorld> _tw;
};

TEST_F(StandInScreens, TheBannerIsAStripAlongTheBottomAndTheGameShowsAboveIt) {
    ads().LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    _tw->StepSeconds(0.2f);
    ASSERT_TRUE(ads().bannerVisible());
    Engine::Image img = Frame("banner");
    EXPECT_TRUE(Near(img.AtScreen(kWidth / 2, kHeight / 2), kClear));
    // Screen y counts up from the bottom here: row 96 must already be clear of the strip, while
    // row 8 below lies inside it.
    EXPECT_TRUE(Near(img.AtScreen(kWidth / 2, kHeight / 10), kClear)) << "the strip is low and thin";
    // Between the title and the install button the strip is its own white card.
    EXPECT_TRUE(Near(img.AtScreen(int(kWidth * 0.62f), 8), Color{1, 1, 1, 1}, 0.08f));
}

TEST_F(StandInScreens, FullScreenAdvertsCoverTheGame) {
    struct Case {
        const char* name;
        AdFormat format;
    };
    for (Case c : {Case{"interstitial", AdFormat::Interstitial}, Case{"rewarded", AdFormat::Rewarded}}) {
        SCOPED_TRACE(c.name);
        // The rewarded video needs no load call, since it starts loading by itself after Init.
        if (c.format == AdFormat::Interstitial) ads().LoadInterstitial();
        _tw->StepSeconds(0.2f);
        if (c.format == AdFormat::Interstitial)
            ads().ShowInterstitial();
        else
            ads().ShowRewardedVideo();
        ASSERT_EQ(ads().showingFormat(), c.format);
        _tw->StepSeconds(2.0f); // mid-countdown
        Engine::Image img = Frame(c.name);
        for (auto [x, y] :
             {std::pair{10, 10}, std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth - 10, kHeight / 3}})
            EXPECT_FALSE(Near(img.AtScreen(x, y), kClear)) << x << "," << y;
        // The rewarded video closes here, though just 2 of its 8 seconds have played; the
        // interstitial must refuse until its 5 seconds are over.
        ads().CloseShowingAd();
        if (c.format == AdFormat::Interstitial) {
            EXPECT_TRUE(ads().showingFormat()) << "an interstitial closes only after its countdown";
            // With the 2 s already stepped this makes 5.5 s, past the 5 s countdown, so the next
            // close is accepted.
            _tw->StepSeconds(3.5f);
            Frame("interstitial-closable");
            ads().CloseShowingAd();
        }
        EXPECT_FALSE(ads().showingFormat());
        _tw->Step(2);
        // The clear colour back at the centre shows that the advert is gone from the picture as
        // well as from the state.
        EXPECT_TRUE(Near(Frame(std::string(c.name) + "-closed").AtScreen(kWidth / 2, kHeight / 2), kClear));
    }
}

TEST_F(StandInScreens, TheRatingDialogIsACardOverADimmedGame) {
    std::optional<ReviewTicket> ticket;
    // The ticket arrives through the callback while the world steps, so the test waits and checks
    // for it before launching the dialog.
    review().RequestReviewFlow([&](std::optional<ReviewTicket> t, std::string) { ticket = t; });
    _tw->StepSeconds(0.5f);
    ASSERT_TRUE(ticket);
    review().LaunchReviewFlow(*ticket, nullptr);
    ASSERT_TRUE(review().dialogVisible());
    review().SelectStars(4);
    Engine::Image img = Frame("rating");
    Color corner = img.AtScreen(5, 5);
    // The scene's green is 0.6, so the corner has to fall below 0.36. It is dimmed scenery,
    // outside the card.
    EXPECT_LT(corner.g, kClear.g * 0.6f) << "the game is dimmed";
    // Column 60 of 540 at mid height is close to the left edge, yet already on the white card.
    EXPECT_TRUE(Near(img.AtScreen(60, kHeight / 2), Color{1, 1, 1, 1}, 0.08f)) << "the card";
}

} // namespace
