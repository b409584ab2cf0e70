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
};

bool DisplayAvailable();
int RunHeadless(const RunOptions& o);
int RunWindowed(const RunOptions& o);
// The window loop over a world that `build` fills once before the first frame.
int RunWindowed(const RunOptions& o, const std::function<void(Engine::World&)>& build);
int RunUiSample(const RunOptions& o);

} // namespace DiscRail
