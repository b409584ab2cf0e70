// discrail: the game. In a window by default; --headless runs the same frames without one.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "app/discrail/Run.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    DiscRail::RunOptions o;
    CLI::App app{"Disc Rail"};
    app.add_flag("--headless", o.headless, "run without a window");
    app.add_option("--frames", o.frames, "stop after this many frames (0: run until quit)");
    app.add_option("--seed", o.seed, "seed of the shared random generator");
    app.add_option("--data-dir", o.dataDir, "folder for player data (default: the per-user folder)");
    app.add_option("--step", o.step, "fixed frame step of a headless run, in seconds");
    app.add_option("--screenshot", o.screenshot, "write the window to this PNG and exit");
    app.add_option("--at-frame", o.screenshotFrame, "frame at which --screenshot is taken");
    app.add_option("--tap-at-frame", o.tapAtFrame, "tap the middle of the screen at this frame");
    app.add_flag("--autoplay", o.autoplay, "let the built-in bot play");
    app.add_option("--levels", o.levels, "levels for --autoplay, as A-B");
    app.add_option("--level-scene", o.levelScene, "play only this scene file or name");
    app.add_flag("--ui-sample", o.uiSample, "show the interface sample screen");
    app.add_flag("--demo", o.demo, "show the renderer demonstration scene instead of the game");
    CLI11_PARSE(app, argc, argv);

    if (o.uiSample) return DiscRail::RunUiSample(o);
    // A screenshot falls back to the offscreen driver, never to headless.
    if (!o.headless && o.screenshot.empty() && !DiscRail::DisplayAvailable()) {
        std::puts("discrail: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless");
        o.headless = true;
    }
    return o.headless ? DiscRail::RunHeadless(o) : DiscRail::RunWindowed(o);
}
