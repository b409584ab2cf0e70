// `discrail --autoplay` and `--replay`: the bot or a recorded run plays a range of levels, headless
// as fast as the machine allows, or in the window at the game's own pace.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/discrail/Run.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SqliteDb.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/video/VideoDecoder.h"
#include "game/autoplay/AutoplaySession.h"
#include "game/autoplay/Replay.h"
#include "game/enemies/Victim.h"
#include "game/player/Player.h"
#include "game/weapon/Weapon.h"

namespace DiscRail {
namespace {

namespace fs = std::filesystem;
using namespace Korvel::Autoplay;

// Peak and current resident memory of this process, in MiB (0 where /proc is missing).
void Memory(double& peak, double& now) {
    // Cleared before reading, so a figure whose line is not found stays 0.
    peak = now = 0;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // The figures come in kB, so 204800 becomes 200 MiB. After a match the stream stands
        // before the unit, which is read as the next key and lands in the ignore branch; that
        // drops the rest of the line and puts the loop back at a line start.
        double kb = 0;
        if (key == "VmHWM:" && status >> kb)
            peak = kb / 1024;
        else if (key == "VmRSS:" && status >> kb)
            now = kb / 1024;
        else
            status.ignore(1 << 12, '\n');
    }
}

// A run starts from a new player's data so that it repeats; the folder goes when the run ends.
class RunFolder {
public:
    // A folder given by the caller is taken as it is: not created, not emptied and, with _owned
    // left false, not removed at the end.
    explicit RunFolder(const std::string& given) {
        if (!given.empty()) {
            _path = given;
            return;
        }
        // The process id keeps two running processes apart and the counter keeps two folders of
        // one process apart.
        static int counter = 0;
        _path = fs::temp_directory_path() /
                ("discrail-autoplay-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A process that died earlier may have left a folder under the same id, so it is emptied
        // before use. Errors land in ec and are not acted on.
        std::error_code ec;
        fs::remove_all(_path, ec);
        fs::create_directories(_path, ec);
        _owned = true;
    }
    ~RunFolder() {
        if (!_owned) return;
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
    bool _owned = false;
};

AutoplayOptions SessionOptions(const RunOptions& o) {
    AutoplayOptions a;
    a.firstLevel = o.firstLevel;
    a.lastLevel = o.lastLevel;
    a.repeat = o.repeat;
    a.seed = o.seed;
    a.step = o.step;
    // A name ParseBotKind does not know plays as Smart; the command line has already limited it to
    // smart or sky.
    a.bot = ParseBotKind(o.bot).value_or(BotKind::Smart);
    a.recordFile = o.record;
    a.sceneFile = o.levelScene;
    a.drawn = !o.headless;
    // The default lies beside the run's temporary folder, not inside it, so replays of failed
    // levels are still there after RunFolder has removed its own.
    a.failReplayDir =
        o.failReplays.empty() ? (fs::temp_directory_path() / "discrail-replays").string() : o.failReplays;
    return a;
}

} // namespace

// Returns 2 when the replay or the levels are refused, the session's own exit code when it
// finishes, and 1 when the run stops before that. In a window, a nonzero code from RunWindowed
// comes first.
int RunAutoplay(const RunOptions& o) {
    std::optional<ReplayRecord> replay;
    if (!o.replay.empty()) {
        std::string error;
        replay = ReadReplay(o.replay, error);
        if (!replay) {
            std::fprintf(stderr, "discrail: --replay: %s\n", error.c_str());
            return 2;
        }
    }
    // Declared outside the block below, so the folder outlasts the session and the world.
    // DataFolder is pointed at it before a world is made.
    RunFolder folder(o.dataDir);
    Engine::DataFolder::Set(folder.path());
    RunOptions windowOptions = o;
    // The window loop takes its step from these options, so a replay must put its recorded step
    // here; the headless loop asks session->step() instead.
    if (replay) windowOptions.step = replay->step;

    int code = 1;
    {
        std::unique_ptr<AutoplaySession> session;
        int repeatsSeen = 0; // a repeat not yet reported
        auto reportRepeat = [&](int repeat) {
            double peak = 0, now = 0;
            Memory(peak, now);
            std::printf("autoplay: repeat=%d done rss_mb=%.1f peak_rss_mb=%.1f\n", repeat, now, peak);
        };
        // Shared by both ways of running. The callbacks are set before Begin, so nothing it
        // reports is missed. A refusal sets code to 2 and leaves session null, which the callers
        // and hooks test for.
        auto makeSession = [&](Engine::World& world) -> bool {
            session = std::make_unique<AutoplaySession>(world, SessionOptions(o), replay);
            // Null unless --trace-taps is given, which also switches off the positions printed for
            // a lost level. It is copied into the callback, as is last, because makeSession has
            // returned by the time a line arrives.
            Engine::World* traced = o.traceTaps ? &world : nullptr;
            // A repeat ends with the outcome of its last level.
            session->onLine = [&, traced,
                               last = o.levelScene.empty() ? o.lastLevel : 0](const LevelLine& line) {
                repeatsSeen = line.repeat;
                if (traced && !line.complete) {
                    // Where everyone stood when the level was lost.
                    if (auto* p = traced->FindObjectOfType<Vantor::Player>())
                        std::printf("lost: rider at (%.1f %.1f %.1f)\n", double(p->transform().position().x),
                                    double(p->transform().position().y), double(p->transform().position().z));
                    for (auto* w : traced->FindObjectsOfType<Vantor::Weapon>(false))
                        std::printf("lost: disc at (%.1f %.1f %.1f)\n", double(w->transform().position().x),
                                    double(w->transform().position().y), double(w->transform().position().z));
                    for (auto* v : traced->FindObjectsOfType<Vantor::Victim>(true))
                        std::printf("lost: hostage %s at (%.1f %.1f %.1f)\n",
                                    v->GetVictimCharacter() ? "whole" : "cut",
                                    double(v->transform().position().x), double(v->transform().position().y),
                                    double(v->transform().position().z));
                }
                // With --levels 1-3 the lines of levels 1 and 2 leave repeatsSeen set, and level 3
                // reports the repeat and clears it. For a single level scene last is 0, so each
                // line closes a repeat.
                if (last == 0 || line.level >= last) reportRepeat(line.repeat), repeatsSeen = 0;
            };
            if (o.traceTaps)
                session->onTap = [&world](const BotTap& t) {
                    // Indexed by the tap's kind, so the order of these words must follow the
                    // values of that enum.
                    static const char* kinds[] = {"start", "throw", "button", "sky"};
                    std::printf("tap frame=%llu x=%.0f y=%.0f %s %s aim=(%.2f %.2f %.2f)\n",
                                static_cast<unsigned long long>(world.time().frameCount), double(t.point.x),
                                double(t.point.y), kinds[int(t.kind)], t.what.c_str(), double(t.aim.x),
                                double(t.aim.y), double(t.aim.z));
                };
            std::string error;
            if (!session->Begin(error)) {
                std::fprintf(stderr, "discrail: --levels: %s\n", error.c_str());
                code = 2;
                session.reset();
                return false;
            }
            return true;
        };
        // Started before the world is built, so loading counts as wall time, while game time
        // starts once the session has begun.
        auto wallStart = std::chrono::steady_clock::now();
        double gameStart = 0, gameEnd = 0;
        uint64_t frames = 0;
        if (o.headless) {
            Engine::VideoDecoder::SetPicturesWanted(false);
            Engine::World world;
            if (makeSession(world)) {
                gameStart = world.time().realtime;
                // A hard stop far past any sane run, so a hang cannot run forever.
                const uint64_t cap =
                    uint64_t(o.repeat) * uint64_t(o.lastLevel - o.firstLevel + 1) * 45ull * 900;
                // Two repeats of levels 1-3 may take 2 * 3 * 45 * 900 = 243000 frames, which is
                // 900 seconds of game for each level at a step of 1/45.
                while (!session->Finished() && frames < cap) {
                    session->BeforeFrame();
                    world.Step(session->step());
                    session->AfterFrame();
                    ++frames;
                }
                gameEnd = world.time().realtime;
                code = session->Finished() ? session->ExitCode() : 1;
                if (!session->Finished()) std::puts("autoplay: stopped at the frame limit");
            }
            // The session was built on the world of this branch but is declared outside it, so it
            // has to be dropped here, before the world goes out of scope.
            session.reset();
        } else {
            Engine::World* worldSeen = nullptr;
            FrameHooks hooks;
            hooks.fixedStep = true;
            hooks.before = [&] {
                if (session) session->BeforeFrame();
            };
            // The result says whether to go on: false once the session has finished, or when there
            // is none.
            hooks.after = [&] {
                if (!session) return false;
                session->AfterFrame();
                ++frames;
                return !session->Finished();
            };
            // A replay of a failure runs up to the failed level at full speed, then plays it out.
            hooks.fast = [&] { return session && !session->watching(); };
            int sessionCode = 1;
            // Takes the clock and the exit code while the world and the session still exist, then
            // drops the session. sessionCode carries the result past the return of RunWindowed; a
            // window closed early gives 1.
            hooks.end = [&] {
                if (worldSeen) gameEnd = worldSeen->time().realtime;
                sessionCode = session && session->Finished() ? session->ExitCode() : 1;
                session.reset();
            };
            bool built = true;
            int windowCode = RunWindowed(
                windowOptions,
                [&](Engine::World& world) {
                    worldSeen = &world;
                    built = makeSession(world);
                    if (built) gameStart = world.time().realtime;
                },
                hooks);
            // The session was refused inside the build callback, so code already holds 2 and the
            // window's own result does not matter.
            if (!built) return code;
            code = windowCode != 0 ? windowCode : sessionCode;
        }
        if (code == 2) return code;
        // Still set when the run stopped partway through a repeat, so its memory line is printed
        // here.
        if (repeatsSeen > 0) reportRepeat(repeatsSeen);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // 90 seconds of game in 1.5 seconds of wall time prints as 60x.
        double game = gameEnd - gameStart;
        std::printf("autoplay: frames=%llu game=%.1fs wall=%.2fs speed=%.0fx errors=%zu warnings=%zu\n",
                    static_cast<unsigned long long>(frames), game, wall, wall > 0 ? game / wall : 0.0,
                    Engine::Log::Total(Engine::LogLevel::Error),
                    Engine::Log::Total(Engine::LogLevel::Warning));
        std::fflush(stdout);
    }
    // The stores close before their folder goes.
    Engine::SqliteDb::FlushAll();
    Engine::KeyValueStore::CloseDefault();
    Engine::Prefs::Close();
    return code;
}

} // namespace DiscRail
