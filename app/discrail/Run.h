#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {
class World;
}

namespace DiscRail {

struct RunOptions {
    bool headless = false;
    int frames = 0; // 0: the mode's default (until quit in a window)
    uint64_t seed = 1;
    std::string dataDir;
    float step = 1.0f / 45.0f;
    std::string screenshot;
    int screenshotFrame = 60;
    int tapAtFrame = 0; // a synthetic tap at this frame (0: none)
    std::string levelScene;
    bool uiSample = false;
    bool demo = false; // the renderer demonstration scene instead of the game
    // The bot (or a replay) plays levels firstLevel..lastLevel, `repeat` times.
    bool autoplay = false;
    int firstLevel = 1, lastLevel = 1;
    int repeat = 1;
    std::string bot = "smart";
    std::string record;      // write the run's taps here
    std::string replay;      // play this file's taps instead of the bot
    std::string failReplays; // folder for the replays of failed levels
    bool traceTaps = false;  // print what each of the bot's taps was for
};

bool DisplayAvailable();
int RunHeadless(const RunOptions& o);
int RunWindowed(const RunOptions& o);
// What a driven run (the bot, a replay) does around each frame of the window loop.
struct FrameHooks {
    std::function<void()> before;
    std::function<bool()> after; // false: the run is over
    std::function<bool()> fast;  // true: step at once, without drawing or waiting
    std::function<void()> end;   // after the last frame, while the world still exists
    bool fixedStep = false;      // step o.step every frame, paced to real time
};
// The window loop over a world that `build` fills once before the first frame.
int RunWindowed(const RunOptions& o, const std::function<void(Engine::World&)>& build,
                const FrameHooks& hooks = {});
int RunUiSample(const RunOptions& o);
// The bot or a replay, headless or in the window.
int RunAutoplay(const RunOptions& o);

} // namespace DiscRail
