/*
 * Drives one run over a range of levels, or over one scene file, from its caller's frame loop.
 * Begin checks the levels, seeds the generators and starts the first scene load. After that,
 * BeforeFrame queues the tap for the coming frame and AfterFrame reads what the frame did: a new
 * level scene gets a Level record, and signals on the root's bus end it through EndLevel. EndLevel
 * leaves its decision in _jumpTo, which later AfterFrame calls carry out. Finish sums up the run
 * and compares a replay with its recording, and ExitCode is meant to be read after that.
 */
#include "game/autoplay/AutoplaySession.h"

#include <cstdio>
#include <filesystem>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/slicer/SliceSystem.h"
#include "engine/ui/UISystem.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel::Autoplay {

using namespace Engine;

namespace {
// The main scene picks a level of its own from this level on (a returning player's random pick).
constexpr int kMainSceneLevelBound = 20;
} // namespace

// The record of the level being played. Its address is also the key of its subscriptions on the
// root's bus, so they have to be removed before the record is freed. startedAt stays at -1 until a
// start signal comes.
struct AutoplaySession::Level {
    uint64_t scene = 0;
    int number = 0;
    int kills = 0;
    int discs = 0;
    double loadedAt = 0;
    double startedAt = -1;
    bool ended = false;
};

// A replay's own settings win over the caller's, since its taps fit only the seed, step and levels
// they were made with. recordFile is left as given, so a replay can itself be recorded again.
AutoplaySession::AutoplaySession(World& world, AutoplayOptions options, std::optional<ReplayRecord> replay)
    : _world(world), _options(std::move(options)), _replay(std::move(replay)) {
    if (_replay) {
        _options.seed = _replay->seed;
        _options.step = _replay->step;
        _options.firstLevel = _replay->firstLevel;
        _options.lastLevel = _replay->lastLevel;
        _options.repeat = _replay->repeat;
        _options.bot = ParseBotKind(_replay->bot).value_or(BotKind::Smart);
        _options.sceneFile = _replay->scene;
        _options.failReplayDir.clear(); // a replay of a failure need not write it again
    }
    // Flushed after each line, so a caller reading a pipe sees an outcome when it happens and not
    // when the buffer fills.
    print = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
}

AutoplaySession::~AutoplaySession() {
    *_alive = false;
    // The bus belongs to GameRoot and can outlive this session. The level's handlers hold raw
    // pointers to the session and the record, so they are taken off while both still exist.
    if (auto* root = _world.FindSubsystem<GameRoot>(); root && root->built() && _level)
        root->bus().UnsubscribeAll(_level.get());
}

