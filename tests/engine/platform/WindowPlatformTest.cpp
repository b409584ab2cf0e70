// The windowed platform: letterboxing, one pointer path, pause reasons and frame deltas, and the
// lifecycle filter on a real (offscreen) SDL window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/platform/Letterbox.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/PointerEvents.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/gl/GlDevice.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

struct LetterboxCase {
    const char* name;
    int dw, dh;
    Rect expected;
};
void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.name; }

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, LargestPortraitAreaCentred) {
    auto& c = GetParam();
    Letterbox lb = Letterbox::Compute(c.dw, c.dh);
    EXPECT_EQ(lb.area, c.expected) << lb.area.x << "," << lb.area.y << " " << lb.area.width << "x"
                                   << lb.area.height;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxTest,
                         ::testing::Values(LetterboxCase{"Exact", 540, 960, {0, 0, 540, 960}},
                                           LetterboxCase{"HighDpi", 1080, 1920, {0, 0, 1080, 1920}},
                                           LetterboxCase{"Wide", 1000, 960, {230, 0, 540, 960}},
                                           LetterboxCase{"TallPhone", 1080, 2340, {0, 210, 1080, 1920}},
                                           LetterboxCase{"Degenerate", 0, 0, {0, 0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
} // namespace

TEST(PointerEventsTest, MapsThroughTheLetterboxWithOriginBottomLeft) {
    PointerEvents p;
    // A 1000 x 960 drawable shown in a 500 x 480 point window (high DPI): bars 230 px each side.
    p.SetGeometry(Letterbox::Compute(1000, 960), 500, 480);
    auto down = p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 250, 0)); // top centre, in points
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, InputEvent::Type::PointerDown);
    EXPECT_EQ(down->position, Vector2(270, 960));
    auto up = p.Translate(Mouse(SDL_MOUSEBUTTONUP, 0, 480)); // released in the left bar: clamped
    ASSERT_TRUE(up);
    EXPECT_EQ(up->position, Vector2(0, 0));
    EXPECT_FALSE(p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 240))); // pressed in a bar: ignored
}

TEST(PointerEventsTest, OneInputPathWithoutSynthesisedDuplicates) {
    PointerEvents p;
    p.SetGeometry(Letterbox::Compute(540, 960), 540, 960);
    // SDL's mouse copy of a touch and its touch copy of the mouse are both dropped.
    EXPECT_FALSE(p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(p.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1, SDL_MOUSE_TOUCHID)));
    auto down = p.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.25f, 1));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->position, Vector2(270, 720));
    // A second finger, or the mouse, while the first finger is down does nothing.
    EXPECT_FALSE(p.Translate(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2)));
    EXPECT_FALSE(p.Translate(Finger(SDL_FINGERUP, 0.1f, 0.1f, 2)));
    EXPECT_FALSE(p.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)));
    auto move = p.Translate(Finger(SDL_FINGERMOTION, 0.5f, 0.5f, 1));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->type, InputEvent::Type::PointerMove);
    auto up = p.Translate(Finger(SDL_FINGERUP, 0.5f, 0.5f, 1));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->type, InputEvent::Type::PointerUp);
    EXPECT_FALSE(p.pointerHeld());
}

TEST(PointerEventsTest, KeysOfTheGameAndTheBackButton) {
    PointerEvents p;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    auto k = p.Translate(e);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->key, KeyCode::Escape);
    e.key.repeat = 1;
    EXPECT_FALSE(p.Translate(e)); // auto-repeat is not a new press
    e.key.repeat = 0;
    e.key.keysym.sym = SDLK_z;
    EXPECT_FALSE(p.Translate(e));
}

TEST(LifecycleTest, PauseReasonsAreSeparate) {
    Lifecycle life;
    int changes = 0;
    life.onPauseChanged.Add([&](bool) { ++changes; });
    life.SetPaused(PauseReason::Player, true);
    EXPECT_TRUE(life.shouldStep()); // the pause screen must still run
    life.SetPaused(PauseReason::Focus, true);
    EXPECT_FALSE(life.shouldStep());
    EXPECT_TRUE(life.shouldRender());
    life.SetPaused(PauseReason::Background, true);
    EXPECT_FALSE(life.shouldRender());
    life.SetPaused(PauseReason::Focus, false);
    EXPECT_FALSE(life.shouldStep()); // still in the background
    EXPECT_FALSE(life.TakeResumed());
    life.SetPaused(PauseReason::Background, false);
    EXPECT_TRUE(life.shouldStep());
    EXPECT_TRUE(life.TakeResumed());
    EXPECT_FALSE(life.TakeResumed()); // once
    EXPECT_TRUE(life.IsPaused(PauseReason::Player));
    life.SetPaused(PauseReason::Player, false);
    EXPECT_FALSE(life.paused());
    EXPECT_EQ(changes, 2); // paused once, resumed once
}

