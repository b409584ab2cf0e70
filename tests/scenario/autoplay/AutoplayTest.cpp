// The autoplay bot through the real game, in process: it wins the encounter level (runners,
// hoverers, shooters with hostages, a shielded enemy) by taps alone, never aiming where a hostage
// stands, the same seed gives the same taps, and its record replays to the same outcome. The sky
// bot, which never aims, loses. Replay files that are damaged are refused with the file, the field
// and what was expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "game/autoplay/AutoplaySession.h"
#include "game/autoplay/Replay.h"
#include "game/enemies/Victim.h"
#include "game/player/Player.h"
#include "game/weapon/WeaponShooter.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Korvel::Autoplay;

const char* kEncounters = "scenes/test/encounters.json";

// What a run leaves behind once its world is gone. The defaults describe a run that never got
// going: not finished, exit code -1.
struct Played {
    std::vector<LevelLine> lines;
    ReplayRecord record;
    std::vector<std::string> failReplays;
    bool finished = false;
    bool mismatch = false;
    int exitCode = -1;
    int taps = 0;
    int throws = 0;
    int throwsAtHostages = 0; // taps whose ray lands on a hostage
    int hostagesWhole = 0, hostages = 0;
};

// One run in a fresh world over a new player's data.
Played Play(AutoplayOptions options, std::optional<ReplayRecord> replay = {}) {
    // Declared outside the inner block so the folder outlives the world and session, and is still
    // there when the stores are closed below.
    TempDir data;
    DataFolder::Set(data.path());
    Played out;
    {
        World world;
        // With a replay the session plays the recorded taps; with an empty optional the bot in the
        // options decides them.
        AutoplaySession session(world, options, std::move(replay));
        session.print = [](const std::string&) {};
        session.onTap = [&](const BotTap& tap) {
            // Counted before the filter below, so this total covers every kind of tap and can be
            // compared with the size of the record.
            ++out.taps;
            if (tap.kind != BotTap::Kind::Throw && tap.kind != BotTap::Kind::Start) return;
            ++out.throws;
            // What the thrower's own ray through that point meets first.
            Camera* camera = Camera::main();
            // Without a camera or player no ray can be cast. The tap still stays in both counts.
            auto* player = world.FindObjectOfType<Vantor::Player>();
            if (!camera || !player) return;
            RaycastHit hit;
            // Uses the thrower's own ray length and layer mask, so the check sees what a throw
            // would. The collider hit may belong to a child, hence the search up through the
            // parents, inactive ones included.
            if (Physics::Raycast(camera->ScreenPointToRay(tap.point), hit, Vantor::WeaponShooter::kRayLength,
                                 player->GetWeaponShooter()->clickableMask) &&
                hit.transform->gameObject().GetComponentInParent<Vantor::Victim>(true))
                ++out.throwsAtHostages;
        };
        std::string error;
        EXPECT_TRUE(session.Begin(error)) << error;
        // The cap is 13,500 frames, 300 s at 1/45 s a frame and twice the level time limit
        // SceneRun sets. A run that reaches it comes back with finished still false instead of
        // hanging the test.
        for (int frame = 0; frame < 45 * 300 && !session.Finished(); ++frame) {
            // The order matters: the session acts before the world moves and looks at the result
            // afterwards. The step length comes from the session, not from a constant here.
            session.BeforeFrame();
            world.Step(session.step());
            session.AfterFrame();
        }
        // Everything is copied out here, while the session and world still exist.
        out.finished = session.Finished();
        out.lines = session.lines();
        out.record = session.record();
        out.failReplays = session.failReplays();
        out.mismatch = session.mismatch();
        out.exitCode = session.ExitCode();
        // Inactive hostages are included so that none drops out of the total. One whose character
        // is gone counts in hostages but not in hostagesWhole.
        for (auto* v : world.FindObjectsOfType<Vantor::Victim>(true)) {
            ++out.hostages;
            out.hostagesWhole += v->GetVictimCharacter() != nullptr;
        }
    }
    // These stores are reached through static calls, so the world's end does not close them.
    // Closing them here lets the next Play in the same process start from its own empty folder.
    KeyValueStore::CloseDefault();
    Prefs::Close();
    return out;
}

// Runs built from the same bot and seed get identical options, which is what makes comparing two
// of them tap by tap meaningful.
AutoplayOptions SceneRun(BotKind bot, uint64_t seed) {
    AutoplayOptions o;
    o.sceneFile = kEncounters;
    o.bot = bot;
    o.seed = seed;
    o.levelTimeLimit = 150;
    o.drawn = false; // headless, as the command line plays it; the replays below are drawn
    return o;
}