// The checks come first and return before the game is built or a setting of the world is changed.
// After a false return the error text holds the reason.
bool AutoplaySession::Begin(std::string& error) {
    if (_options.firstLevel < 1 || _options.lastLevel < _options.firstLevel) {
        error = "the levels must be a range A-B with 1 <= A <= B";
        return false;
    }
    if (!_options.sceneFile.empty()) {
        // A scene file counts as a range of one level. With levels 3-7 and repeat 2 the range
        // becomes 3-3, so ExitCode expects 2 outcomes and not 10.
        _options.lastLevel = _options.firstLevel;
        if (std::string why = CheckLevelScene(_world, _options.sceneFile); !why.empty()) {
            error = why;
            return false;
        }
    }
    // The whole range is checked up front, so a level that is absent stops the run here and not
    // after an hour of play. With a scene file the loop does not run at all.
    for (int n = _options.firstLevel; _options.sceneFile.empty() && n <= _options.lastLevel; ++n)
        if (std::string why = CheckLevelScene(_world, std::to_string(n)); !why.empty()) {
            error = "level " + std::to_string(n) + ": " + why;
            return false;
        }
    _record.build = BuildIdentity();
    // A different build only earns a warning: the replay still runs, and Finish tells whether its
    // outcomes differ.
    if (_replay && _replay->build != _record.build)
        Log::Warning("autoplay: the replay was recorded on \"" + _replay->build + "\", this is \"" +
                     _record.build + "\"; it may not play the same");
    _record.seed = _options.seed;
    _record.step = _options.step;
    _record.firstLevel = _options.firstLevel;
    _record.lastLevel = _options.lastLevel;
    _record.repeat = _options.repeat;
    _record.bot = BotName(_options.bot);
    _record.scene = _options.sceneFile;
    // Keeps the focus when a failure's replay is recorded again, so the new file also stops at
    // that level.
    if (_replay) {
        _record.focusLevel = _replay->focusLevel;
        _record.focusRepeat = _replay->focusRepeat;
    }
    // A replay has no bot. BeforeFrame returns from its replay branch before it would use the null
    // pointer.
    if (!_replay) _bot = std::make_unique<AutoplayBot>(_options.bot, _options.seed);

    // Seeded before the game is built and the first scene loads, so whatever those draw from the
    // generator starts from the seed too.
    Random::InitState(_options.seed);
    // The cuts' results arrive one frame after their request whatever the workers' speed.
    _world.GetSubsystem<SliceSystem>().SetLockstep(true);
    if (!_options.drawn) {
        _world.GetSubsystem<RenderSystem>().enabled = false;
        _world.GetSubsystem<UI::UISystem>().autoBuild = false;
    }
    auto& root = _world.GetSubsystem<GameRoot>();
    root.BuildGlobal();
    // Has to come before the scene load below, because the main scene reads the stored level to
    // decide what to open, and StartLevel takes the level's number from the same place.
    root.storageManager()->SetCurrentLevel(_options.firstLevel);
    _expectLevel = _options.firstLevel;
    auto& scenes = _world.GetSubsystem<SceneManager>();
    // A player's road: the splash and the main scene, which opens the stored level. Past the main
    // scene's own bound it would pick one at random, so those ranges open their level directly.
    bool ok = !_options.sceneFile.empty() ? LoadLevelScene(_world, _options.sceneFile) != nullptr
              : _options.firstLevel < kMainSceneLevelBound
                  ? scenes.LoadScene(0) != nullptr
                  : scenes.LoadScene(std::to_string(_options.firstLevel)) != nullptr;
    if (!ok) {
        error = scenes.lastError().Message();
        return false;
    }
    return true;
}

// True from the first frame unless the replay has a focus level. With one, it turns true when
// StartLevel meets that level in the right repeat.
bool AutoplaySession::watching() const {
    if (!_replay || _replay->focusLevel == 0) return true;
    return _focusStarted;
}

// Call it before the world's step: the frame count read here is the one a tap is recorded under,
// and a replay compares against the same count at the same moment.
void AutoplaySession::BeforeFrame() {
    if (_finished) return;
    const uint64_t frame = _world.time().frameCount;
    if (_replay) {
        const auto& taps = _replay->taps;
        // Takes every tap of this frame, as a file may hold several with one frame number.
        // _replayNext moves only forward, which is why ParseReplay insists on frame order.
        while (_replayNext < taps.size() && taps[_replayNext].frame <= frame) {
            const ReplayTap& t = taps[_replayNext++];
            if (t.frame != frame) continue; // cannot happen for a file read in order
            Input::SimulateTap({t.x, t.y});
            _record.taps.push_back(t);
        }
        return;
    }
    if (auto tap = _bot->Think(_world)) {
        Input::SimulateTap(tap->point);
        _record.taps.push_back({frame, tap->point.x, tap->point.y});
        if (onTap) onTap(*tap);
    }
}

