// The window's overlay hook with Dear ImGui on a real (offscreen) window: hidden until asked, then
// drawn over the game's frame, taking the presses that land on its windows and no others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <imgui.h>

#include "engine/platform/window/GameWindow.h"
#include "engine/platform/window/ImGuiOverlay.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}
} // namespace

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.highDpi = false;
        window = GameWindow::Create(o, error);
        ASSERT_TRUE(window) << error;
        tw = std::make_unique<TestWorld>();
        tw->world().GetSubsystem<RenderSystem>().SetDevice(&window->device());
        auto* cam = tw->Create("Camera")->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {0.1f, 0.3f, 0.6f, 1};
        UI::Canvas& canvas = UI::CreateCanvas(tw->world());
        auto& bar =
            UI::CreateElement(canvas.rectTransform(), "Bar", {0, 0}, {1, 0.1f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        bar.gameObject().AddComponent<UI::Image>()->color = {1, 0.8f, 0.1f, 1};
        overlay = std::make_unique<ImGuiOverlay>(*window);
    }
    void TearDown() override {
        overlay.reset();
        tw.reset();
        window.reset();
    }
    // Pumps what was pushed, runs one frame and shows it; true when the game saw a press.
    bool Frame(Image* capture = nullptr) {
        EXPECT_TRUE(window->PumpEvents(tw->world()));
        window->BeginFrame();
        tw->Step();
        bool pressed = tw->world().input().pointerDown;
        window->Present(capture);
        return pressed;
    }

    std::unique_ptr<GameWindow> window;
    std::unique_ptr<TestWorld> tw;
    std::unique_ptr<ImGuiOverlay> overlay;
    std::string error;
};

TEST_F(OverlayTest, HiddenByDefaultItTakesNothingAndDrawsNothing) {
    EXPECT_EQ(ImGuiOverlay::Current(), overlay.get());
    EXPECT_EQ(window->overlay(), overlay.get());
    EXPECT_FALSE(overlay->visible());
    int drawn = 0;
    overlay->AddWindow([&] { ++drawn; });
    Image plain;
    Frame(&plain);
    Push(SDL_MOUSEBUTTONDOWN, 100, 100);
    EXPECT_TRUE(Frame());
    Push(SDL_MOUSEBUTTONUP, 100, 100);
    Frame();
    EXPECT_EQ(drawn, 0);
    // The window shows exactly the game's frame.
    Image shown;
    Frame(&shown);
    EXPECT_EQ(shown.rgba, plain.rgba);
    EXPECT_EQ(shown.width, 540);
}

TEST_F(OverlayTest, ShownItDrawsOverTheInterfaceAndKeepsItsPressesFromTheGame) {
    int clicks = 0;
    overlay->AddWindow([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Tools");
        if (ImGui::Button("Next level", ImVec2(280, 100))) ++clicks;
        ImGui::End();
    });
    overlay->AddWindow([] {
        ImGui::ShowDemoWindow();
        ImGui::SetWindowPos("Dear ImGui Demo", ImVec2(20, 240));
        ImGui::SetWindowSize("Dear ImGui Demo", ImVec2(500, 560));
    });
    Image before;
    Frame(&before);
    overlay->SetVisible(true);
    Image shot;
    Frame();
    Frame(&shot);
    if (const char* dir = std::getenv("DISCRAIL_SHOTS"))
        WritePng(std::string(dir) + "/overlay_imgui.png", shot);
    ASSERT_EQ(shot.width, before.width);
    size_t changed = 0;
    for (size_t i = 0; i < shot.rgba.size(); i += 4)
        changed += shot.rgba[i] != before.rgba[i] || shot.rgba[i + 2] != before.rgba[i + 2];
    EXPECT_GT(changed, size_t(100000)) << "the two windows cover much of the frame";
    // The interface's bar at the bottom is still the game's.
    EXPECT_EQ(shot.rgba[(size_t(950) * shot.width + 270) * 4],
              before.rgba[(size_t(950) * shot.width + 270) * 4]);

    // A press on the button is the overlay's, and clicks it.
    Push(SDL_MOUSEMOTION, 140, 80);
    Push(SDL_MOUSEBUTTONDOWN, 140, 80);
    EXPECT_FALSE(Frame()) << "the game never saw the press";
    Push(SDL_MOUSEBUTTONUP, 140, 80);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);

    // Below the windows the press is the game's, and so is its release over a window.
    Push(SDL_MOUSEBUTTONDOWN, 270, 900);
    EXPECT_TRUE(Frame());
    Push(SDL_MOUSEBUTTONUP, 140, 80);
    Frame();
    EXPECT_TRUE(tw->world().input().pointerUp) << "the release of the game's press reached the game";
    EXPECT_EQ(clicks, 1);

    overlay->SetVisible(false);
    Push(SDL_MOUSEBUTTONDOWN, 140, 80);
    EXPECT_TRUE(Frame()) << "hidden, it takes nothing";
    Push(SDL_MOUSEBUTTONUP, 140, 80);
    Frame();
}

} // namespace Test
