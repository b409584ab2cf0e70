/*
 * Starts the real executable through the shell and checks what its command line accepts, refuses
 * and prints. Discrail() quotes a list of arguments and hands the command to RunCommand, and the
 * tests then look at the exit code and search the output for fragments of text. The quick help
 * test opens its own pipe instead, because the options Discrail() adds would change what is being
 * tested. The last test starts no program: it compares the program names in README.md with the
 * build targets in play.sh.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "RunCommand.h"
#include "support/TestWorld.h"

namespace {

// Runs discrail headless (no display, player data in a temporary folder) with `args`.
Outcome Discrail(const std::vector<std::string>& args) {
    // Made on the first call and kept until the test process exits, so the runs of one process
    // share a player data folder.
    static TempDir data;
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " DISCRAIL_BIN
                          " --data-dir '" +
                          data.path() + "'";
    // Single quotes make the shell pass each argument as one word, spaces included. An argument
    // must not hold a single quote itself, since that would end the quoting early.
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    return RunCommand(command); // stdout and stderr together
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Every bad value is refused before a single frame runs, once, with the option and what it wants.
TEST(CommandLine, BadValuesAreRefusedAtOnceWithExitCodeTwo) {
    // `message` is a fragment of the expected output, not the whole of it, so a row can check just
    // the value that was refused.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The rows that spell out scene names follow the build's scene list and must change with it.
    // Some rows hold values that are well formed but still refused: "nan" is out of range for a
    // step, and 2-999 is a proper range that runs past the last level.
    const Case cases[] = {
        {{"--headless", "--frames", "-5"}, "expected a number of frames of at least 1, got -5"},
        {{"--headless", "--frames", "0"}, "expected a number of frames of at least 1, got 0"},
        {{"--headless", "--frames", "ten"}, "got ten"},
        {{"--headless", "--step", "0"}, "expected a frame step in seconds above 0 and at most 1"},
        {{"--headless", "--step", "-0.02"}, "got -0.02"},
        {{"--headless", "--step", "nan"}, "got nan"},
        {{"--headless", "--tap-at-frame", "-1"}, "expected a frame number of at least 1, got -1"},
        {{"--screenshot", "/tmp/x.png", "--at-frame", "0"}, "expected a frame number of at least 1, got 0"},
        {{"--at-frame", "10"}, "--at-frame requires --screenshot"},
        {{"--headless", "--screenshot", "/tmp/x.png"}, "excludes"},
        {{"--screenshot", "/no/such/folder/x.png"},
         "--screenshot: the folder /no/such/folder does not exist"},
        {{"--headless", "--level-scene", "Main"},
         "--level-scene: 'Main' holds no level (no LevelManager); the build's level scenes: 1, 2, 3, 4, 5, "
         "6, 7, 8, 9, 10, "
         "11, 12, 13, 14, 15, 16, 17, 18, 19, 20"},
        {{"--headless", "--level-scene", "Boot"}, "'Boot' holds no level"},
        {{"--headless", "--level-scene", "UI"}, "'UI' holds no level"},
        {{"--headless", "--level-scene", "Nope"},
         "'Nope' is not a scene of the build (its scenes: Boot, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
         "14, 15, 16, 17, 18, 19, 20, Main, UI)"},
        {{"--headless", "--levels", "1-3"}, "--levels requires --autoplay"},
        {{"--headless", "--autoplay", "--levels", "0-3"},
         "--levels: expected a range of levels A-B with 1 <= A <= B (or one level N), got 0-3"},
        {{"--headless", "--autoplay", "--levels", "3-2"}, "got 3-2"},
        {{"--headless", "--autoplay", "--levels", "one"}, "got one"},
        {{"--headless", "--autoplay", "--levels", "2-999"}, "is not a scene of the build"},
        {{"--headless", "--autoplay", "--repeat", "0"}, "expected a number of repeats of at least 1, got 0"},
        {{"--headless", "--autoplay", "--bot", "lucky"}, "--bot"},
        {{"--headless", "--repeat", "2"}, "--repeat requires --autoplay"},
        {{"--headless", "--replay", "/no/such/run.json"}, "--replay: /no/such/run.json: no such replay file"},
        {{"--headless", "--replay", "/etc/hostname"}, "--replay: /etc/hostname: not JSON"},
        {{"--headless", "--autoplay", "--replay", "/no/such/run.json"}, "excludes"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        // Adds the arguments to any failure reported in this pass of the loop, as the checks below
        // are the same for all rows.
        SCOPED_TRACE(line);
        Outcome r = Discrail(c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        // Exactly one match: none means that something else was refused, and two mean that the
        // same error was printed twice.
        EXPECT_EQ(Occurrences(r.output, c.message), 1u) << r.output;
        EXPECT_EQ(r.output.find("discrail headless:"), std::string::npos) << "nothing ran";
        EXPECT_EQ(r.output.find("discrail level-scene:"), std::string::npos) << "nothing ran";
    }
}

// A bare --help is answered by the launcher without starting the game program; it must be the
// very text the game prints, naming the program as it was started.
TEST(CommandLine, TheQuickHelpIsTheGamesOwnHelp) {
    // Runs the program with nothing but the given option. Discrail() would put --data-dir in
    // front, and the option would no longer be bare.
    auto run = [](const std::string& args) {
        std::string out;
        FILE* pipe = popen((std::string(DISCRAIL_BIN) + " " + args + " 2>&1").c_str(), "r");
        // A pipe that can't be opened gives an empty text, which then fails the comparison with
        // the game's help.
        if (!pipe) return out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        // pclose returns the raw wait status. It is 0 just for a normal exit with code 0, so it
        // needs no decoding here.
        EXPECT_EQ(pclose(pipe), 0) << args;
        return out;
    };
    const std::string game = Discrail({"--help"}).output; // not bare: the game program answers
    // Stops the test if the reference text is not the help at all; otherwise two equally wrong
    // outputs would compare as equal.
    ASSERT_NE(game.find("Usage: " DISCRAIL_BIN " [OPTIONS]"), std::string::npos) << game;
    EXPECT_EQ(run("--help"), game);
    EXPECT_EQ(run("-h"), game);
}

// Checks the help text against real runs: the default frame count it names has to be the one a run
// without --frames reports.
TEST(CommandLine, HelpListsTheOptionsThatWorkAndTheirTrueDefaults) {
    Outcome r = Discrail({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--headless", "--frames", "--seed", "--data-dir", "--step", "--screenshot",
                               "--at-frame", "--tap-at-frame", "--level-scene", "--ui-sample", "--demo"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
    for (const char* option :
         {"--autoplay", "--levels", "--repeat", "--bot", "--record", "--replay", "--fail-replays"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
    EXPECT_EQ(r.output.find("0: run until quit"), std::string::npos);
    EXPECT_NE(r.output.find("headless 450"), std::string::npos) << r.output;

    // The space after the number in the searched text matters: "frames=3 " does not match a run of
    // 30 or 300 frames.
    Outcome plain = Discrail({"--headless", "--frames", "3"});
    EXPECT_EQ(plain.code, 0) << plain.output;
    EXPECT_NE(plain.output.find("frames=3 "), std::string::npos) << plain.output;
    Outcome defaults = Discrail({"--headless"});
    EXPECT_NE(defaults.output.find("frames=450 "), std::string::npos) << defaults.output;
}

// The headless boot takes the scripted tap as the window does: the level waiting at the first
// level starts only with it.
TEST(CommandLine, TheHeadlessBootTapsAtTheGivenFrame) {
    // Both runs last 420 frames, 20 more than the tap's frame, so the tap is the one difference
    // between them.
    Outcome waiting = Discrail({"--headless", "--frames", "420"});
    EXPECT_NE(waiting.output.find("scene=1 state=WaitingToStart"), std::string::npos) << waiting.output;
    Outcome tapped = Discrail({"--headless", "--frames", "420", "--tap-at-frame", "400"});
    EXPECT_NE(tapped.output.find("scene=1 state=Running"), std::string::npos) << tapped.output;
}

} // namespace

namespace {

// A file that can't be opened comes back as an empty string, so callers have to check for that
// themselves.
std::string SourceFile(const std::string& name) {
    std::ifstream in(std::string(DISCRAIL_SOURCE_DIR) + "/" + name);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A new player runs ./play.sh, then the README's next commands: every program they name must
// have been built by it.
TEST(PlayScript, BuildsEveryProgramTheReadmeRuns) {
    std::string readme = SourceFile("README.md");
    std::string play = SourceFile("play.sh");
    ASSERT_FALSE(readme.empty());
    size_t targets = play.find("--target");
    ASSERT_NE(targets, std::string::npos) << play;
    // Takes the rest of the line from "--target" on. The added space lets the last name be found
    // between two spaces like the others, so that "discrail" is not taken as built because
    // "discrail-author" is.
    std::string built = play.substr(targets, play.find('\n', targets) - targets) + " ";
    std::set<std::string> named;
    const std::string prefix = "build/release/app/";
    for (size_t at = readme.find(prefix); at != std::string::npos; at = readme.find(prefix, at + 1)) {
        // A program name ends at a space, a backtick or a line end, so a command followed by
        // options yields the name alone. The set then drops repeated mentions.
        size_t end = readme.find_first_of(" `\n", at);
        named.insert(readme.substr(at + prefix.size(), end - at - prefix.size()));
    }
    // Shows that the search found something; with an empty set the loop below would pass without
    // checking a single program.
    EXPECT_TRUE(named.contains("discrail-author"));
    for (const auto& program : named)
        EXPECT_NE(built.find(" " + program + " "), std::string::npos)
            << program << " is not built by play.sh";
}

} // namespace
