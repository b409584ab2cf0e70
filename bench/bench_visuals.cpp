// The cost of the level's visual styling: one frame of shipped level 1 waiting for its first tap,
// with its clouds and with them switched off (null device: the game's side; GL: with the
// drawing), and one palette application over the whole level, as each level start does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/window/GameWindow.h"
#include "engine/render/RenderSystem.h"
#include "game/flow/LevelScenePlay.h"
#include "game/visuals/ColorPalette.h"
#include "game/visuals/PaletteSetters.h"

namespace {

using namespace Engine;

constexpr float kStep = 1.0f / 45.0f;

// Level 1 live and waiting for its first tap; the decoration off when `decor` is false.
bool LoadLevel(World& world, bool decor, benchmark::State& state) {
    auto r = Korvel::PlayLevelScene(world, "1", 30, kStep, 1 << 30);
    if (r.outcome != Korvel::LevelPlayResult::Outcome::TimedOut) {
        state.SkipWithError(("level 1 did not load: " + r.error).c_str());
        return false;
    }
    GameObject* clouds = nullptr;
    for (GameObject* root : world.ActiveScene().GetRootGameObjects())
        if (root->name() == "Decor") clouds = root;
    if (!clouds) {
        state.SkipWithError("level 1 has no Decor object");
        return false;
    }
    clouds->SetActive(decor);
    return true;
}

void BM_Level1Frame_NullDevice(benchmark::State& state) {
    Log::SetConsole(false);
    std::string dir = "/tmp/discrail-bench-visuals";
    DataFolder::Set(dir);
    World world;
    if (!LoadLevel(world, state.range(0) != 0, state)) return;
    for (auto _ : state)
        world.Step(kStep);
    state.counters["decor"] = double(state.range(0));
    state.counters["slot_users"] = double(world.FindObjectsOfType<Vantor::RendererPaletteBase>().size());
}
BENCHMARK(BM_Level1Frame_NullDevice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_Level1Frame_GL(benchmark::State& state) {
    Log::SetConsole(false);
    DataFolder::Set("/tmp/discrail-bench-visuals");
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.hidden = true;
    o.vsync = false;
    o.highDpi = false;
    std::string error;
    auto window = GameWindow::Create(o, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        World world;
        world.GetSubsystem<RenderSystem>().SetDevice(&window->device());
        if (!LoadLevel(world, state.range(0) != 0, state)) return;
        for (int i = 0; i < 30; ++i) { // shaders and meshes uploaded before the clock runs
            window->BeginFrame();
            world.Step(kStep);
            window->Present();
        }
        window->device().Finish();
        for (auto _ : state) {
            window->BeginFrame();
            world.Step(kStep);
            window->Present();
            window->device().Finish();
        }
        state.counters["decor"] = double(state.range(0));
        state.counters["draw_calls"] =
            double(window->device().stats().meshDraws + window->device().stats().dynamicDraws);
    }
}
BENCHMARK(BM_Level1Frame_GL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Two palettes in turn, so every iteration really recolours every slot user.
void BM_ApplyPaletteToLevel1(benchmark::State& state) {
    Log::SetConsole(false);
    DataFolder::Set("/tmp/discrail-bench-visuals");
    World world;
    if (!LoadLevel(world, true, state)) return;
    auto setup = Vantor::ProjectColorSetup::Instance(world);
    auto* picker = world.FindObjectOfType<Vantor::RandomPalettePicker>();
    if (!setup || !picker || picker->palettes.size() < 2) {
        state.SkipWithError("level 1 has no palette picker with two palettes");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        setup->activePalette = picker->palettes[i++ % 2];
        setup->UpdateSceneMaterialColors(world);
    }
}
BENCHMARK(BM_ApplyPaletteToLevel1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
