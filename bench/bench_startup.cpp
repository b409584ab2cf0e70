// Start-up costs:
//  - ProcessStartHelp: `discrail --help` spawned and waited for, wall clock: the launcher answers
//    it. ProcessStartHelpGameProgram: the same asked of the game program, which first loads its
//    shared libraries and runs its static initialisers.
//  - HeadlessBootToLevel1: the game booted headless on its fixed 1/45 s step, from the boot scene
//    (splash included) to the first frame of level 1 that takes a tap; wall clock of that work.
//  - ColdStartLevel1: the same boot stepped on real time as the window build does, measured from
//    the first frame after the splash to the first interactive frame of level 1 (what the player
//    waits for: the publisher SDK's start-up, the level load and the loading screen's fade).
//   build/bench/bench/bench_startup
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoDecoder.h"
#include "game/flow/GameRoot.h"

extern char** environ;

using namespace Engine;
using Clock = std::chrono::steady_clock;

namespace {

std::filesystem::path AppBinary(const char* name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / name;
}

void ProcessStartHelp(benchmark::State& state, const char* name) {
    std::string bin = AppBinary(name).string();
    if (!std::filesystem::exists(bin)) {
        state.SkipWithError(("no game binary at " + bin).c_str());
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {bin.data(), const_cast<char*>("--help"), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("spawn failed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
// What a player's `discrail --help` costs: the launcher answers it.
void BM_ProcessStartHelp(benchmark::State& state) { ProcessStartHelp(state, "discrail"); }
BENCHMARK(BM_ProcessStartHelp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The game program answering it itself, after loading all its shared libraries.
void BM_ProcessStartHelpGameProgram(benchmark::State& state) { ProcessStartHelp(state, "discrail-game"); }
BENCHMARK(BM_ProcessStartHelpGameProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

struct ScratchData {
    std::filesystem::path path;
    ScratchData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "discrail-boot-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
        DataFolder::Set(path);
    }
    ~ScratchData() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A tap in the middle of the screen would start the level: level 1 is live and no loading screen
// covers it.
bool Level1Interactive(World& world) {
    auto& scenes = world.GetSubsystem<SceneManager>();
    if (scenes.GetActiveScene().name() != "1") return false;
    return !world.GetSubsystem<UI::UISystem>().IsPointerOverUIObject(
        {Screen::width() * 0.5f, Screen::height() * 0.5f});
}

void BM_HeadlessBootToLevel1(benchmark::State& state) {
    Log::SetConsole(false);
    VideoDecoder::SetPicturesWanted(false); // as `discrail --headless` runs
    Screen::SetSize(540, 960);
    int frames = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        ScratchData data;
        World world;
        world.GetSubsystem<Korvel::GameRoot>().Boot();
        frames = 0;
        while (!Level1Interactive(world) && frames < 45 * 30) {
            world.Step(1.0f / 45);
            ++frames;
        }
        gameSeconds = world.time().time;
    }
    state.counters["frames"] = frames;
    state.counters["game_seconds"] = gameSeconds;
}
BENCHMARK(BM_HeadlessBootToLevel1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ColdStartLevel1(benchmark::State& state) {
    Log::SetConsole(false);
    VideoDecoder::SetPicturesWanted(true);
    Screen::SetSize(540, 960);
    double sinceSplash = 0;
    for (auto _ : state) {
        ScratchData data;
        World world;
        world.GetSubsystem<Korvel::GameRoot>().Boot();
        auto& scenes = world.GetSubsystem<SceneManager>();
        auto last = Clock::now();
        Clock::time_point splashOver{};
        bool over = false;
        for (int guard = 0; guard < 100000; ++guard) {
            auto now = Clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            world.Step(std::max(dt, 1e-4f));
            if (!over && scenes.GetActiveScene().name() != "Boot") {
                over = true;
                splashOver = Clock::now();
            }
            if (Level1Interactive(world)) break;
            // The window build waits for vsync; a 60 Hz frame keeps this loop honest.
            std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
        }
        sinceSplash = std::chrono::duration<double>(Clock::now() - splashOver).count();
        state.SetIterationTime(sinceSplash);
    }
    state.counters["seconds_after_splash"] = sinceSplash;
}
BENCHMARK(BM_ColdStartLevel1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
