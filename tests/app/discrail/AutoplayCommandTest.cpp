// `discrail --autoplay` as a player runs it: the sky bot, which taps only the empty sky, loses every
// level from the fourth on, so no level is won by doing nothing. Its discs fly off over everything
// (a level's tap catcher takes any tap) and cut nobody, so what gets the rider is a runner or a
// shot (a shot at a hostage too), never a cut of the player's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "RunCommand.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentCache.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

namespace {

Outcome Discrail(const std::string& args) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " DISCRAIL_BIN " " + args + " 2>/dev/null";
    return RunCommand(command);
}

int ShippedLevels() {
    Engine::World world;
    Engine::BuildList list;
    Engine::ContentError error;
    int levels = 0;
    if (Engine::BuildList::Read(world.GetSubsystem<Engine::ContentCache>(), list, error))
        for (const auto& entry : list.scenes)
            levels += !entry.name.empty() && entry.name.find_first_not_of("0123456789") == std::string::npos;
    return levels;
}

TEST(AutoplayCommand, TheSkyBotLosesEveryLevelFromTheFourthOnToItsEnemies) {
    int last = ShippedLevels();
    if (last < 4) GTEST_SKIP() << "the build has " << last << " levels";
#if defined(__SANITIZE_ADDRESS__)
    last = std::min(last, 6); // the sanitizers' build plays a few
#endif
    TempDir fails;
    Outcome r = Discrail("--headless --autoplay --bot sky --seed 1 --levels 4-" + std::to_string(last) +
                         " --fail-replays '" + fails.path() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    std::regex line(R"(^level=(\d+) outcome=(\w+) kills=(\d+) score=(-?\d+) discs=(\d+) time=([\d.]+)$)");
    int seen = 0;
    size_t start = 0;
    while (start < r.output.size()) {
        size_t end = r.output.find('\n', start);
        std::string text = r.output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? r.output.size() : end + 1;
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        SCOPED_TRACE(text);
        EXPECT_EQ(std::stoi(m[1]), 4 + seen) << "the levels in order";
        EXPECT_EQ(m[2], "fail");
        EXPECT_EQ(m[3], "0") << "no kill: the discs went over everyone";
        EXPECT_LT(std::stod(m[6]), 120) << "the level is lost in its first encounters, not timed out";
        EXPECT_TRUE(
            std::filesystem::exists(fails.File("fail-seed1-repeat1-level" + std::string(m[1]) + ".json")))
            << "the failure's replay";
        ++seen;
    }
    EXPECT_EQ(seen, last - 3) << r.output;
    EXPECT_NE(r.output.find("summary levels=" + std::to_string(last - 3) + " complete=0 "), std::string::npos)
        << r.output;
}

} // namespace
