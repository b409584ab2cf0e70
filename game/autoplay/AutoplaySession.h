#pragma once
// One autoplay or replay run over a range of levels, driven a frame at a time by its caller (the
// headless loop, or the window so it can be watched). The game is booted and played through its
// real flow: the boot and main scenes lead into the first level, won levels go on through the win
// screen and the gift box to the next one. The session itself only steps in where a player
// would have to put the game down: after a failed level (which the game restarts) and at the end
// of the range it moves the stored level on, as a returning player's progress would, and loads
// that level through the loader.
//
// Runs repeat exactly: the frame step is fixed, the slicer's workers deliver in a fixed frame
// after each request, and the bot draws from its own generator. A replay injects the recorded taps
// at their recorded frames instead of asking the bot.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/Replay.h"

namespace Korvel::Autoplay {

struct AutoplayOptions {
    int firstLevel = 1, lastLevel = 1;
    int repeat = 1;
    uint64_t seed = 1;
    float step = 1.0f / 45.0f;
    BotKind bot = BotKind::Smart;
    std::string recordFile;      // the whole run's taps, written when it ends
    std::string failReplayDir;   // each failed level's replay goes here; empty: not written
    float levelTimeLimit = 600;  // game seconds a level may take before it counts as failed
    float screensTimeLimit = 90; // game seconds from a level's end to the next level's scene
    // Plays this level scene file (one outside the build, such as a test scene) instead of the
    // range: loaded directly, and loaded again for each repeat a second after its outcome.
    std::string sceneFile;
    // False when nobody sees the run (headless): the world draws nothing and builds no picture of
    // the interface, whose layout and hit testing the taps still go through. The game plays the
    // same either way, so a headless record replays in the window.
    bool drawn = true;
};

class AutoplaySession {
public:
    // `replay` given: its taps are played and its seed, step, levels and bot override `options`.
    AutoplaySession(Engine::World& world, AutoplayOptions options, std::optional<ReplayRecord> replay = {});
    ~AutoplaySession();

    // Builds the game and loads the first level's road; false with `error` set when the range
    // holds a level the build does not have.
    bool Begin(std::string& error);
    // Around every world.Step(step()).
    void BeforeFrame();
    void AfterFrame();
    bool Finished() const { return _finished; }
    // 0 when every level of the range was won (and a replay matched what it recorded).
    int ExitCode() const;

    float step() const { return _options.step; }
    const AutoplayOptions& options() const { return _options; }
    const std::vector<LevelLine>& lines() const { return _lines; }
    const std::vector<std::string>& failReplays() const { return _failReplays; }
    const ReplayRecord& record() const { return _record; }
    // A replay's lines differ from those it recorded (set once the run has ended).
    bool mismatch() const { return _mismatch; }
    // Set when the run was stopped by something other than its outcomes (a level that hung).
    const std::string& problem() const { return _problem; }
    // The replay's focus level has started: a window may slow down to watch from here.
    bool watching() const;

    // Printed output (one call per line); stdout by default.
    std::function<void(const std::string&)> print;
    // Every tap the bot makes, as it is queued (tests look at what it aimed at).
    std::function<void(const BotTap&)> onTap;
    // Every level's outcome, as it happens.
    std::function<void(const LevelLine&)> onLine;

private:
    struct Level;
    void StartLevel(Engine::Scene& scene);
    void EndLevel(bool complete);
    void LoadLevel(int level);
    void Finish();
    void WriteFailReplay(const LevelLine& line);

    Engine::World& _world;
    AutoplayOptions _options;
    std::optional<ReplayRecord> _replay;
    size_t _replayNext = 0;
    std::unique_ptr<AutoplayBot> _bot;
    ReplayRecord _record;
    std::vector<LevelLine> _lines;
    std::vector<std::string> _failReplays;
    std::unique_ptr<Level> _level;
    int _repeatIndex = 1;
    int _expectLevel = 0;     // the level the next level scene should hold
    int _jumpTo = 0;          // once the next scene is live, move on to this level (0: no jump)
    uint64_t _endedScene = 0; // the scene of the level that ended last
    uint64_t _passScene = 0;
    uint64_t _levelSceneChecked = 0;
    bool _levelSceneFound = false; // a scene only passed through on the way to a jump
    std::shared_ptr<int> _levelKills, _levelDiscs;
    double _endedAt = 0;
    bool _finished = false;
    bool _mismatch = false;
    bool _focusStarted = false;
    std::string _problem;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Korvel::Autoplay
