// The main thread's work per frame in every shipped level, played to the end by the autoplay bot
// through the real game (boot, level flow, enemies, discs and cuts, ropes, screens), without
// rendering: logic + physics + animation + the slicer's deliveries. Only the frames while a level
// is running count (from the tap that starts it to its outcome); the bot's own thinking between
// frames is not timed. Times are the main thread's CPU time, which a loaded machine disturbs far
// less than wall time (both are reported).
//
// Counters: heaviest_level (its number), heaviest_mean_ms and heaviest_p95_ms (that level's mean
// and 95th-percentile frame), worst_frame_ms (the single longest running frame of any level),
// all_mean_ms over every running frame, wall_mean_ms, levels and won. Per level, with
// DISCRAIL_BENCH_LEVELS=1, one line each on stderr.
//   build/bench/bench/bench_levels
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/content/BuildList.h"
#include "engine/content/ContentCache.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/video/VideoDecoder.h"
#include "game/autoplay/AutoplaySession.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"

namespace {

using namespace Korvel::Autoplay;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

int ShippedLevels() {
    Engine::World probe;
    Engine::BuildList list;
    Engine::ContentError error;
    int levels = 0;
    if (Engine::BuildList::Read(probe.GetSubsystem<Engine::ContentCache>(), list, error))
        for (const auto& entry : list.scenes)
            levels += !entry.name.empty() && entry.name.find_first_not_of("0123456789") == std::string::npos;
    return levels;
}

struct LevelFrames {
    std::vector<double> cpu, wall;
    double Mean(const std::vector<double>& v) const {
        double s = 0;
        for (double x : v)
            s += x;
        return v.empty() ? 0 : s / double(v.size());
    }
    double Percentile(std::vector<double> v, double p) const {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
};

void BM_LevelFrameWithoutRendering(benchmark::State& state) {
    Engine::Log::SetConsole(false);
    Engine::VideoDecoder::SetPicturesWanted(false);
    const int levels = ShippedLevels();
    if (levels == 0) {
        state.SkipWithError("the build list has no level scenes");
        return;
    }
    namespace fs = std::filesystem;
    std::map<int, LevelFrames> frames;
    int won = 0, played = 0;
    for (auto _ : state) {
        fs::path data = fs::temp_directory_path() / "discrail-bench-levels";
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::create_directories(data, ec);
        Engine::DataFolder::Set(data);
        {
            Engine::World world;
            AutoplayOptions options;
            options.firstLevel = 1;
            options.lastLevel = levels;
            AutoplaySession session(world, options);
            session.print = [](const std::string&) {};
            std::string error;
            if (!session.Begin(error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            world.GetSubsystem<Engine::RenderSystem>().enabled = false;
            auto& bus = world.GetSubsystem<Korvel::GameRoot>().bus();
            bool running = false;
            bus.Subscribe<Korvel::LevelStartSignal>(&state,
                                                    [&](const Korvel::LevelStartSignal&) { running = true; });
            bus.Subscribe<Korvel::LevelCompleteSignal>(
                &state, [&](const Korvel::LevelCompleteSignal&) { running = false; });
            bus.Subscribe<Korvel::LevelFailSignal>(&state,
                                                   [&](const Korvel::LevelFailSignal&) { running = false; });
            for (int frame = 0; frame < 45 * 3600 && !session.Finished(); ++frame) {
                session.BeforeFrame();
                const int level = options.firstLevel + int(session.lines().size());
                const bool timed = running;
                const auto w0 = std::chrono::steady_clock::now();
                const double c0 = ThreadCpuMs();
                world.Step(session.step());
                const double cpu = ThreadCpuMs() - c0;
                const double wall =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
                if (timed) {
                    frames[level].cpu.push_back(cpu);
                    frames[level].wall.push_back(wall);
                }
                session.AfterFrame();
            }
            bus.UnsubscribeAll(&state);
            for (const auto& l : session.lines()) {
                ++played;
                won += l.complete;
            }
        }
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
        fs::remove_all(data, ec);
    }
    int heaviest = 0;
    double heaviestMean = 0, worst = 0, sum = 0, wallSum = 0;
    size_t count = 0;
    const bool perLevel = std::getenv("DISCRAIL_BENCH_LEVELS") != nullptr;
    for (const auto& [level, f] : frames) {
        const double mean = f.Mean(f.cpu);
        if (mean > heaviestMean) {
            heaviestMean = mean;
            heaviest = level;
        }
        for (double x : f.cpu) {
            worst = std::max(worst, x);
            sum += x;
        }
        for (double x : f.wall)
            wallSum += x;
        count += f.cpu.size();
        if (perLevel)
            std::fprintf(
                stderr,
                "level %2d: %5zu running frames, cpu mean %.3f ms, p95 %.3f ms, max %.3f ms (frame %d)\n",
                level, f.cpu.size(), mean, f.Percentile(f.cpu, 0.95), f.Percentile(f.cpu, 1.0),
                int(std::max_element(f.cpu.begin(), f.cpu.end()) - f.cpu.begin()));
    }
    state.counters["heaviest_level"] = heaviest;
    state.counters["heaviest_mean_ms"] = heaviestMean;
    state.counters["heaviest_p95_ms"] =
        heaviest ? frames[heaviest].Percentile(frames[heaviest].cpu, 0.95) : 0;
    state.counters["worst_frame_ms"] = worst;
    state.counters["all_mean_ms"] = count ? sum / double(count) : 0;
    state.counters["wall_mean_ms"] = count ? wallSum / double(count) : 0;
    state.counters["levels"] = played / double(std::max<int64_t>(1, state.iterations()));
    state.counters["won"] = won / double(std::max<int64_t>(1, state.iterations()));
    if (played != won) state.SkipWithError("the bot did not win every level: the frames are not a full play");
}
BENCHMARK(BM_LevelFrameWithoutRendering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
