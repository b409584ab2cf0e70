/*
 * Plays a level through taps, keys and direct Sim calls, then checks the state it reached, the
 * signals on the global bus, the currency paid and the analytics lines written. SetUp builds the
 * root, and the tests then make a bare level scene in code. The world is stepped after a level is
 * made and after input, because start hooks and input take effect in frames. Tests that go through
 * several levels replace the active scene on each turn, so that one LevelManager at a time
 * answers.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManager.h"
#include "game/flow/Signals.h"

namespace FlowTest {
namespace {

using namespace Korvel;
using Engine::Vector2;

class LevelFlow : public FlowFixture {
protected:
    void SetUp() override { Build(); }
};

// A panel over the top half of the screen stands for any interface element.
void AddTopPanel(Engine::World& w) {
    auto& canvas = Engine::UI::CreateCanvas(w, "HUD");
    auto& panel = Engine::UI::CreateElement(canvas.rectTransform(), "Panel", {0, 0.5f}, {1, 1}, {0.5f, 0.5f},
                                            {0, 0}, {0, 0});
    panel.gameObject().AddComponent<Engine::UI::Image>();
}

// On the 1080 by 1920 screen the panel's anchors cover y from 960 to 1920, so the first point lies
// on it and the second well below it.
constexpr Vector2 kOverPanel{540, 1500};
constexpr Vector2 kOnTrack{540, 400};

TEST_F(LevelFlow, TheTapGateIgnoresTapsOverTheInterfaceAndFiresOnceAtTheFirstOtherTap) {
    auto starts = Count<LevelStartSignal>();
    LevelManager* lm = MakeLevel();
    AddTopPanel(tw.world());
    tw.Step(3);
    EXPECT_EQ(lm->GameState(), GameState::WaitingToStart);

    struct Tap {
        Vector2 at;
        int startsAfter;
    };
    // The order carries the test: two taps on the panel leave the count at 0, the first free tap
    // makes it 1, and the last two show that the gate stays shut after it has fired.
    for (Tap t :
         {Tap{kOverPanel, 0}, Tap{kOverPanel, 0}, Tap{kOnTrack, 1}, Tap{kOnTrack, 1}, Tap{kOverPanel, 1}}) {
        tw.Tap(t.at);
        tw.Step(3);
        EXPECT_EQ(*starts, t.startsAfter) << "tap at " << t.at.x << "," << t.at.y;
    }
    EXPECT_TRUE(lm->levelStarted());
    EXPECT_EQ(lm->GameState(), GameState::Running);
}

TEST_F(LevelFlow, AutoStartFiresTheStartAfterATenthOfASecondAndTheGateStillFiresAtTheFirstTap) {
    auto starts = Count<LevelStartSignal>();
    MakeLevel("1", true);
    tw.Step(); // the start hook schedules the automatic start
    // The two waits lie on either side of the tenth of a second: 0.08 is still short of it, and
    // 0.13 in total is past it.
    tw.StepSeconds(0.08f);
    EXPECT_EQ(*starts, 0);
    tw.StepSeconds(0.05f);
    EXPECT_EQ(*starts, 1);
    // The automatic start does not use up the tap gate, so this tap brings a second start signal
    // and the count goes from 1 to 2.
    tw.Tap(kOnTrack);
    tw.Step(2);
    EXPECT_EQ(*starts, 2);
}

TEST_F(LevelFlow, KeyEAsksForTheNextLevelAtAnyMomentOfTheLevel) {
    struct Moment {
        const char* name;
        std::function<void(LevelManager&)> reach;
    };
    const Moment moments[] = {
        {"before the start", [](LevelManager&) {}},
        {"running", [](LevelManager& lm) { lm.Sim_LevelStart(); }},
        {"failed", [](LevelManager& lm) { lm.Sim_LevelFail(); }},
        {"won", [](LevelManager& lm) { lm.Sim_LevelComplete(); }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        // The old scene is remembered first and unloaded once MakeLevel has made another one
        // active. Left loaded, its LevelManager could answer the key as well and spoil the count
        // of 1.
        Engine::Scene* before = &Active();
        LevelManager* lm = MakeLevel();
        if (before != &Active()) tw.world().UnloadScene(*before);
        uint64_t level = Active().handle();
        auto next = Count<LevelLoadNextSignal>();
        tw.Step();
        m.reach(*lm);
        tw.PressKey(Engine::KeyCode::E);
        tw.Step(2);
        EXPECT_EQ(*next, 1);
        // Drops this turn's counter, since Count subscribes a new one under the same owner on the
        // next turn.
        root->bus().UnsubscribeAll(this);
        // Waiting for the load here keeps it from going live in the middle of the next turn.
        ASSERT_TRUE(StepUntilSceneChanges(level)) << "the next level loads";
    }
}

TEST_F(LevelFlow, TransitionsAreNotGuardedAndEachIsReportedToAnalytics) {
    LevelManager* lm = MakeLevel();
    tw.Step();
    // The level has to be stored before Sim_LevelStart, because the number held at that moment is
    // the one in all three reports.
    storage().SetCurrentLevel(7);
    lm->Sim_LevelStart();
    lm->Sim_LevelComplete();
    EXPECT_EQ(lm->GameState(), GameState::Complete);
    lm->Sim_LevelFail();
    EXPECT_EQ(lm->GameState(), GameState::Fail);
    auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["call"], "level_start");
    EXPECT_EQ(lines[1]["call"], "level_complete");
    EXPECT_EQ(lines[2]["call"], "level_fail");
    for (auto& l : lines)
        EXPECT_EQ(l["level"], 7) << "the level captured at the start is the one reported";
}

TEST_F(LevelFlow, AWinPaysTheLevelScoreIntoTheCurrencyOnceAlsoThroughTheLoseScreensReward) {
    struct Case {
        const char* path;
        std::vector<void (LevelManager::*)()> signals;
        GameState end;
    };
    // With 100 in the currency and a score of 35, the paths that end in Complete must give 135. A
    // second completion must not make it 170, and a failure alone leaves 100.
    const Case cases[] = {
        {"won", {&LevelManager::Sim_LevelComplete}, GameState::Complete},
        {"failed, then rewarded",
         {&LevelManager::Sim_LevelFail, &LevelManager::Sim_LevelComplete},
         GameState::Complete},
        {"failed", {&LevelManager::Sim_LevelFail}, GameState::Fail},
        {"won, then completed again by a late signal",
         {&LevelManager::Sim_LevelComplete, &LevelManager::Sim_LevelComplete},
         GameState::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Engine::Scene* before = &Active();
        LevelManager* lm = MakeLevel();
        if (before != &Active()) tw.world().UnloadScene(*before);
        tw.Step();
        EXPECT_EQ(storage().CurrentScore(), 0) << "the level load resets the score";
        storage().SetCurrency(100);
        lm->Sim_LevelStart();
        lm->Sim_IncreaseScore(35);
        for (auto fire : c.signals)
            (lm->*fire)();
        EXPECT_EQ(lm->GameState(), c.end);
        EXPECT_EQ(storage().Currency(), c.end == GameState::Complete ? 135 : 100);
    }
}

TEST_F(LevelFlow, StatisticsAndSkinSignalsBecomeDesignEventsInTheirOrder) {
    LevelManager* lm = MakeLevel();
    tw.Step();
    auto& bus = root->bus();
    // One statistics signal spreads into five events, in the order of its fields. In the item
    // signals the first number picks the kind (0 Hand, 1 Disc, and 4 ends up as Undefined) and the
    // second is the value reported.
    bus.Fire(LevelStatsSignal{5, 2, 1, 3, 9});
    bus.Fire(ShopItemUnlockSignal{1, 3});
    bus.Fire(ShopItemUnlockSignal{0, 11});
    bus.Fire(RewardItemClaimSignal{0, 7});
    bus.Fire(RewardItemClaimSignal{4, 2});
    const std::pair<const char*, const char*> expected[] = {
        {"Stats:Kill:Total", "5"},   {"Stats:Kill:Bounce", "2"},       {"Stats:Kill:Combo", "1"},
        {"Stats:Kill:Perfect", "3"}, {"Stats:Disc:Used", "9"},         {"Skin:Disc:Buy", "3"},
        {"Skin:Hand:Buy", "11"},     {"Skin:Hand:RewardClaimed", "7"}, {"Skin:Undefined:RewardClaimed", "2"},
    };
    // Five statistics events and four item events make nine lines, compared by position so that a
    // change of order fails too.
    auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["call"], "design_event");
        EXPECT_EQ(lines[i]["name"], expected[i].first);
        EXPECT_EQ(lines[i]["value"], expected[i].second);
    }
    (void)lm;
}

} // namespace
} // namespace FlowTest