// Opens the record for a level scene that has just become active and connects it to the signals
// that start, end and count it.
void AutoplaySession::StartLevel(Scene& scene) {
    auto& root = _world.GetSubsystem<GameRoot>();
    // Must happen before the old record is replaced below: its handlers keep a raw pointer to it
    // and would read freed memory on the next signal.
    if (_level) root.bus().UnsubscribeAll(_level.get());
    _level = std::make_unique<Level>();
    Level* l = _level.get();
    l->scene = scene.handle();
    l->number = root.storageManager()->CurrentLevel();
    l->loadedAt = _world.time().time;
    if (l->number != _expectLevel)
        Log::Warning("autoplay: level " + std::to_string(l->number) + " loaded where level " +
                     std::to_string(_expectLevel) + " was expected");
    // The level number alone is not enough, since a run with repeats meets the same level once per
    // pass.
    if (_replay && l->number == _replay->focusLevel && _repeatIndex == _replay->focusRepeat)
        _focusStarted = true;
    std::weak_ptr<bool> alive = _alive;
    SignalBus& bus = root.bus();
    // Only the first start signal sets the clock; a later one finds startedAt already at 0 or more
    // and changes nothing. The weak pointer is tested first, before anything of the session is
    // touched.
    bus.Subscribe<LevelStartSignal>(l, [this, l, alive](const LevelStartSignal&) {
        if (!alive.expired() && l->startedAt < 0) l->startedAt = _world.time().time;
    });
    // The first outcome counts. Once EndLevel has set ended, a fail signal after a win, or either
    // signal after the time limit, is ignored.
    bus.Subscribe<LevelCompleteSignal>(l, [this, l, alive](const LevelCompleteSignal&) {
        if (!alive.expired() && _level.get() == l && !l->ended) EndLevel(true);
    });
    bus.Subscribe<LevelFailSignal>(l, [this, l, alive](const LevelFailSignal&) {
        if (!alive.expired() && _level.get() == l && !l->ended) EndLevel(false);
    });
    // The level's own signals live on its bus, which goes with the scene; the counts are shared so
    // a late signal from a scene on its way out cannot reach a level record already replaced.
    if (Container* c = root.LevelContainer(scene); c && c->Bus()) {
        auto kills = std::make_shared<int>(0), discs = std::make_shared<int>(0);
        _levelKills = kills;
        _levelDiscs = discs;
        c->Bus()->Subscribe<GameSignals::EnemyKilledSignal>(
            this, [kills](const GameSignals::EnemyKilledSignal&) { ++*kills; });
        c->Bus()->Subscribe<GameSignals::WeaponShootSignal>(
            this, [discs](const GameSignals::WeaponShootSignal&) { ++*discs; });
    }
}

// Books the outcome, then decides what comes next through _jumpTo: 0 lets the game go on by
// itself, a level number replaces the next level scene with that level, and -1 reloads the scene
// file. For levels 3-5 with repeat 2, winning 3 gives 0, failing 4 gives 5, and ending 5 in the
// first pass gives 3 with _repeatIndex at 2.
void AutoplaySession::EndLevel(bool complete) {
    Level& l = *_level;
    l.ended = true;
    auto& root = _world.GetSubsystem<GameRoot>();
    const double now = _world.time().time;
    LevelLine line;
    line.level = l.number;
    line.repeat = _repeatIndex;
    line.complete = complete;
    line.kills = _levelKills ? *_levelKills : 0;
    line.discs = _levelDiscs ? *_levelDiscs : 0;
    line.score = root.storageManager()->CurrentScore();
    // Measured from the start signal, or from the scene's load when the level ended without one.
    line.time = float(now - (l.startedAt >= 0 ? l.startedAt : l.loadedAt));
    _lines.push_back(line);
    _record.lines.push_back(line);
    print(FormatLine(line) + (_options.repeat > 1 ? " repeat=" + std::to_string(_repeatIndex) : ""));
    if (onLine) onLine(line);
    // Written after the line has joined the record and before _repeatIndex moves on, so the file
    // ends with this failure and its focus names the right pass.
    if (!complete) WriteFailReplay(line);
    _endedScene = l.scene;
    _endedAt = now;

    // A focused replay stops here whether the level was won or lost; what the range holds after it
    // does not matter.
    if (_replay && _replay->focusLevel == l.number && _replay->focusRepeat == _repeatIndex) {
        Finish();
        return;
    }
    if (!_options.sceneFile.empty()) {
        if (_repeatIndex >= _options.repeat) {
            Finish();
            return;
        }
        ++_repeatIndex;
        _jumpTo = -1; // the same file again, a moment after the outcome
    } else if (l.number >= _options.lastLevel) {
        // The end of the range is tested before the failure case. Otherwise a failed last level
        // would jump to the number after it, outside the range, instead of starting the next pass.
        if (_repeatIndex >= _options.repeat) {
            Finish();
            return;
        }
        ++_repeatIndex;
        _jumpTo = _options.firstLevel;
    } else if (!complete) {
        // The game restarts a failed level; the range goes on with the next one.
        _jumpTo = l.number + 1;
    } else {
        _jumpTo = 0;
        // Needed only when the game moves on by itself; for a jump, LoadLevel sets the expected
        // level.
        _expectLevel = l.number + 1;
    }
}

