#pragma once
// Plays one level scene on its own: the global part of the game, then the named level scene, a
// tap in the middle of the screen to start it, and frames until it completes or fails. Used by
// `discrail --level-scene` and by the scenario tests of level content.
#include <string>

#include "engine/core/World.h"

namespace Korvel {

struct LevelPlayResult {
    enum class Outcome { Complete, Fail, TimedOut, NotLoaded } outcome = Outcome::NotLoaded;
    std::string scene;
    int frames = 0;     // frames stepped after the scene loaded
    float seconds = 0;  // game time of those frames
    float progress = 0; // the ride's last reported progress
    std::string error;  // why the scene did not load
};

const char* OutcomeName(LevelPlayResult::Outcome o);

// `scene` is a build-list name ("1"), a scene file path under the content folder whose file name
// is a build-list name, or the path of a level scene file outside the build list (a test scene).
// The world must be fresh. The tap that starts the level lands in world frame
// `tapAtFrame` (the first frame is 1, the frame in which the loaded scene goes live).
LevelPlayResult PlayLevelScene(Engine::World& world, const std::string& scene, int maxFrames, float frameStep,
                               int tapAtFrame = 2);

// Loads `scene` (as above) at once: a name of the build list, or a ".json" file outside it.
Engine::Scene* LoadLevelScene(Engine::World& world, const std::string& scene);

// Empty when `scene` (as above) names a scene of the build list that holds a level (a
// LevelManager, in the file or in a prefab it instantiates); else why not, naming the build's
// level scenes. Reads the files only: nothing is built and nothing is logged.
std::string CheckLevelScene(Engine::World& world, const std::string& scene);

} // namespace Korvel