TEST(Autoplay, TheBotWinsTheEncounterLevelSparingItsHostagesTheSameWayEachTimeAndItsRecordReplays) {
    Played first = Play(SceneRun(BotKind::Smart, 1));
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.lines.size(), 1u);
    const LevelLine& won = first.lines[0];
    EXPECT_TRUE(won.complete) << FormatLine(won);
    EXPECT_EQ(won.kills, 13) << "every enemy of the five encounters, by taps alone";
    // At least 10 points for each of the 13 kills, so 130 or more; bonuses may raise it.
    EXPECT_GE(won.score, 13 * 10);
    EXPECT_GE(won.discs, won.kills);
    EXPECT_EQ(first.exitCode, 0);
    // Strictly more than the 13 kills, because throws also counts Start taps.
    EXPECT_GT(first.throws, 13);
    EXPECT_EQ(first.throwsAtHostages, 0);
    EXPECT_EQ(first.hostages, 2);
    EXPECT_EQ(first.hostagesWhole, 2) << "no hostage was cut, by a disc or by a shot";
    EXPECT_EQ(first.record.taps.size(), size_t(first.taps)) << "every tap is in the record";

    Played again = Play(SceneRun(BotKind::Smart, 1));
    // Stops the test on a mismatch, since the loop below indexes both records by the first one's
    // size.
    ASSERT_EQ(again.record.taps.size(), first.record.taps.size());
    for (size_t i = 0; i < first.record.taps.size(); ++i) {
        SCOPED_TRACE(i);
        // Frames and coordinates are compared exactly: a tolerance would hide the small drift that
        // later changes an outcome.
        EXPECT_EQ(again.record.taps[i].frame, first.record.taps[i].frame);
        EXPECT_EQ(again.record.taps[i].x, first.record.taps[i].x);
        EXPECT_EQ(again.record.taps[i].y, first.record.taps[i].y);
    }
    EXPECT_EQ(again.lines, first.lines);

    // The record, through its file, played back without the bot.
    TempDir files;
    std::string error;
    ASSERT_TRUE(WriteReplay(files.File("run.json"), first.record, error)) << error;
    auto record = ReadReplay(files.File("run.json"), error);
    ASSERT_TRUE(record) << error;
    // The options are left at their defaults, so the scene, seed and step have to come from the
    // record.
    Played replayed = Play(AutoplayOptions{}, record);
    ASSERT_TRUE(replayed.finished);
    EXPECT_EQ(replayed.lines, first.lines) << "the same outcome, score, kills, discs and time";
    EXPECT_FALSE(replayed.mismatch);
    EXPECT_EQ(replayed.exitCode, 0);
}

TEST(Autoplay, TheSkyBotThrowsNothingLosesTheLevelAndLeavesItsReplay) {
    // Owned by the test and not by Play, because the replay is read after Play has returned and
    // its data folder is gone.
    TempDir fails;
    AutoplayOptions o = SceneRun(BotKind::Sky, 1);
    o.failReplayDir = fails.path();
    Played sky = Play(o);
    ASSERT_TRUE(sky.finished);
    ASSERT_EQ(sky.lines.size(), 1u);
    EXPECT_FALSE(sky.lines[0].complete);
    EXPECT_EQ(sky.lines[0].discs, 0) << "the sky holds nothing a disc can be thrown at";
    EXPECT_EQ(sky.lines[0].kills, 0);
    // Well under the 150 s limit SceneRun sets, so the loss comes from the rider being caught and
    // not from time running out.
    EXPECT_LT(sky.lines[0].time, 60) << "the first encounter's runner gets the rider";
    EXPECT_EQ(sky.exitCode, 1);
    ASSERT_EQ(sky.failReplays.size(), 1u);
    std::string error;
    auto replay = ReadReplay(sky.failReplays[0], error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->focusLevel, sky.lines[0].level);
    EXPECT_EQ(replay->bot, "sky");
    EXPECT_EQ(replay->scene, kEncounters);
    Played watched = Play(AutoplayOptions{}, replay);
    EXPECT_EQ(watched.lines, sky.lines) << "the failure plays out the same";
    EXPECT_FALSE(watched.mismatch);
}

