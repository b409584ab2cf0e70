/*
 * Turns the arguments into RunOptions in two passes. CLI11 first checks values on their own and
 * which options need or exclude one another; the checks that touch folders, level scenes or a
 * replay file follow, and the first problem found is printed and ends with 2. The checkers share
 * one convention: an empty string means accepted, other text is the reason, to which the caller
 * adds the option's name. Values go straight into the caller's options, so after a refusal these
 * may be partly filled and should not be used.
 */
#include "app/discrail/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/World.h"
#include "game/autoplay/Replay.h"
#include "game/flow/LevelScenePlay.h"

namespace DiscRail {
namespace {

// A whole number of at least `least`, said in the option's own words.
CLI::Validator AtLeast(int least, const std::string& what) {
    return CLI::Validator(
        [least, what](std::string& text) -> std::string {
            // Read as long long so that 3000000000 parses and is then refused by the int limit,
            // not wrapped round.
            long long value = 0;
            size_t used = 0;
            try {
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                // stoll throws when there is no number or it is far too large. Empty text then
                // passes the length test with 0 of 0 characters used and is refused because 0 is
                // below least, so least has to be above 0.
                used = 0;
            }
            // stoll stops at the first character it cannot use: "12x" gives 12 with 2 of 3
            // characters read, and the length test refuses it.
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
            // "1/45" reads as 1 with one character used, so fractions are refused and the message
            // gives the decimal. stod also accepts "nan", which would pass both comparisons, hence
            // the isfinite test.
            if (used != text.size() || !std::isfinite(value) || value <= 0 || value > 1)
                return "expected a frame step in seconds above 0 and at most 1 (1/45 is 0.0222), got " + text;
            return {};
        },
        "");
}

// A PNG must be writable where it is asked for; finding out after every frame has run is too late.
std::string ScreenshotProblem(const std::string& file) {
    namespace fs = std::filesystem;
    // Made absolute first, because a bare shot.png has an empty parent path, which would fail the
    // folder test below.
    fs::path p = fs::absolute(file);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return file + " is a folder; give a file name such as shot.png";
    fs::path folder = p.parent_path();
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    return {};
}

// "A-B" or "N": whole numbers, 1 <= A <= B.
std::string ParseLevelRange(const std::string& text, int& first, int& last) {
    // Digits alone are let through, so no sign or space, and at most six of them, so stoi cannot
    // overflow. Zero parses but is refused by the last line.
    auto number = [](const std::string& part, int& out) {
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(part);
        return out >= 1;
    };
    // "3-7" splits into 3 and 7, and "5" serves as both ends. "-3" has an empty first part and
    // "1-2-3" leaves "2-3" as the second, so number() refuses both.
    size_t dash = text.find('-');
    std::string a = text.substr(0, dash), b = dash == std::string::npos ? a : text.substr(dash + 1);
    // first and last are written before they are compared: "7-3" is refused but leaves 7 and 3
    // behind.
    if (!number(a, first) || !number(b, last) || last < first)
        return "expected a range of levels A-B with 1 <= A <= B (or one level N), got " + text;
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
    auto* autoplay = app.add_flag("--autoplay", o.autoplay,
                                  "let the bot play --levels through the real game (taps at screen points); "
                                  "one line per level and a summary, exit 0 only if every level was won");
    // Kept as text because one option fills two numbers, which happens after parsing. It stays
    // empty when --levels is absent, and that is read as level 1.
    std::string levels;
    auto* levelRange = app.add_option("--levels", levels, "the levels the bot plays, A-B or N (default 1)")
                           ->type_name("A-B")
                           ->needs(autoplay);
    auto* repeat = app.add_option("--repeat", o.repeat, "play the range R times in one run (default 1)")
                       ->type_name("R")
                       ->check(AtLeast(1, "a number of repeats of at least 1"))
                       ->needs(autoplay);
    auto* bot = app.add_option("--bot", o.bot,
                               "how the bot plays: smart (to win) or sky (taps the empty sky, never aims)")
                    ->type_name("KIND")
                    ->check(CLI::IsMember({"smart", "sky"}))
                    ->needs(autoplay);
    app.add_option("--record", o.record, "write the run's seed, build and every tap with its frame to FILE")
        ->type_name("FILE")
        ->needs(autoplay);
    app.add_flag("--trace-taps", o.traceTaps,
                 "print each of the bot's taps: its frame, screen point and what it was aimed at")
        ->needs(autoplay);
    auto* replay = app.add_option("--replay", o.replay,
                                  "play the taps of a recorded run again (its seed, levels and frame step)")
                       ->type_name("FILE");
    app.add_option("--fail-replays", o.failReplays,
                   "folder for the replay of each level the bot fails (default: discrail-replays in the "
                   "temporary folder)")
        ->type_name("DIR");
    // An exclusion in CLI11 works in both directions, so each pair is stated once.
    shot->excludes(headless);
    level->excludes(sample)->excludes(demo);
    sample->excludes(demo);
    levelRange->excludes(level);
    autoplay->excludes(sample)->excludes(demo)->excludes(replay);
    // A recording settles what is played. --record and --trace-taps need no line here: they need
    // --autoplay, which already excludes --replay.
    replay->excludes(level)
        ->excludes(sample)
        ->excludes(demo)
        ->excludes(levelRange)
        ->excludes(repeat)
        ->excludes(bot);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help by throwing too, with exit code 0, and app.exit prints the text.
        // Real errors become 2 whatever code CLI11 gave them.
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
    // With --level-scene the bot plays that scene, so no range is worked out and the scene is
    // checked further down.
    if (o.autoplay && o.levelScene.empty()) {
        if (std::string why = ParseLevelRange(levels.empty() ? "1" : levels, o.firstLevel, o.lastLevel);
            !why.empty()) {
            std::fprintf(stderr, "discrail: --levels: %s\n", why.c_str());
            return 2;
        }
        // A throwaway world for the check. --levels 2-4 tries scenes 2, 3 and 4 before the run, so
        // a bad last level is found now and not after the others have been played.
        Engine::World probe;
        for (int n = o.firstLevel; n <= o.lastLevel; ++n)
            if (std::string why = Korvel::CheckLevelScene(probe, std::to_string(n)); !why.empty()) {
                std::fprintf(stderr, "discrail: --levels: level %d: %s\n", n, why.c_str());
                return 2;
            }
    }
    // Read here just to refuse a bad file early; the result is dropped and RunAutoplay reads the
    // file again.
    if (!o.replay.empty()) {
        std::string why;
        if (!Korvel::Autoplay::ReadReplay(o.replay, why)) {
            std::fprintf(stderr, "discrail: --replay: %s\n", why.c_str());
            return 2;
        }
    }
    if ((o.autoplay || !o.replay.empty()) && !o.dataDir.empty()) {
        // A run repeats only from a new player's data; it never plays over someone's progress.
        std::error_code ec;
        // A folder that does not exist yet is accepted. When is_empty fails it returns false, so a
        // folder that cannot be looked into is refused as well.
        if (std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_empty(o.dataDir, ec)) {
            std::fprintf(stderr,
                         "discrail: --data-dir: %s is not empty; the bot starts from a new player's data "
                         "(give an empty or new folder, or none for a temporary one)\n",
                         o.dataDir.c_str());
            return 2;
        }
    }
    // Applies to a normal game as well as to the bot, since --level-scene does not need
    // --autoplay.
    if (!o.levelScene.empty()) {
        Engine::World probe;
        if (std::string why = Korvel::CheckLevelScene(probe, o.levelScene); !why.empty()) {
            std::fprintf(stderr, "discrail: --level-scene: %s\n", why.c_str());
            return 2;
        }
    }
    // Negative so that it cannot be taken for one of the exit codes, 0 or 2.
    return -1;
}

} // namespace DiscRail
