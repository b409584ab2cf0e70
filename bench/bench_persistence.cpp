// Durable write rates of the player-data stores: one preference, one key-value record, one save-file
// value per iteration, each committed to disk (fsync) before the next (the stores write on their
// own threads; Flush waits for them). items_per_second is writes/s of wall-clock time, since
// a durable write mostly waits for the disk. The CallerOnly figures are what the calling thread
// (a frame) pays for one write; the save file also writes on a thread of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "game/autoplay/AutoplaySession.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"
#include "game/persistence/SaveSystemJson.h"

namespace {

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "discrail-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
        Engine::Log::SetConsole(false);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_PrefsSetInt(benchmark::State& state) {
    ScratchFolder dir;
    Engine::PrefsStore prefs(dir.path / "prefs.db");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.SetInt("CURRENCYKEY", ++i));
        prefs.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrefsSetIntCallerOnly(benchmark::State& state) {
    ScratchFolder dir;
    Engine::PrefsStore prefs(dir.path / "prefs.db");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.SetInt("CURRENCYKEY", ++i));
        state.PauseTiming();
        prefs.Flush(); // each write finds the writer idle, as a frame's does
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetIntCallerOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_KeyValueSaveRecordList(benchmark::State& state) {
    ScratchFolder dir;
    Engine::KeyValueStore store(dir.path / "prefs.db");
    // About the size of the skin records list.
    std::vector<nlohmann::json> records;
    for (int i = 0; i < 24; ++i)
        records.push_back({{"typeId", i % 2},
                           {"itemId", i / 2},
                           {"itemLocked", i > 1},
                           {"itemActive", i < 2},
                           {"itemReward", false},
                           {"itemClaimed", i < 2}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Save("SHOPKEY", records));
        store.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyValueSaveRecordList)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveFileSetValue(benchmark::State& state) {
    ScratchFolder dir;
    Quillon::Lite::SaveSystemJson::Options options;
    options.folder = dir.path;
    options.useHash = state.range(0) != 0;
    Quillon::Lite::SaveSystemJson save(options);
    bool on = false;
    for (auto _ : state) {
        save.SetValue("HAPTICS_ON", on = !on, Quillon::Lite::SaveMode::Force);
        save.Flush();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(options.useHash ? "with digest file" : "no digest (the game's setting)");
}
BENCHMARK(BM_SaveFileSetValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the calling thread (a frame: the settings view closing) pays for one save-file write.
void BM_SaveFileSetValueCallerOnly(benchmark::State& state) {
    ScratchFolder dir;
    Quillon::Lite::SaveSystemJson::Options options;
    options.folder = dir.path;
    options.useHash = false;
    Quillon::Lite::SaveSystemJson save(options);
    bool on = false;
    for (auto _ : state) {
        save.SetValue("HAPTICS_ON", on = !on, Quillon::Lite::SaveMode::Force);
        state.PauseTiming();
        save.Flush(); // each write finds the writer idle, as a frame's does
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveFileSetValueCallerOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame that completes level 1, and the frames right after it (the win screen comes up and
// the progress is written): the longest of them against a playing frame's median. Level 1 has
// runners to cut down, so the autoplay bot plays it from the boot scene on, through the real
// input path; the level is played headless on the fixed step, so the figure is the main thread's
// work, GPU excluded.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Wall time shows what a player would feel; on a shared machine it also holds time the thread
// was not running at all, so the main thread's own CPU time per frame is reported beside it.
void BM_LevelCompleteFrame(benchmark::State& state) {
    double worstMs = 0, worstCpuMs = 0;
    std::vector<double> worstOfEach, worstCpuOfEach, ridingMedians;
    for (auto _ : state) {
        ScratchFolder dir;
        Engine::DataFolder::Set(dir.path);
        Engine::Screen::SetSize(540, 960);
        Engine::World world;
        Korvel::Autoplay::AutoplayOptions options;
        options.drawn = false;
        Korvel::Autoplay::AutoplaySession session(world, options);
        session.print = [](const std::string&) {};
        std::string error;
        if (!session.Begin(error)) {
            state.SkipWithError(("level 1 did not load: " + error).c_str());
            return;
        }
        auto& root = world.GetSubsystem<Korvel::GameRoot>();
        bool complete = false;
        root.bus().Subscribe<Korvel::LevelCompleteSignal>(
            &state, [&](const Korvel::LevelCompleteSignal&) { complete = true; });
        std::vector<double> riding;
        int after = -1;
        double worst = 0, worstCpu = 0;
        for (int frame = 0; frame < 45 * 600 && after < 45 && !session.Finished(); ++frame) {
            session.BeforeFrame();
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            world.Step(session.step());
            const double cpu = ThreadCpuMs() - c0;
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            session.AfterFrame();
            if (complete && after < 0) after = 0;
            if (after >= 0) {
                worst = std::max(worst, ms);
                worstCpu = std::max(worstCpu, cpu);
                ++after;
            } else {
                riding.push_back(ms);
            }
        }
        root.bus().UnsubscribeAll(&state);
        if (after < 0) {
            state.SkipWithError("level 1 did not complete");
            return;
        }
        std::sort(riding.begin(), riding.end());
        worstMs = std::max(worstMs, worst);
        worstCpuMs = std::max(worstCpuMs, worstCpu);
        worstOfEach.push_back(worst);
        worstCpuOfEach.push_back(worstCpu);
        ridingMedians.push_back(riding.empty() ? 0 : riding[riding.size() / 2]);
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
    }
    // The worst frame of all runs, and the middle one of each run's worst.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["completion_worst_frame_ms"] = worstMs;
    state.counters["completion_worst_frame_median_ms"] = median(worstOfEach);
    state.counters["completion_worst_frame_cpu_ms"] = worstCpuMs;
    state.counters["completion_worst_frame_cpu_median_ms"] = median(worstCpuOfEach);
    state.counters["riding_median_frame_ms"] = median(ridingMedians);
}
BENCHMARK(BM_LevelCompleteFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace

BENCHMARK_MAIN();