// The number is stored before the load because StartLevel reads it back from storage as the new
// level's number.
void AutoplaySession::LoadLevel(int level) {
    auto& root = _world.GetSubsystem<GameRoot>();
    root.storageManager()->SetCurrentLevel(level);
    _expectLevel = level;
    if (LevelLoader* loader = root.levelLoader())
        loader->LoadLevel(std::to_string(level));
    else
        _world.GetSubsystem<SceneManager>().LoadScene(std::to_string(level));
}

void AutoplaySession::AfterFrame() {
    if (_finished) return;
    const double now = _world.time().time;
    Scene& active = _world.ActiveScene();
    // Looking through a whole level for its manager every frame would cost more than the bot.
    if (active.handle() != _levelSceneChecked) {
        // The handle is remembered only once a manager is found. A scene without one, perhaps
        // still loading, is searched again on the next frame.
        _levelSceneFound = active.isLoaded() && active.FindObjectOfType<LevelManagerBase>(false) != nullptr;
        if (_levelSceneFound) _levelSceneChecked = active.handle();
    }
    bool levelScene = active.handle() == _levelSceneChecked && _levelSceneFound;
    // A level scene counts as new when it is neither the current record's nor one being passed
    // through. While _jumpTo is -1 no scene is taken, as the scene file is about to be loaded
    // again.
    if (levelScene && (!_level || active.handle() != _level->scene) && active.handle() != _passScene &&
        _jumpTo >= 0) {
        // Example: level 3 of 1-5 fails and the game restarts it. That scene arrives with _jumpTo
        // at 4, is marked as passed through, and level 4 is loaded. Without the mark, the
        // restarted scene would be taken for a level to play if it were still active on the next
        // frame, since _jumpTo is 0 by then.
        if (_jumpTo > 0) {
            // Not a level to play: the scene the game moved on to by itself after the last one.
            _passScene = active.handle();
            int to = _jumpTo;
            _jumpTo = 0;
            LoadLevel(to);
            return;
        }
        StartLevel(active);
        return;
    }
    // Waits one second of game time after the outcome. _jumpTo goes back to 0 so that the reloaded
    // scene can be taken up by StartLevel.
    if (_jumpTo < 0 && now - _endedAt > 1.0) {
        _jumpTo = 0;
        _passScene = 0;
        auto& root = _world.GetSubsystem<GameRoot>();
        root.storageManager()->SetCurrentLevel(_options.firstLevel);
        LoadLevelScene(_world, _options.sceneFile);
        return;
    }
    // Counted from the load and not from the start, so a level that no tap manages to start runs
    // out of time as well.
    if (_level && !_level->ended && now - _level->loadedAt > _options.levelTimeLimit) {
        Log::Warning("autoplay: level " + std::to_string(_level->number) + " neither won nor failed in " +
                     std::to_string(int(_options.levelTimeLimit)) + " s; counted as failed");
        EndLevel(false);
        // A level that hangs is left by the loader: the game will not leave it by itself.
        if (!_finished && _jumpTo > 0) {
            int to = _jumpTo;
            _jumpTo = 0;
            _passScene = _level->scene;
            LoadLevel(to);
        }
        return;
    }
    // Stops the run when the game does not get from its end screens to another level. The text in
    // _problem makes ExitCode return 1 even if the levels played were won.
    if (_level && _level->ended && now - _endedAt > _options.screensTimeLimit) {
        _problem = "after level " + std::to_string(_level->number) + " no next level came within " +
                   std::to_string(int(_options.screensTimeLimit)) + " s (stuck on its screens)";
        Log::Error("autoplay: " + _problem);
        Finish();
    }
}

