#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/discrail/DemoScene.h"
#include "app/discrail/Run.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SqliteDb.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/platform/window/ImGuiOverlay.h"
#include "engine/platform/window/OptionsPanel.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/framework/DebugOptions.h"
#include "game/persistence/SafeSave.h"

namespace DiscRail {
namespace {
double Now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }
} // namespace

int RunWindowed(const RunOptions& o) {
    if (o.demo) return RunWindowed(o, BuildDemoScene);
    if (!o.levelScene.empty())
        return RunWindowed(o, [scene = o.levelScene](Engine::World& world) {
            world.GetSubsystem<Korvel::GameRoot>().BuildGlobal();
            Korvel::LoadLevelScene(world, scene);
        });
    return RunWindowed(o, [](Engine::World& world) { world.GetSubsystem<Korvel::GameRoot>().Boot(); });
}

int RunWindowed(const RunOptions& o, const std::function<void(Engine::World&)>& build,
                const FrameHooks& hooks) {
    if (!o.dataDir.empty()) Engine::DataFolder::Set(o.dataDir);
    Engine::Random::InitState(o.seed);
    bool shot = !o.screenshot.empty();
    // A screenshot needs no screen: without a display, draw offscreen.
    if (shot && !DisplayAvailable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

    Engine::WindowOptions wo;
    wo.hidden = false;
    std::string error;
    auto window = Engine::GameWindow::Create(wo, error);
    if (!window) {
        std::fprintf(stderr, "discrail: %s\n", error.c_str());
        return 1;
    }
    // Tool panels draw here; hidden until a panel shows it.
    Engine::ImGuiOverlay overlay(*window);
    Engine::World world;
    auto& renderer = world.GetSubsystem<Engine::RenderSystem>();
    renderer.SetDevice(&window->device());
    // Backgrounding or quitting may be the last moment the app runs: save the save file at once
    // and wait for the preferences' and the save file's writer threads to put what they hold on
    // disk. A failed save is logged and the game goes on.
    window->lifecycle().onSave.Add([&world] {
        Engine::SqliteDb::FlushAll();
        auto* root = world.FindSubsystem<Korvel::GameRoot>();
        if (!root || !root->built()) return;
        if (auto* save = root->global().TryResolve<Quillon::Lite::ISaveSystem>())
            if (Quillon::Lite::SaveOrReport(*save, Quillon::Lite::SaveMode::Force, "on leaving the game"))
                Engine::Log::Info("discrail: saved for the background");
    });
    build(world);
    // The debug options need the game's global part; the backquote key or a four-finger tap shows them.
    std::optional<Engine::OptionsPanel> debugPanel;
    if (auto* root = world.FindSubsystem<Korvel::GameRoot>(); root && root->built())
        debugPanel.emplace(overlay, Quillon::Lite::DebugOptions::Current().registry());

    Engine::FramePacer pacer;
    int frame = 0;
    int result = 0;
    for (;;) {
        if (!window->PumpEvents(world)) break;
        auto& life = window->lifecycle();
        // A screenshot run is deterministic: fixed steps, and pauses do not hold it up.
        if (!shot && !life.shouldStep()) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        double start = Now();
        float dt = shot || hooks.fixedStep ? o.step : pacer.NextDelta(start, life.TakeResumed());
        const bool fast = hooks.fast && hooks.fast();
        // A save asked for from another thread (a phone going to the background) waits for this.
        std::optional<Engine::Lifecycle::FrameScope> frameScope(std::in_place, life);
        window->BeginFrame();
        // A scripted tap (screenshots and demonstrations of play) lands in the middle of the screen.
        if (o.tapAtFrame > 0 && frame + 1 == o.tapAtFrame)
            Engine::Input::SimulateTap({Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f});
        renderer.enabled = (shot || life.shouldRender()) && !fast;
        if (hooks.before) hooks.before();
        world.Step(dt);
        ++frame;
        const bool going = !hooks.after || hooks.after();
        if (shot && frame >= o.screenshotFrame) {
            Engine::Image img = window->device().ReadPixels();
            std::string err;
            if (Engine::WritePng(o.screenshot, img, &err)) {
                std::printf("discrail: wrote %s (%dx%d) at frame %d\n", o.screenshot.c_str(), img.width,
                            img.height, frame);
            } else {
                std::fprintf(stderr, "discrail: %s\n", err.c_str());
                result = 1;
            }
            break;
        }
        if (renderer.enabled) window->Present();
        frameScope.reset();
        if (o.frames > 0 && frame >= o.frames) break;
        if (!going) break;
        if (fast) continue;
        double wait = Engine::FramePacer::WaitSeconds(start, Now(), world.time().targetFrameRate,
                                                      window->vsync() != Engine::VsyncMode::Off);
        if (wait > 0) SDL_Delay(Uint32(wait * 1000.0));
    }
    if (hooks.end) hooks.end();
    return result;
}

} // namespace DiscRail
