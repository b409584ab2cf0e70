// Durable write rates of the player-data stores: one preference, one key-value record, one save-file
// value per iteration, each committed to disk (fsync) before the next. items_per_second is writes/s
// of wall-clock time, since a durable write mostly waits for the disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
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
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.SetInt("CURRENCYKEY", ++i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Save("SHOPKEY", records));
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
    for (auto _ : state)
        save.SetValue("HAPTICS_ON", on = !on, Quillon::Lite::SaveMode::Force);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(options.useHash ? "with digest file" : "no digest (the game's setting)");
}
BENCHMARK(BM_SaveFileSetValue)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