void AutoplaySession::WriteFailReplay(const LevelLine& line) {
    if (_options.failReplayDir.empty()) return;
    // Copies the whole run so far, not just this level's taps: a replay starts from the first
    // level, and the earlier play shapes the state the failed level began in.
    ReplayRecord r = _record;
    r.focusLevel = line.level;
    r.focusRepeat = line.repeat;
    char name[128];
    // Seed 7, repeat 2 and level 12 give fail-seed7-repeat2-level12.json, so failures of one level
    // in different passes get separate files.
    std::snprintf(name, sizeof name, "fail-seed%llu-repeat%d-level%d.json",
                  static_cast<unsigned long long>(_options.seed), line.repeat, line.level);
    std::string file = (std::filesystem::path(_options.failReplayDir) / name).string();
    std::string error;
    if (WriteReplay(file, r, error)) {
        _failReplays.push_back(file);
        print("replay of the failed level: " + file);
    } else {
        Log::Error("autoplay: " + error);
    }
}

// Sets _finished first, which turns later BeforeFrame and AfterFrame calls into no-ops.
void AutoplaySession::Finish() {
    _finished = true;
    int won = 0, kills = 0, score = 0, discs = 0;
    double time = 0;
    for (const auto& l : _lines) {
        won += l.complete;
        kills += l.kills;
        score += l.score;
        discs += l.discs;
        time += l.time;
    }
    char text[200];
    // Failures are what is left after the wins: 5 lines with 4 won print complete=4 fail=1.
    std::snprintf(text, sizeof text,
                  "summary levels=%zu complete=%d fail=%zu kills=%d score=%d discs=%d time=%.2f",
                  _lines.size(), won, _lines.size() - size_t(won), kills, score, discs, time);
    print(text);
    // A failure's replay holds lines up to and including its focus level, and EndLevel stops the
    // run at that same level, so the two counts agree when play repeats.
    if (_replay) {
        // Only the lines the recording reached can be compared.
        _mismatch = _replay->lines.size() != _lines.size();
        // Compares the part both runs have and reports just the first difference, because play
        // after it has already gone another way.
        for (size_t i = 0; i < _lines.size() && i < _replay->lines.size(); ++i)
            if (!(_lines[i] == _replay->lines[i])) {
                _mismatch = true;
                print("replay: differs from its recording at line " + std::to_string(i + 1) +
                      ": recorded \"" + FormatLine(_replay->lines[i]) + "\", played \"" +
                      FormatLine(_lines[i]) + "\"");
                break;
            }
        if (_replay->lines.empty())
            _mismatch = false; // a hand-written file with no outcomes to check
        else if (!_mismatch)
            print("replay: the same outcomes as its recording");
        else if (_replay->lines.size() != _lines.size())
            print("replay: " + std::to_string(_lines.size()) + " levels played, " +
                  std::to_string(_replay->lines.size()) + " recorded");
    }
    if (!_options.recordFile.empty()) {
        std::string error;
        if (WriteReplay(_options.recordFile, _record, error))
            print("recorded: " + _options.recordFile);
        else
            Log::Error("autoplay: " + error);
    }
}

// A mismatch comes first with 3, as the outcomes then say little about the recording. Otherwise 1
// stands for a stuck run, a wrong number of lines or a lost level. Levels 1-5 with repeat 2 need
// 10 lines; a focused replay may end early, so its count is not held against the range.
int AutoplaySession::ExitCode() const {
    if (_mismatch) return 3;
    if (!_problem.empty()) return 1;
    size_t expected = size_t(_options.lastLevel - _options.firstLevel + 1) * size_t(_options.repeat);
    if (_replay && _replay->focusLevel > 0) expected = _lines.size();
    if (_lines.size() != expected) return 1;
    for (const auto& l : _lines)
        if (!l.complete) return 1;
    return 0;
}

} // namespace Korvel::Autoplay
