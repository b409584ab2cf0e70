// Headless autoplay against real time: the bot plays whole levels through the real game (boot,
// level flow, enemies, discs, cuts on the slicer's workers delivered at a fixed frame, screens),
// and the run's game seconds are set against the wall-clock seconds it took. The goal is a
// hundred times real time or more.
//
//   BM_AutoplayEncounterLevel: the encounter test level (runners, hoverers, shooters with
//     hostages, a shielded enemy: 13 kills), loaded directly.
//   BM_AutoplayShippedLevels: every level of the build list, from the boot scene on.
//
// Counters: realtime_x (game seconds per wall second), game_s, levels, kills, discs; a run the
// bot did not win is reported as an error, so a number from a broken run is never read as speed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/content/BuildList.h"
#include "engine/content/ContentCache.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/video/VideoDecoder.h"
#include "game/autoplay/AutoplaySession.h"

namespace {

using namespace Korvel::Autoplay;

struct Outcome {
    double game = 0, wall = 0;
    int levels = 0, won = 0, kills = 0, discs = 0;
};

Outcome PlayOnce(const AutoplayOptions& options) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / "discrail-bench-autoplay";
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);
    Engine::DataFolder::Set(data);
    Outcome out;
    {
        Engine::World world;
        AutoplaySession session(world, options);
        session.print = [](const std::string&) {};
        std::string error;
        if (!session.Begin(error)) return out;
        auto start = std::chrono::steady_clock::now();
        double game0 = world.time().realtime;
        for (int frame = 0; frame < 45 * 3600 && !session.Finished(); ++frame) {
            session.BeforeFrame();
            world.Step(session.step());
            session.AfterFrame();
        }
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out.game = world.time().realtime - game0;
        for (const auto& l : session.lines()) {
            ++out.levels;
            out.won += l.complete;
            out.kills += l.kills;
            out.discs += l.discs;
        }
    }
    Engine::KeyValueStore::CloseDefault();
    Engine::Prefs::Close();
    fs::remove_all(data, ec);
    return out;
}

void Report(benchmark::State& state, const AutoplayOptions& options) {
    Engine::Log::SetConsole(false);
    Engine::VideoDecoder::SetPicturesWanted(false);
    Outcome total;
    for (auto _ : state) {
        Outcome o = PlayOnce(options);
        state.SetIterationTime(o.wall);
        total.game += o.game;
        total.wall += o.wall;
        total.levels += o.levels;
        total.won += o.won;
        total.kills += o.kills;
        total.discs += o.discs;
        if (o.levels == 0 || o.won != o.levels) {
            state.SkipWithError("the bot did not win every level: no speed to report");
            break;
        }
    }
    state.counters["realtime_x"] = total.wall > 0 ? total.game / total.wall : 0;
    state.counters["game_s"] = total.game / double(std::max<int64_t>(1, state.iterations()));
    state.counters["levels"] = total.levels / double(std::max<int64_t>(1, state.iterations()));
    state.counters["kills"] = total.kills / double(std::max<int64_t>(1, state.iterations()));
    state.counters["discs"] = total.discs / double(std::max<int64_t>(1, state.iterations()));
}

void BM_AutoplayEncounterLevel(benchmark::State& state) {
    AutoplayOptions o;
    o.sceneFile = "scenes/test/encounters.json";
    o.levelTimeLimit = 200;
    o.drawn = false;
    Report(state, o);
}
BENCHMARK(BM_AutoplayEncounterLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoplayShippedLevels(benchmark::State& state) {
    // The build list names its level scenes by their numbers.
    int levels = 0;
    {
        Engine::World probe;
        Engine::BuildList list;
        Engine::ContentError error;
        if (Engine::BuildList::Read(probe.GetSubsystem<Engine::ContentCache>(), list, error))
            for (const auto& entry : list.scenes)
                levels +=
                    !entry.name.empty() && entry.name.find_first_not_of("0123456789") == std::string::npos;
    }
    AutoplayOptions o;
    o.firstLevel = 1;
    o.lastLevel = std::max(1, levels);
    o.drawn = false;
    Report(state, o);
}
BENCHMARK(BM_AutoplayShippedLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