// The values differ from field to field so that swapped fields show up, and they respect the
// reader's ranges: focus level 7 lies within levels 4 to 9, focus repeat 2 within 3 repeats.
TEST(Replay, AWrittenRecordReadsBackWithEveryField) {
    ReplayRecord r;
    r.build = "discrail 0.1.0 content 0123456789abcdef";
    // The largest 64-bit value. Passing through a double would round it, since a double holds
    // whole numbers exactly only up to 2^53.
    r.seed = 18446744073709551615ull;
    r.step = 1.0f / 30.0f;
    r.firstLevel = 4;
    r.lastLevel = 9;
    r.repeat = 3;
    r.bot = "sky";
    r.focusLevel = 7;
    r.focusRepeat = 2;
    // Two taps share frame 17, which is allowed, and their order must survive. 539.123 has no
    // exact binary form, so it tests that the text keeps enough digits.
    r.taps = {{0, 1.5f, 2.25f}, {17, 539.123f, 959.5f}, {17, 3, 4}};
    r.lines = {{4, 1, true, 5, 70, 9, 31.25f}, {5, 2, false, 0, 0, 3, 12.5f}};
    TempDir dir;
    std::string error;
    // The test never creates the sub folder, so WriteReplay has to.
    ASSERT_TRUE(WriteReplay(dir.File("sub/r.json"), r, error)) << error;
    auto back = ReadReplay(dir.File("sub/r.json"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->build, r.build);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_FLOAT_EQ(back->step, r.step);
    EXPECT_EQ(back->firstLevel, 4);
    EXPECT_EQ(back->lastLevel, 9);
    EXPECT_EQ(back->repeat, 3);
    EXPECT_EQ(back->bot, "sky");
    EXPECT_EQ(back->focusLevel, 7);
    EXPECT_EQ(back->focusRepeat, 2);
    ASSERT_EQ(back->taps.size(), 3u);
    EXPECT_EQ(back->taps[1].frame, 17u);
    EXPECT_EQ(back->taps[1].x, 539.123f);
    EXPECT_EQ(back->taps[1].y, 959.5f);
    EXPECT_EQ(back->lines, r.lines);
}

TEST(Replay, DamagedFilesAreRefusedWithTheFileTheFieldAndWhatWasExpected) {
    const std::string good = R"({"format": "discrail-replay", "version": 1, "build": "b", "seed": 1,
        "step": 0.0222, "levels": {"from": 1, "to": 3}, "repeat": 1, "bot": "smart", "taps": [[5, 10, 20]]})";
    std::string error;
    // The base text must parse by itself; otherwise the cases below could be refused for a reason
    // other than their own edit.
    ASSERT_TRUE(ParseReplay(good, "good.json", error)) << error;
    // Swaps the first match of a piece of the good text. A piece that is not found fails the test,
    // as the unchanged text would still be valid and the case would prove nothing.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        // Only a part of the expected error, so most cases start at the field's path and leave out
        // the file name.
        const char* message;
    };
    // Each edit keeps the text valid JSON, so the field check is reached: dropping the seed takes
    // its comma along. Some limits depend on other fields. Focus level 9 is refused because the
    // levels run from 1 to 3, and a tap at frame 4 because the one before it is at 5.
    const Case cases[] = {
        {"", "r.json: not JSON"},
        {"[1, 2]", "r.json: /: expected an object"},
        {with("\"discrail-replay\"", "\"save\""),
         "r.json: /format: expected \"discrail-replay\", got \"save\""},
        {with("\"version\": 1", "\"version\": 7"),
         "/version: expected 1 (this build's replay version), got 7"},
        {with("\"seed\": 1", "\"seed\": -4"), "/seed: expected a whole number of at least 0, got -4"},
        {with("\"seed\": 1,", ""), "/seed: expected a field that is missing"},
        {with("0.0222", "0"), "/step: expected a number from 0.001 to 1, got 0"},
        {with("\"to\": 3", "\"to\": 0"), "/levels/to: expected a whole number from 1 to 100000, got 0"},
        {with("{\"from\": 1, \"to\": 3}", "\"1-3\""), "/levels: expected an object"},
        {with("\"smart\"", "\"wild\""), "/bot: expected \"smart\" or \"sky\", got \"wild\""},
        {with("[[5, 10, 20]]", "[[5, 10]]"), "/taps/0: expected a tap [frame, x, y]"},
        {with("[[5, 10, 20]]", "[[5, 10, 20], [4, 1, 1]]"),
         "/taps/1/0: expected a frame of at least 5 (taps come in frame order), got 4"},
        {with("[[5, 10, 20]]", "[[-1, 10, 20]]"), "/taps/0/0: expected a frame number of at least 0, got -1"},
        {with("[[5, 10, 20]]", "[[5, \"x\", 20]]"),
         "/taps/0/1: expected a screen coordinate in pixels, got \"x\""},
        {with("[[5, 10, 20]]", "[[5, 10, 1e300]]"), "/taps/0/2: expected a screen coordinate in pixels"},
        {with("\"taps\"", "\"tips\""), "/taps: expected a field that is missing"},
        {with("\"repeat\": 1", "\"repeat\": 2, \"focus\": {\"level\": 9, \"repeat\": 1}"),
         "/focus/level: expected a whole number from 1 to 3, got 9"},
        {with("\"repeat\": 1",
              "\"repeat\": 1, \"lines\": [{\"level\": 1, \"repeat\": 1, \"outcome\": \"won\", "
              "\"kills\": 0, \"score\": 0, \"discs\": 0, \"time\": 1}]"),
         "/lines/0/outcome: expected \"complete\" or \"fail\", got \"won\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared so that a message left from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(ParseReplay(c.text, "r.json", error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A path that does not exist gets its own message, compared in full, and not the one for text
    // that is not JSON.
    EXPECT_FALSE(ReadReplay("/no/such/replay.json", error));
    EXPECT_EQ(error, "/no/such/replay.json: no such replay file");
}

} // namespace
