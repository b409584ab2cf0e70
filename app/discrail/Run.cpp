#include "app/discrail/Run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/slicer/SliceSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoDecoder.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelScenePlay.h"
#include "game/persistence/StorageManager.h"

namespace DiscRail {

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // An explicit SDL video driver (offscreen in tests, kmsdrm on a console) needs neither.
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (d && *d);
}

const char* StateName(Korvel::GameState s) {
    switch (s) {
    case Korvel::GameState::WaitingToStart:
        return "WaitingToStart";
    case Korvel::GameState::Running:
        return "Running";
    case Korvel::GameState::Complete:
        return "Complete";
    case Korvel::GameState::Fail:
        return "Fail";
    }
    return "?";
}

int RunLevelSceneHeadless(const RunOptions& o) {
    Engine::World world;
    int maxFrames = o.frames > 0 ? o.frames : 45 * 300;
    auto r = o.tapAtFrame > 0 ? Korvel::PlayLevelScene(world, o.levelScene, maxFrames, o.step, o.tapAtFrame)
                              : Korvel::PlayLevelScene(world, o.levelScene, maxFrames, o.step);
    if (r.outcome == Korvel::LevelPlayResult::Outcome::NotLoaded) {
        // The loader has logged why already; saying it twice helps nobody.
        std::fprintf(stderr, "discrail: level scene '%s' did not load\n", o.levelScene.c_str());
        return 2;
    }
    std::printf("discrail level-scene: scene=%s outcome=%s frames=%d time=%.2fs progress=%.3f\n",
                r.scene.c_str(), Korvel::OutcomeName(r.outcome), r.frames, r.seconds, r.progress);
    if (r.outcome == Korvel::LevelPlayResult::Outcome::Complete)
        std::printf("level %s completed\n", r.scene.c_str());
    return r.outcome == Korvel::LevelPlayResult::Outcome::Complete ? 0 : 1;
}

int RunHeadless(const RunOptions& o) {
    if (!o.dataDir.empty()) Engine::DataFolder::Set(o.dataDir);
    Engine::Random::InitState(o.seed);
    // Nobody sees a headless run: the splash keeps its timing but decodes no picture.
    Engine::VideoDecoder::SetPicturesWanted(false);
    if (!o.levelScene.empty()) return RunLevelSceneHeadless(o);
    Engine::World world;
    // The same run whatever the machine's load: each cut lands in the frame after it.
    world.GetSubsystem<Engine::SliceSystem>().SetLockstep(true);
    // Nothing is drawn, but the interface is still laid out for the taps to hit.
    world.GetSubsystem<Engine::RenderSystem>().enabled = false;
    world.GetSubsystem<Engine::UI::UISystem>().autoBuild = false;
    Korvel::GameRoot* game = nullptr;
    if (!o.demo) {
        game = &world.GetSubsystem<Korvel::GameRoot>();
        game->Boot();
    }
    int frames = o.frames > 0 ? o.frames : 450;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        // The same scripted tap as in the window: the middle of the screen, in frame tapAtFrame.
        if (o.tapAtFrame > 0 && i + 1 == o.tapAtFrame)
            Engine::Input::SimulateTap({Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f});
        world.Step(o.step);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string scene = "-";
    const char* state = "-";
    int level = 0;
    if (game) {
        Engine::Scene& active = world.GetSubsystem<Engine::SceneManager>().GetActiveScene();
        scene = active.name();
        if (auto* storage = game->storageManager()) level = storage->CurrentLevel();
        if (auto* lm = active.FindObjectOfType<Korvel::LevelManagerBase>())
            state = StateName(lm->GameState());
    }
    std::printf("discrail headless: scene=%s state=%s level=%d frames=%d seed=%llu time=%.3fs objects=%zu "
                "ms/frame=%.4f data=%s\n",
                scene.c_str(), state, level, frames, static_cast<unsigned long long>(o.seed),
                world.time().time, world.liveComponentCount(), ms / frames,
                Engine::DataFolder::Get().string().c_str());
    return 0;
}

} // namespace DiscRail
