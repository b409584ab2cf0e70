/*
 * Checks the win and lose screens from the level's signals to the request for the next or the same
 * level. EndRig builds one screen at a time around shared storage, settings and a bus. A test then
 * fires signals, lets tweens run for set times and presses the offer's buttons by invoking their
 * events. Many checks concern things that must happen once although an event comes twice: paying
 * the video's reward, leading on and restarting. Step times are chosen to fall just before or
 * after the end of a delay or count.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/flow/Signals.h"
#include "game/scoring/EndScreens.h"
#include "game/scoring/FinalScoreUI.h"
#include "game/scoring/StarsAndGems.h"
#include "game/services/RewardedVideoButtonsUI.h"
#include "support/ScreensRig.h"

namespace {

using namespace Korvel;
using Engine::GameObject;
using Engine::UI::Text;
using Engine::UI::View;

// The win and lose screens as the level canvas holds them: a view with its panel, a level text,
// a rewarded-video set (its video events fired as the ads layer fires them) and, on the win
// screen, the score panel with its coin icon and the counter the coins fly to.
struct EndRig : ScreensTest::ScreensRig {
    EndRig() {
        // The level number that the titles show, as in "LEVEL 12 COMPLETE" and "LEVEL 12 FAIL".
        Engine::Prefs::SetInt("LEVELKEY", 12);
        coin = tw.Create("Coin");
        // The coin is only a template for the flying icons, so it stays inactive itself.
        coin->SetActive(false);
        Engine::UI::RequireRect(*coin);
        GameObject* counterGo = Element("Counter");
        counterGo->SetActive(true);
        counter = &Engine::UI::RequireRect(*counterGo);
        counter->SetAnchoredPosition({300, 800});
    }

    WinUI* MakeWin() {
        GameObject* root = Element("Win");
        // The root stays inactive until the components are constructed and their fields set;
        // activating it earlier would wake them half wired.
        root->SetActive(false);
        root->AddComponent<View>()->startHidden = true;
        GameObject* text = Element("Title", root);
        winText = text->AddComponent<Text>();
        GameObject* panel = Element("Panel", root);
        GameObject* scorePanel = Element("Score", panel);
        score = scorePanel->AddComponent<FinalScoreUI>();
        score->Construct(nullptr, &storage, &bus, nullptr);
        score->scoreText = Element("ScoreText", scorePanel)->AddComponent<Text>();
        score->entityText = Element("Kills", scorePanel)->AddComponent<Text>();
        score->currencyTransform = &Engine::UI::RequireRect(*scorePanel);
        score->finalCurrencyTransform = counter;
        score->currencyPrefab = coin;
        GameObject* offer = Element("Offer", root);
        offer->SetActive(false);
        winOffer = offer->AddComponent<RewardedVideoButtonsUI>();
        offer->SetActive(true);
        WinUI* win = root->AddComponent<WinUI>();
        win->Construct(&bus, &gameSettings, &storage);
        win->levelText = winText;
        win->victoryPnl = panel;
        win->rewardedVideoButtonsUI = winOffer;
        root->SetActive(true);
        tw.Step();
        return win;
    }

    // Built in the same order as the win screen: inactive, wired, activated, then one frame. It
    // also takes generalSettings, so a test that changes instantRestart does so before calling
    // this.
    LoseUI* MakeLose() {
        GameObject* root = Element("Lose");
        root->SetActive(false);
        root->AddComponent<View>()->startHidden = true;
        loseText = Element("Title", root)->AddComponent<Text>();
        GameObject* panel = Element("Panel", root);
        GameObject* offer = Element("Offer", root);
        loseOffer = offer->AddComponent<RewardedVideoButtonsUI>();
        LoseUI* lose = root->AddComponent<LoseUI>();
        lose->Construct(&bus, &gameSettings, &generalSettings, &storage);
        lose->levelCompleteText = loseText;
        lose->losePnl = panel;
        lose->rewardedVideoButtonsUI = loseOffer;
        root->SetActive(true);
        tw.Step();
        return lose;
    }

    // The level won with `levelScore`, paid once into the currency as the game manager does.
    void Win(int levelScore) {
        // Storage is written before the signal, so the screen's handler already finds the score.
        // The win itself is paid here, which means any currency beyond levelScore seen later was
        // paid by the screen.
        storage.SetCurrentScore(levelScore);
        storage.SetCurrency(storage.Currency() + levelScore);
        bus.Fire(LevelCompleteSignal{});
    }

    GameObject* coin = nullptr;
    Engine::UI::RectTransform* counter = nullptr;
    // This and the pointers below stay null until MakeWin or MakeLose sets its own; a test may use
    // only those of the screen it built.
    Text* winText = nullptr;
    Text* loseText = nullptr;
    FinalScoreUI* score = nullptr;
    RewardedVideoButtonsUI* winOffer = nullptr;
    RewardedVideoButtonsUI* loseOffer = nullptr;
};

TEST(WinScreen, ShowsTheLevelAndCountsTheScoreThenSkippingLoadsTheNextLevelOnce) {
    EndRig r;
    WinUI* win = r.MakeWin();
    // Counting starts with this call, so it has to come before the signals it should see.
    auto next = r.Count<LevelLoadNextSignal>();
    r.storage.SetTotalEntities(5);
    r.storage.SetCurrentEntity(4);
    r.Win(95);
    r.tw.Step();
    EXPECT_EQ(r.winText->text, "LEVEL 12 COMPLETE") << "the level just won, not the next one";
    EXPECT_TRUE(win->view->isVisible());
    r.tw.StepSeconds(0.5f + 1.0f + 0.6f); // panel opens, score panel opens, counts
    EXPECT_EQ(r.score->CurrentScore(), 95);
    EXPECT_EQ(r.score->EntityScore(), 4);
    // 95 / 10 gives 9, and the remaining 5 coins get no icon. The score count ends after a quarter
    // second, so these icons are still in flight.
    EXPECT_EQ(r.score->flyingCoins(), 9) << "one icon stands for ten coins";
    r.winOffer->cancelButtonClicked.Invoke();
    r.winOffer->cancelButtonClicked.Invoke();
    EXPECT_EQ(*next, 1);
    EXPECT_FALSE(win->view->isVisible());
    EXPECT_EQ(r.storage.Currency(), 95) << "skipping pays nothing more";
}

// The star row fills after the panel has opened, one star after another, as many as the
// throwing earned: kills per disc of the level's report.
TEST(WinScreen, TheStarRowFillsByKillsPerDiscOnceThePanelHasOpened) {
    struct Case {
        int kills, discs, stars;
    } cases[] = {{6, 8, 3}, {3, 4, 3}, {5, 8, 2}, {2, 5, 2}, {1, 5, 1}, {0, 3, 1}, {0, 0, 3}};
    for (const Case& c : cases) {
        // A fresh rig for each case, so no fill or signal carries over from the one before.
        EndRig r;
        WinUI* win = r.MakeWin();
        GameObject* row = r.Element("Stars", win->victoryPnl.get());
        row->SetActive(false);
        std::vector<Engine::UI::Image*> fills;
        for (int i = 0; i < 3; ++i) {
            GameObject* star = r.Element("Star", row);
            auto* s = star->AddComponent<Star>();
            s->starGap = r.Element("Gap", star)->AddComponent<Engine::UI::Image>();
            s->starFill = r.Element("Fill", star)->AddComponent<Engine::UI::Image>();
            fills.push_back(s->starFill.get());
        }
        win->starManager = row->AddComponent<StarManager>();
        // Activated only now, when the three stars and their manager are in place.
        row->SetActive(true);
        r.tw.Step();
        LevelStatsSignal stats;
        stats.TotalKillCounter = c.kills;
        stats.DiscCounter = c.discs;
        // The report goes out before the win, so the counts are known by the time the panel opens.
        r.bus.Fire(stats);
        r.Win(10);
        // The panel takes half a second to open, so at 0.3 s no star may have begun.
        r.tw.StepSeconds(0.3f);
        for (auto* f : fills)
            EXPECT_EQ(f->fillAmount, 0.0f) << "nothing before the panel is open";
        // Now 0.6 s after the win the panel is open; the stars fill in turn, which takes three
        // durations, and 0.2 s is slack.
        r.tw.StepSeconds(0.3f + 3 * win->starDuration + 0.2f);
        int filled = 0;
        // Only a completely filled star counts: the comparison adds 1 or 0.
        for (auto* f : fills)
            filled += f->fillAmount == 1.0f;
        EXPECT_EQ(filled, c.stars) << c.kills << " kills with " << c.discs << " discs";
        EXPECT_EQ(fills[0]->fillAmount, 1.0f) << "a win always earns the first star";
    }
}

TEST(WinScreen, TheDoublingVideoPaysTheExtraScoreExactlyOnceAndTheFirstCoinLeadsOn) {
    EndRig r;
    WinUI* win = r.MakeWin();
    auto next = r.Count<LevelLoadNextSignal>();
    auto coins = r.Count<CurrencyUpdateSignal>();
    r.Win(40);
    r.tw.StepSeconds(0.3f); // claimed while the panel is still opening
    r.winOffer->rewardClaimed.Invoke();
    r.winOffer->rewardClaimed.Invoke(); // a late second report of the same reward
    // 40 from the win plus 40 once; a second payment would make it 120 or more.
    EXPECT_EQ(r.storage.CurrentScore(), 80);
    EXPECT_EQ(r.storage.Currency(), 80) << "40 at the win and 40 for the video";
    EXPECT_FALSE(r.winOffer->gameObject().activeSelf());
    EXPECT_TRUE(win->rewardClaimed());
    r.tw.StepSeconds(0.9f);
    EXPECT_GT(r.score->CurrentScore(), 40);
    EXPECT_LT(r.score->CurrentScore(), 80) << "the panel counts from 40 up to 80 over a second";
    EXPECT_EQ(*next, 0);
    // Runs until the first coin arrives. The score must already stand at 80 then, so the screen
    // does not lead on before the count is over.
    ASSERT_TRUE(r.tw.StepUntil([&] { return *next > 0; }, 200));
    EXPECT_EQ(r.score->CurrentScore(), 80);
    EXPECT_GE(*coins, 1);
    // Time for the other coins to land. Their arrivals refresh the currency display but neither
    // pay nor ask for the next level.
    r.tw.StepSeconds(2.0f);
    EXPECT_EQ(*next, 1) << "later coins do not lead on again";
    EXPECT_EQ(r.storage.Currency(), 80);
}

TEST(WinScreen, ADoublingThatEndsWithoutACoinHandsBackWhenItsCountEnds) {
    EndRig r;
    r.MakeWin();
    auto next = r.Count<LevelLoadNextSignal>();
    r.Win(4);
    // Long enough for the panels to open and the first count to finish, so the claim below starts
    // its own one second count at once.
    r.tw.StepSeconds(2.0f);
    r.winOffer->rewardClaimed.Invoke();
    // 0.95 s is just short of that second and the next 0.1 s passes it, which pins the request to
    // the end of the count.
    r.tw.StepSeconds(0.95f);
    EXPECT_EQ(*next, 0);
    r.tw.StepSeconds(0.1f);
    EXPECT_EQ(r.storage.CurrentScore(), 8);
    EXPECT_EQ(r.score->CurrentScore(), 8);
    EXPECT_EQ(*next, 1) << "8 coins make no icon, so nothing would arrive to lead on";
}

TEST(ScorePanel, CoinBurstsAreCappedAndEachArrivalRefreshesTheCurrency) {
    struct Case {
        int coins, icons;
    };
    // At ten coins an icon, 95 gives 9 icons and 9 gives none, while 250 would give 25 but is held
    // at the cap of 20.
    for (Case c : {Case{95, 9}, Case{250, 20}, Case{9, 0}, Case{100000, 20}}) {
        SCOPED_TRACE(c.coins);
        EndRig r;
        r.MakeWin();
        auto updates = r.Count<CurrencyUpdateSignal>();
        int done = 0;
        r.score->CollectCoins(c.coins, 10, [&] { ++done; });
        EXPECT_EQ(r.score->flyingCoins(), c.icons);
        // Without icons there is no arrival to wait for, so the callback has to run inside
        // CollectCoins; otherwise a caller would wait forever.
        EXPECT_EQ(done, c.icons == 0 ? 1 : 0);
        r.tw.StepSeconds(1.6f);
        EXPECT_EQ(r.score->flyingCoins(), 0);
        // No win is fired in this test, so the updates come from this burst alone, one for each
        // icon.
        EXPECT_EQ(*updates, c.icons);
        EXPECT_EQ(done, 1) << "the burst completes once, at its first arrival";
    }
}

TEST(ScorePanel, TheKillCountEndsAfterHalfASecondAndTheScoreAfterAQuarter) {
    EndRig r;
    r.MakeWin();
    // Without an opening time the counts start in the next frame, and the times below measure them
    // alone.
    r.score->scorePnlOpenDuration = 0;
    r.score->Prepare(6, 300);
    EXPECT_EQ(r.score->CurrentScore(), 0);
    EXPECT_EQ(r.score->scoreText->text, "0");
    EXPECT_EQ(r.score->entityText->text, "x0");
    r.score->Show({});
    r.tw.Step(); // the panel's open tween ends and both counts start
    // 0.27 s lies past the quarter second of the score but short of the half second of the kills;
    // the second 0.27 s passes that too.
    r.tw.StepSeconds(0.27f);
    EXPECT_EQ(r.score->CurrentScore(), 300);
    EXPECT_LT(r.score->EntityScore(), 6);
    EXPECT_GT(r.score->flyingCoins(), 0) << "the burst starts when the score ends";
    r.tw.StepSeconds(0.27f);
    EXPECT_EQ(r.score->EntityScore(), 6);
    EXPECT_EQ(r.score->entityText->text, "x6");
}

TEST(LoseScreen, ByDefaultAFailRestartsAtOnceAndTheScreenIsNeverShown) {
    EndRig r;
    LoseUI* lose = r.MakeLose();
    auto same = r.Count<LevelLoadSameSignal>();
    r.bus.Fire(LevelFailSignal{});
    // Checked before any frame is stepped: the restart is asked for inside the fail signal.
    EXPECT_EQ(*same, 1);
    r.bus.Fire(LevelFailSignal{});
    // Three seconds exceed the delay of about two after which the screen shows when instant
    // restart is off, so a late showing would be caught.
    r.tw.StepSeconds(3);
    EXPECT_EQ(*same, 1) << "a second fail is ignored";
    EXPECT_FALSE(lose->view->isVisible());
}

TEST(LoseScreen, WithoutInstantRestartItShowsLaterAndItsVideoSkipsTheLevelAsWon) {
    EndRig r;
    r.generalSettings.levelSettings.instantRestart = false;
    LoseUI* lose = r.MakeLose();
    auto same = r.Count<LevelLoadSameSignal>();
    auto next = r.Count<LevelLoadNextSignal>();
    // Starts at -1 so that a handler that never ran differs from one that saw no completion. Its
    // address also serves as the subscription's owner.
    int completesBeforeNext = -1;
    auto completes = r.Count<LevelCompleteSignal>();
    r.bus.Subscribe<LevelLoadNextSignal>(
        &completesBeforeNext, std::function<void(const LevelLoadNextSignal&)>(
                                  [&](const LevelLoadNextSignal&) { completesBeforeNext = *completes; }));
    r.bus.Fire(LevelFailSignal{});
    // 1.9 s and then 2.1 s enclose the screen's delay of two seconds.
    r.tw.StepSeconds(1.9f);
    EXPECT_FALSE(lose->view->isVisible());
    r.tw.StepSeconds(0.2f);
    EXPECT_TRUE(lose->view->isVisible());
    EXPECT_EQ(r.loseText->text, "LEVEL 12 FAIL");
    r.loseOffer->rewardClaimed.Invoke();
    // On its own this button asks for the same level again; after the claimed video it must do
    // nothing.
    r.loseOffer->cancelButtonClicked.Invoke();
    // The handler refers to locals that are destroyed before the rig and its bus, so it is removed
    // while they still exist.
    r.bus.UnsubscribeAll(&completesBeforeNext);
    EXPECT_EQ(*next, 1);
    EXPECT_EQ(completesBeforeNext, 1) << "the level counts as won before the next one is asked for";
    EXPECT_EQ(*same, 0) << "a skip after the video asks for nothing more";
}

TEST(LoseScreen, AFailAfterTheWinIsIgnoredAndTheSkipRetriesTheLevel) {
    {
        EndRig r;
        r.generalSettings.levelSettings.instantRestart = false;
        LoseUI* lose = r.MakeLose();
        auto same = r.Count<LevelLoadSameSignal>();
        r.bus.Fire(LevelCompleteSignal{});
        r.bus.Fire(LevelFailSignal{});
        // Longer than the two second delay, so a screen that was merely late would be visible by
        // now.
        r.tw.StepSeconds(2.5f);
        EXPECT_FALSE(lose->view->isVisible());
        EXPECT_EQ(*same, 0);
    }
    EndRig r;
    r.generalSettings.levelSettings.instantRestart = false;
    r.MakeLose();
    auto same = r.Count<LevelLoadSameSignal>();
    r.bus.Fire(LevelFailSignal{});
    r.tw.StepSeconds(2.5f);
    r.loseOffer->cancelButtonClicked.Invoke();
    EXPECT_EQ(*same, 1);
}

} // namespace
