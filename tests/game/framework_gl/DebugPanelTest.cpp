// The debug options panel on the ImGui overlay of a real (offscreen) window, over a real level:
// shown and hidden by the backquote key and by a four-finger tap, and drawn over the level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "engine/content/SceneManager.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/platform/window/ImGuiOverlay.h"
#include "engine/platform/window/OptionsPanel.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "game/flow/GameRoot.h"
#include "game/framework/DebugOptions.h"
#include "support/TestWorld.h"

namespace {
using namespace Engine;

// Queues a synthetic event with just the type and key set. SDL copies it, and nothing reacts until
// Frame pumps the queue.
void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Spreads the fingers by id, so finger 0 sits at x 0.2 and finger 4 at 0.6. Down and up of one id
// share a position, which makes a tap without movement.
void PushFinger(Uint32 type, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = 0.2f + 0.1f * float(id);
    e.tfinger.y = 0.6f;
    SDL_PushEvent(&e);
}

class DebugPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before anything else is built, so that whatever opens files uses the temporary
        // folder.
        DataFolder::Set(data.path());
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.highDpi = false;
        window = GameWindow::Create(o, error);
        // A fatal failure here leaves SetUp before the lines below dereference the window.
        ASSERT_TRUE(window) << error;
        tw = std::make_unique<::Test::TestWorld>();
        tw->world().GetSubsystem<RenderSystem>().SetDevice(&window->device());
        overlay = std::make_unique<ImGuiOverlay>(*window);
        tw->world().GetSubsystem<Korvel::GameRoot>().BuildGlobal();
        panel = std::make_unique<OptionsPanel>(*overlay, Quillon::Lite::DebugOptions::Current().registry());
    }
    // Takes things down in reverse order of use: the panel refers to the overlay, the overlay to
    // the window, and the world's render system holds the window's device. Prefs close last, while
    // the temporary folder still exists.
    void TearDown() override {
        panel.reset();
        overlay.reset();
        tw.reset();
        window.reset();
        Prefs::Close();
    }
    // Runs one whole frame: input first, so that the step sees it, then the world, then the
    // present. The capture pointer stays null for frames whose picture is not needed.
    void Frame(Image* capture = nullptr) {
        EXPECT_TRUE(window->PumpEvents(tw->world()));
        window->BeginFrame();
        tw->Step();
        window->Present(capture);
    }

    ::Test::TempDir data;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<::Test::TestWorld> tw;
    std::unique_ptr<ImGuiOverlay> overlay;
    std::unique_ptr<OptionsPanel> panel;
    std::string error;
};

TEST_F(DebugPanelTest, TheBackquoteKeyShowsAndHidesThePanelAndNeverReachesTheGame) {
    EXPECT_FALSE(overlay->visible());
    // Starts hidden, so three presses give shown, hidden, shown. The panel is left open for the
    // space key check below.
    for (bool shown : {true, false, true}) {
        PushKey(SDL_KEYDOWN, SDLK_BACKQUOTE);
        PushKey(SDL_KEYUP, SDLK_BACKQUOTE);
        Frame();
        EXPECT_EQ(overlay->visible(), shown);
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::Backquote));
    }
    // Other keys leave it as it is.
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYUP, SDLK_SPACE);
    Frame();
    EXPECT_TRUE(overlay->visible());
}

TEST_F(DebugPanelTest, AFourFingerTapTogglesThePanelAndFewerFingersDoNot) {
    struct Case {
        int fingers;
        bool toggles;
    };
    // The cases share one panel and its state carries over: 1 and 3 fingers leave it hidden, 4
    // show it, 5 hide it again. That is why the state before each tap is read afresh.
    for (Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.fingers);
        bool before = overlay->visible();
        for (int i = 0; i < c.fingers; ++i)
            PushFinger(SDL_FINGERDOWN, i);
        Frame();
        EXPECT_EQ(overlay->visible(), before) << "the tap counts when its fingers lift";
        for (int i = 0; i < c.fingers; ++i)
            PushFinger(SDL_FINGERUP, i);
        Frame();
        EXPECT_EQ(overlay->visible(), c.toggles ? !before : before);
    }
}

TEST_F(DebugPanelTest, OpenItDrawsOverTheLevel) {
    auto& scenes = tw->world().GetSubsystem<SceneManager>();
    ASSERT_NE(scenes.LoadScene(1), nullptr);
    Image closed;
    // Lets the level run for ten frames and captures just the last one.
    for (int i = 0; i < 10; ++i)
        Frame(i == 9 ? &closed : nullptr);
    PushKey(SDL_KEYDOWN, SDLK_BACKQUOTE);
    Image open;
    // This frame takes in the key press; the picture is taken one frame later, with the panel
    // already open.
    Frame();
    Frame(&open);
    if (const char* dir = std::getenv("DISCRAIL_SHOTS")) {
        WritePng(std::string(dir) + "/debug_panel_closed.png", closed);
        WritePng(std::string(dir) + "/debug_panel_open.png", open);
    }
    // changedIn uses one offset for both pictures, so their sizes must agree before it runs.
    ASSERT_EQ(open.width, closed.width);
    ASSERT_EQ(open.rgba.size(), closed.rgba.size());
    // The panel opens in the top left corner.
    auto changedIn = [&](int x0, int y0, int x1, int y1) {
        // Counts pixels whose red or green differs, with x1 and y1 exclusive. At four bytes a
        // pixel, a picture 1280 wide has pixel (20, 20) at (20 * 1280 + 20) * 4 = 102480.
        size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                size_t i = (size_t(y) * size_t(open.width) + size_t(x)) * 4;
                n += open.rgba[i] != closed.rgba[i] || open.rgba[i + 1] != closed.rgba[i + 1];
            }
        return n;
    };
    // The area is 180 by 40, or 7200 pixels, so more than a quarter of it has to change.
    EXPECT_GT(changedIn(20, 20, 200, 60), 2000u);
}

} // namespace
