#include "app/discrail/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/World.h"
#include "game/flow/LevelScenePlay.h"

namespace DiscRail {
namespace {

// A whole number of at least `least`, said in the option's own words.
CLI::Validator AtLeast(int least, const std::string& what) {
    return CLI::Validator(
        [least, what](std::string& text) -> std::string {
            long long value = 0;
            size_t used = 0;
            try {
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != text.size() || value < least || value > std::numeric_limits<int>::max())
                return "expected " + what + ", got " + text;
            return {};
        },
        "");
}

CLI::Validator PositiveSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            size_t used = 0;
            try {
                value = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != text.size() || !std::isfinite(value) || value <= 0 || value > 1)
                return "expected a frame step in seconds above 0 and at most 1 (1/45 is 0.0222), got " + text;
            return {};
        },
        "");
}

// A PNG must be writable where it is asked for; finding out after every frame has run is too late.
std::string ScreenshotProblem(const std::string& file) {
    namespace fs = std::filesystem;
    fs::path p = fs::absolute(file);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return file + " is a folder; give a file name such as shot.png";
    fs::path folder = p.parent_path();
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    return {};
}

} // namespace

int ParseCommandLine(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Disc Rail: the game, in a portrait window unless --headless."};
    app.get_formatter()->column_width(30);
    auto* headless = app.add_flag("--headless", o.headless, "run without a window and print a summary");
    auto* frames = app.add_option("--frames", o.frames,
                                  "stop after N frames (default: until the window is closed; headless 450, "
                                  "120 for --ui-sample, 13500 for --level-scene)");
    frames->type_name("N")->check(AtLeast(1, "a number of frames of at least 1"));
    app.add_option("--seed", o.seed, "seed of the shared random generator (default 1)")->type_name("S");
    app.add_option("--data-dir", o.dataDir, "folder for player data (default: the per-user folder)")
        ->type_name("DIR");
    app.add_option("--step", o.step, "frame step in seconds of a headless or screenshot run (default 1/45)")
        ->type_name("SECONDS")
        ->check(PositiveSeconds());
    auto* shot = app.add_option("--screenshot", o.screenshot, "write the window to this PNG and exit")
                     ->type_name("FILE");
    app.add_option("--at-frame", o.screenshotFrame, "frame at which --screenshot is taken (default 60)")
        ->type_name("N")
        ->check(AtLeast(1, "a frame number of at least 1"))
        ->needs(shot);
    app.add_option("--tap-at-frame", o.tapAtFrame, "tap the middle of the screen at frame N")
        ->type_name("N")
        ->check(AtLeast(1, "a frame number of at least 1"));
    auto* level =
        app.add_option("--level-scene", o.levelScene,
                       "play only this level scene (a build-list name such as 1, its file, or a level scene "
                       "file outside the build such as scenes/test/ropes.json)")
            ->type_name("NAME");
    auto* sample = app.add_flag("--ui-sample", o.uiSample, "show the interface sample screen");
    auto* demo = app.add_flag("--demo", o.demo, "show the renderer demonstration scene instead of the game");
    shot->excludes(headless);
    level->excludes(sample)->excludes(demo);
    sample->excludes(demo);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e); // --help
        std::fprintf(stderr, "discrail: %s\nRun discrail --help for the options.\n", e.what());
        return 2;
    }
    if (!o.screenshot.empty()) {
        if (std::string why = ScreenshotProblem(o.screenshot); !why.empty()) {
            std::fprintf(stderr, "discrail: --screenshot: %s\n", why.c_str());
            return 2;
        }
    }
    if (!o.levelScene.empty()) {
        Engine::World probe;
        if (std::string why = Korvel::CheckLevelScene(probe, o.levelScene); !why.empty()) {
            std::fprintf(stderr, "discrail: --level-scene: %s\n", why.c_str());
            return 2;
        }
    }
    return -1;
}

} // namespace DiscRail
