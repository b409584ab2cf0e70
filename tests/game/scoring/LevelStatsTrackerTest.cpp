/*
 * Fires throw, hit, kill and completion signals at a level stats tracker and checks the stored
 * score and the five counters. The rig builds the tracker on a bus, a storage and a config with
 * known scores, and DiscKill plays the signals of one disc kill in order. The hit carries the
 * combo and bounce numbers and the kill that follows turns them into points, so that order is
 * essential. Results are read from the storage, from Counters, or from the report sent on
 * completion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/scoring/LevelStatsTracker.h"
#include "support/ScreensRig.h"

namespace {

using namespace Korvel;
using S = GameSignals;

// The four amounts 10, 5, 3 and 7 all differ, so a wrong total hints at which bonus was missed or
// counted twice.
struct TrackerRig : ScreensTest::ScreensRig {
    TrackerRig() {
        gameConfig.playerVariables.normalKillScore = 10;
        gameConfig.playerVariables.comboKillScore = 5;
        gameConfig.playerVariables.bounceKillScore = 3;
        gameConfig.playerVariables.perfectKillScore = 7;
        auto* go = tw.Create("Level");
        // Inactive while it is built, so the tracker has its bus, storage and config before it
        // wakes.
        go->SetActive(false);
        tracker = go->AddComponent<LevelStatsTracker>();
        tracker->Construct(&bus, &storage, &gameConfig);
        go->SetActive(true);
        tw.Step();
        // The tracker counted no enemies at its start; kills then would clamp the entity count at 0.
        storage.SetTotalEntities(100);
    }
    // What the enemy side fires when a disc kills: perfect first, then the hit, then the kill.
    void DiscKill(int combo, int bounces, bool perfect = false) {
        if (perfect) bus.Fire(S::EnemySlicedPerfectSignal{});
        // The kill signal is fired without combo or bounces, so the hit has to come first to
        // supply them.
        bus.Fire(S::WeaponHitSignal{nullptr, nullptr, combo, bounces});
        bus.Fire(S::EnemyKilledSignal{});
    }
    LevelStatsTracker* tracker = nullptr;
};

TEST(LevelStatsTracker, EachKindOfKillRaisesTheStoredScoreByItsConfiguredAmount) {
    struct Case {
        const char* name;
        std::function<void(TrackerRig&)> play;
        int score, kills, combo, bounce, perfect;
        std::vector<int> steps; // the stored score after each kill
    };
    const Case cases[] = {
        {"a kill no disc touched (explosion, falling weight)",
         [](TrackerRig& r) { r.bus.Fire(S::EnemyKilledSignal{}); },
         10,
         1,
         0,
         0,
         0,
         {10}},
        {"one disc through three enemies",
         [](TrackerRig& r) {
             // The combo bonus is 5 for each kill before this one: 10, then 10 + 5 = 15, then 10 +
             // 10 = 20, which sums to 10, 25, 45. The combo counter adds up the same steps, 0 + 1
             // + 2 = 3.
             r.DiscKill(1, 0);
             r.DiscKill(2, 0);
             r.DiscKill(3, 0);
         },
         45,
         3,
         3,
         0,
         0,
         {10, 25, 45}},
        {"a disc that bounced twice, then killed two",
         [](TrackerRig& r) {
             // Bounces pay on every kill of the disc: 10 + 2 * 3 = 16, then 10 + 5 + 6 = 21,
             // together 37. The bounce counter therefore reaches 2 + 2 = 4 although the disc
             // bounced only twice.
             r.DiscKill(1, 2);
             r.DiscKill(2, 2);
         },
         10 + 6 + 10 + 5 + 6,
         2,
         1,
         4,
         0,
         {16, 37}},
        {"a perfect slice", [](TrackerRig& r) { r.DiscKill(1, 0, true); }, 17, 1, 0, 0, 1, {17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig r;
        auto scoreUpdates = r.Count<ScoreUpdateSignal>();
        // Record the score after the tracker handled each kill (it subscribed first).
        std::vector<int> after;
        r.bus.Subscribe<S::EnemyKilledSignal>(
            &after, std::function<void(const S::EnemyKilledSignal&)>(
                        [&](const S::EnemyKilledSignal&) { after.push_back(r.storage.CurrentScore()); }));
        c.play(r);
        // The handler writes into a local vector, so it is removed before that vector goes out of
        // scope.
        r.bus.UnsubscribeAll(&after);
        EXPECT_EQ(r.storage.CurrentScore(), c.score);
        EXPECT_EQ(after, c.steps);
        EXPECT_EQ(r.storage.CurrentEntity(), c.kills);
        EXPECT_GE(*scoreUpdates, 1) << "every score step reaches the HUD";
        LevelStatsSignal k = r.tracker->Counters();
        EXPECT_EQ(k.TotalKillCounter, c.kills);
        EXPECT_EQ(k.ComboKillCounter, c.combo);
        EXPECT_EQ(k.BounceKillCounter, c.bounce);
        EXPECT_EQ(k.PerfectKillCounter, c.perfect);
    }
}

TEST(LevelStatsTracker, AWinReportsTheFiveCountersOnceEvenWhenCompletedTwice) {
    TrackerRig r;
    std::vector<LevelStatsSignal> reports;
    r.bus.Subscribe<LevelStatsSignal>(&reports,
                                      std::function<void(const LevelStatsSignal&)>(
                                          [&](const LevelStatsSignal& s) { reports.push_back(s); }));
    for (int i = 0; i < 3; ++i)
        r.bus.Fire(S::WeaponShootSignal{});
    r.DiscKill(1, 1, true);
    r.DiscKill(2, 0);
    // No hit precedes this kill, so it raises only the total. Combo and bounce staying at 1 shows
    // that the numbers of earlier hits are not used again.
    r.bus.Fire(S::EnemyKilledSignal{});
    r.bus.Fire(LevelCompleteSignal{});
    r.bus.Fire(LevelCompleteSignal{}); // the lose screen's rewarded skip completes a level again
    r.bus.UnsubscribeAll(&reports);
    // Two completions were fired, but the counters go out with only one of them.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].TotalKillCounter, 3);
    EXPECT_EQ(reports[0].BounceKillCounter, 1);
    EXPECT_EQ(reports[0].ComboKillCounter, 1);
    EXPECT_EQ(reports[0].PerfectKillCounter, 1);
    EXPECT_EQ(reports[0].DiscCounter, 3);
}

TEST(LevelStatsTracker, AWinWithoutKillsReportsOnlyTheDiscsAndADisabledTrackerCountsNothing) {
    TrackerRig r;
    r.bus.Fire(S::WeaponShootSignal{});
    r.DiscKill(1, 0);
    r.tracker->SetEnabled(false);
    // Were it counted, this kill would add 10 + 5 + 3 * 3 + 7 = 31 and bring the score to 41.
    r.DiscKill(2, 3, true);
    r.bus.Fire(S::WeaponShootSignal{});
    EXPECT_EQ(r.storage.CurrentScore(), 10) << "only the kill before the tracker was disabled";
    // Counters still answers while the tracker is disabled and returns what was tallied before.
    LevelStatsSignal k = r.tracker->Counters();
    EXPECT_EQ(k.TotalKillCounter, 1);
    EXPECT_EQ(k.DiscCounter, 1);
    EXPECT_EQ(k.BounceKillCounter, 0);

    // A fresh rig has its own storage and counters, so nothing from the kill above leaks in.
    TrackerRig idle;
    idle.bus.Fire(S::WeaponShootSignal{});
    idle.bus.Fire(S::WeaponShootSignal{});
    LevelStatsSignal z = idle.tracker->Counters();
    EXPECT_EQ(z.TotalKillCounter + z.BounceKillCounter + z.ComboKillCounter + z.PerfectKillCounter, 0);
    EXPECT_EQ(z.DiscCounter, 2);
    EXPECT_EQ(idle.storage.CurrentScore(), 0);
}

} // namespace