TEST(FramePacerTest, DeltaIsRealTimeClampedAfterAResume) {
    FramePacer pacer;
    EXPECT_FLOAT_EQ(pacer.NextDelta(10.0, false), 1.0f / 60);
    EXPECT_NEAR(pacer.NextDelta(10.02, false), 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(pacer.NextDelta(15.0, true), 1.0f / 60); // five seconds away are not one frame
    EXPECT_FLOAT_EQ(pacer.NextDelta(16.0, false), pacer.maximumDelta);
    EXPECT_NEAR(FramePacer::WaitSeconds(0, 0.01, 30, true), 1.0 / 30 - 0.01, 1e-9);
    EXPECT_EQ(FramePacer::WaitSeconds(0, 0.01, -1, true), 0);
    EXPECT_NEAR(FramePacer::WaitSeconds(0, 0.01, -1, false), 1.0 / 60 - 0.01, 1e-9);
    EXPECT_EQ(FramePacer::WaitSeconds(0, 0.5, 60, false), 0);
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        window = GameWindow::Create(o, error);
        ASSERT_TRUE(window) << error;
    }
    std::unique_ptr<GameWindow> window;
    std::string error;
};

TEST_F(GameWindowTest, BackgroundingSavesAndPausesBeforeThePump) {
    TestWorld tw;
    int saves = 0;
    window->lifecycle().onSave.Add([&] { ++saves; });
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    // The filter ran as the event was posted: nothing has pumped yet.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(window->lifecycle().IsPaused(PauseReason::Background));
    EXPECT_FALSE(window->lifecycle().shouldRender());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window->PumpEvents(tw.world()));
    EXPECT_TRUE(window->lifecycle().shouldStep());
    EXPECT_TRUE(window->lifecycle().TakeResumed());
}

TEST_F(GameWindowTest, BackgroundingFromAnotherThreadSavesBetweenFramesAndPausesAtThePump) {
    TestWorld tw;
    std::atomic<bool> inFrame{false};
    std::vector<bool> savedDuringAFrame;
    window->lifecycle().onSave.Add([&] { savedDuringAFrame.push_back(inFrame); });
    std::atomic<bool> posted{false};
    std::thread os([&] {
        while (!inFrame)
            std::this_thread::yield();
        SDL_Event e{};
        e.type = SDL_APP_WILLENTERBACKGROUND;
        SDL_PushEvent(&e); // the filter runs here, on this thread, in the middle of a frame
        posted = true;
    });
    while (!posted) {
        EXPECT_TRUE(window->PumpEvents(tw.world()));
        Lifecycle::FrameScope frame(window->lifecycle());
        inFrame = true;
        tw.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a frame long enough to be hit
        inFrame = false;
    }
    os.join();
    EXPECT_TRUE(window->PumpEvents(tw.world()));
    ASSERT_EQ(savedDuringAFrame.size(), 1u) << "one save, made before the filter returned";
    EXPECT_FALSE(savedDuringAFrame[0]) << "never beside a frame";
    EXPECT_TRUE(window->lifecycle().IsPaused(PauseReason::Background)) << "the pause arrives with the event";
}

TEST_F(GameWindowTest, PresentingKeepsTheGpuAtMostOneFrameBehind) {
    // Frames heavy enough for the rasteriser to fall behind a main thread that only submits them:
    // without the wait at the present, they would pile up in the driver, each holding its
    // triangles.
    auto& device = window->device();
    std::vector<Vertex2D> quads;
    for (int layer = 0; layer < 300; ++layer)
        for (Vector2 p : {Vector2(0, 0), Vector2(1080, 0), Vector2(1080, 1920), Vector2(0, 0),
                          Vector2(1080, 1920), Vector2(0, 1920)})
            quads.push_back({p, Vector2(0), Color(0.2f, 0.6f, 1.0f, 0.05f)});
    for (int frame = 0; frame < 8; ++frame) {
        window->BeginFrame();
        device.BeginFrame(540, 960);
        device.Draw2D(quads.data(), quads.size(), 0, nullptr);
        window->Present();
        EXPECT_LE(device.framesInFlight(), 1) << "after frame " << frame;
    }
    Image shot = device.ReadPixels();
    ASSERT_EQ(shot.width, 540);
    EXPECT_GT(shot.rgba[(480 * 540 + 270) * 4 + 2], 200) << "the frames were drawn";
}

TEST_F(GameWindowTest, PortraitGameAreaAndQuit) {
    TestWorld tw;
    window->BeginFrame();
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_FALSE(window->contextName().empty());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window->PumpEvents(tw.world()));
}

} // namespace Test
