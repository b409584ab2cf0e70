// discrail: the game. In a window by default; --headless runs the same frames without one.
#include <cstdio>

#include "app/discrail/CommandLine.h"
#include "app/discrail/Run.h"

int main(int argc, char** argv) {
    DiscRail::RunOptions o;
    if (int code = DiscRail::ParseCommandLine(argc, argv, o); code >= 0) return code;

    if (o.uiSample) return DiscRail::RunUiSample(o);
    // A screenshot falls back to the offscreen driver, never to headless.
    if (!o.headless && o.screenshot.empty() && !DiscRail::DisplayAvailable()) {
        std::puts("discrail: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless");
        o.headless = true;
    }
    if (o.autoplay || !o.replay.empty()) return DiscRail::RunAutoplay(o);
    return o.headless ? DiscRail::RunHeadless(o) : DiscRail::RunWindowed(o);
}
