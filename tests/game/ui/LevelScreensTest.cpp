/*
 * Builds the level screens piece by piece and drives them as the game does, with signals on a
 * shared bus and values in the storage. It covers the HUD, the start screen with its shop badge,
 * popups, the currency counter and the gesture hint. Each object is created inactive, wired by
 * hand and only then activated, because a component must find its references when it comes alive.
 * Animated results are read after stepping the world, while visibility is mostly checked right
 * after the signal.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/ui/CurrencyUI.h"
#include "game/ui/GameGestureUI.h"
#include "game/ui/GamePopupUI.h"
#include "game/ui/GameUI.h"
#include "game/ui/PreGameUI.h"
#include "support/ScreensRig.h"

namespace {

using namespace Korvel;
using Engine::GameObject;
using Engine::UI::CanvasGroup;
using Engine::UI::Text;
using Engine::UI::View;

using Rig = ScreensTest::ScreensRig;

TEST(Hud, ShowsTheLevelPairAtTheStartAndItsScoreEndsAtTheLatestStoredScore) {
    Rig r;
    // Set before the HUD is built, since the level pair shown later comes from this stored value:
    // 7 and the one after it.
    Engine::Prefs::SetInt("LEVELKEY", 7);
    GameObject* hud = r.Element("Hud");
    hud->SetActive(false);
    View* view = hud->AddComponent<View>();
    view->startHidden = true;
    GameUI* ui = hud->AddComponent<GameUI>();
    ui->Construct(&r.storage, &r.bus, nullptr);
    ui->gameView = view;
    ui->currentLevel = r.Element("Current", hud)->AddComponent<Text>();
    ui->nextLevel = r.Element("Next", hud)->AddComponent<Text>();
    ui->scoreText = r.Element("Score", hud)->AddComponent<Text>();
    GameObject* bar = r.Element("Bar", hud);
    auto* fill = r.Element("Fill", bar)->AddComponent<Engine::UI::Image>();
    auto* progressor = bar->AddComponent<Engine::UI::Progressor>();
    progressor->image = fill;
    ui->progressor = progressor;
    hud->SetActive(true);
    r.tw.Step();
    EXPECT_FALSE(view->isVisible());

    r.storage.SetTotalEntities(3);
    // A leftover value from an earlier run of the level, so that the 0 expected after the start
    // signal proves a reset.
    r.storage.SetCurrentEntity(2);
    r.bus.Fire(LevelStartSignal{});
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(ui->currentLevel->text, "7");
    EXPECT_EQ(ui->nextLevel->text, "8");
    EXPECT_EQ(r.storage.CurrentEntity(), 0);

    r.bus.Fire(ProgressUpdateSignal{0.5f});
    r.storage.SetCurrentScore(10);
    r.tw.Step(3);
    // The second score lands while the count to 10 may still be running. The display must end at
    // 25, so the older count must neither overwrite the newer one nor add to it.
    r.storage.SetCurrentScore(25);
    r.tw.StepSeconds(0.6f);
    EXPECT_EQ(ui->Score(), 25);
    EXPECT_EQ(ui->scoreText->text, "25");
    // Reads the value the bar is heading for, not the current fill, so the check does not depend
    // on how far the bar has moved.
    EXPECT_FLOAT_EQ(progressor->targetValue(), 0.5f);

    r.bus.Fire(LevelFailSignal{});
    EXPECT_TRUE(view->isVisible()) << "a failed level keeps its HUD";
    r.bus.Fire(LevelCompleteSignal{});
    EXPECT_FALSE(view->isVisible());
}

TEST(PreGame, TheStartButtonStartsTheLevelOnceAndTheScreenStaysHidden) {
    Rig r;
    Engine::Prefs::SetInt("LEVELKEY", 3);
    auto starts = r.Count<LevelStartSignal>();
    GameObject* screen = r.Element("PreGame");
    screen->SetActive(false);
    View* view = screen->AddComponent<View>();
    PreGameUI* pre = screen->AddComponent<PreGameUI>();
    pre->Construct(&r.bus, &r.storage, nullptr);
    pre->view = view;
    pre->levelText = r.Element("Level", screen)->AddComponent<Text>();
    pre->startButton = r.Element("Start", screen)->AddComponent<Engine::UI::Button>();
    screen->SetActive(true);
    r.tw.Step();
    EXPECT_EQ(pre->levelText->text, "LEVEL 3");
    pre->startButton->Click();
    // A second click before the screen is rebuilt must not fire a second start, as every listener
    // on the bus would start the level again.
    pre->startButton->Click();
    EXPECT_EQ(*starts, 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(pre->levelStarted());
    // A start from elsewhere (the tap gate) after a button start changes nothing here.
    r.bus.Fire(LevelStartSignal{});
    EXPECT_FALSE(view->isVisible());
}

TEST(PreGame, TheShopBadgePulsesOnlyWhileAnItemCanBeBought) {
    // The value 2 shows that the badge wants exactly 1 and not just something other than zero.
    for (int flag : {1, 0, 2}) {
        SCOPED_TRACE(flag);
        Rig r;
        Engine::Prefs::SetInt("ISITEMAVAILABLE", flag);
        GameObject* screen = r.Element("PreGame");
        screen->SetActive(false);
        auto* ext = screen->AddComponent<PreGameExtendedUI>();
        ext->Construct(nullptr, &r.bus);
        ext->view = screen->AddComponent<View>();
        ext->shopNotificationImg = r.Element("Badge", screen)->AddComponent<Engine::UI::Image>();
        screen->SetActive(true);
        r.tw.Step();
        float peak = 1;
        for (int i = 0; i < 40; ++i) {
            r.tw.Step();
            // A pulse rises and falls, so a single sample could hit any phase. Keeping the largest
            // scale over 40 frames finds the top of the swing.
            peak = std::max(peak, ext->shopNotificationImg->transform().localScale().x);
        }
        EXPECT_EQ(ext->shopNotificationImg->enabled(), flag == 1);
        if (flag == 1) {
            EXPECT_GT(peak, 1.15f);
            // The top is 1.2, with a little room for float rounding.
            EXPECT_LE(peak, 1.2001f);
        } else {
            // The peak starts at 1, so this says that the scale never rose above its normal size.
            EXPECT_FLOAT_EQ(peak, 1.0f);
        }
    }
}

struct PopupRig : Rig {
    explicit PopupRig(int slots) {
        GameObject* go = Element("Popups");
        go->SetActive(false);
        popups = go->AddComponent<GamePopupUI>();
        popups->Construct(&bus, &gameSettings);
        for (int i = 0; i < slots; ++i) {
            GameObject* slot = Element("Slot", go);
            // Texts and groups are parallel lists: the same index must give the text and the
            // fading group of one slot, so both are filled in the same pass.
            popups->popupTexts.emplace_back(Element("Text", slot)->AddComponent<Text>());
            popups->popupCgs.emplace_back(slot->AddComponent<CanvasGroup>());
        }
        go->SetActive(true);
        tw.Step();
    }
    float Alpha(int i) { return popups->popupCgs[static_cast<size_t>(i)]->alpha; }
    const std::string& Message(int i) { return popups->popupTexts[static_cast<size_t>(i)]->text; }
    // Fires the signal instead of calling the component, so the settings and the choice of slot
    // are tested too. Position and colour are fixed because no test looks at them.
    void Pop(const char* message, PopupAnimation a) {
        bus.Fire(GamePopupSignal{{0, 0, 0}, message, {1, 1, 1, 1}, a});
    }
    GamePopupUI* popups = nullptr;
};

TEST(Popups, TheRingReusesTheOldestSlotAndItsEarlierAnimationNoLongerHidesIt) {
    for (PopupAnimation a :
         {PopupAnimation::MoveUpAndFade, PopupAnimation::ScalePop, PopupAnimation::ScaleUpDownAndFade}) {
        SCOPED_TRACE(static_cast<int>(a));
        PopupRig r(3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.Alpha(i), 0) << "idle slots are invisible";
        r.Pop("COMBO x2", a);
        r.Pop("BOUNCE", a);
        r.Pop("PERFECT", a);
        // Short enough that the first popup's animation is still under way when its slot is taken
        // again, which is the overlap this test is about.
        r.tw.StepSeconds(0.9f);
        r.Pop("COMBO x3", a); // one full ring later: takes over the first slot
        EXPECT_EQ(r.Message(0), "COMBO x3");
        EXPECT_EQ(r.Message(1), "BOUNCE");
        // The index names the slot the next popup will take: four popups on three slots leave it
        // at 4 % 3 = 1.
        EXPECT_EQ(r.popups->lastIndex(), 1);
        // Now 1.6 s after the first three popups but only 0.7 s after the fourth. Slots 1 and 2
        // have faded out, and slot 0 would be hidden as well if the replaced animation could still
        // end on it.
        r.tw.StepSeconds(0.7f); // the first popup's animation would have ended by now
        EXPECT_GT(r.Alpha(0), 0.05f) << "the newer text is still showing";
        EXPECT_EQ(r.Alpha(1), 0);
        EXPECT_EQ(r.Alpha(2), 0);
        r.tw.StepSeconds(1.0f);
        EXPECT_EQ(r.Alpha(0), 0) << "and it hides at the end of its own animation";
    }
}

TEST(Popups, SwitchedOffPopupsShowNothing) {
    PopupRig r(2);
    // Changed after the component is running, so the setting must be read when a signal arrives.
    r.gameSettings.visualSettings.showPopup = false;
    r.Pop("COMBO", PopupAnimation::ScalePop);
    EXPECT_EQ(r.Alpha(0), 0);
    // A suppressed popup does not use up a slot either.
    EXPECT_EQ(r.popups->lastIndex(), 0);
}

struct CurrencyRig : Rig {
    CurrencyRig() {
        GameObject* cam = tw.Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Engine::Camera>();
        icon = Element("Icon");
        // This object is only the template for the flying icons, so it stays out of sight itself.
        icon->SetActive(false);
        GameObject* go = Element("Currency");
        go->SetActive(false);
        currency = go->AddComponent<CurrencyUI>();
        currency->Construct(&bus, &gameSettings, &storage, nullptr);
        currency->currencyView = go->AddComponent<View>();
        currency->currencyText = Element("Amount", go)->AddComponent<Text>();
        currency->currencyPrefab = icon;
        GameObject* counter = Element("Counter", go);
        // The flights end at this counter, and the credit is given on arrival there.
        currency->finalCurrencyTransform = &Engine::UI::RequireRect(*counter);
        go->SetActive(true);
        tw.Step();
    }
    GameObject* icon = nullptr;
    CurrencyUI* currency = nullptr;
};

TEST(Currency, EachPickupIconCreditsItsOwnValueWhenItArrives) {
    CurrencyRig r;
    r.storage.SetCurrency(1200);
    r.bus.Fire(CurrencyUpdateSignal{});
    // The displayed amount needs a moment to catch up with the stored one, hence the wait before
    // reading the text.
    r.tw.StepSeconds(0.2f);
    EXPECT_EQ(r.currency->currencyText->text, "1.2K");
    r.bus.Fire(CurrencyAddPopupSignal{{1, 0, 0}, 30});
    r.tw.StepSeconds(0.3f);
    r.bus.Fire(CurrencyAddPopupSignal{{-1, 0, 0}, 5});
    EXPECT_EQ(r.currency->flyingIcons(), 2);
    EXPECT_EQ(r.storage.Currency(), 1200) << "nothing is credited before an icon arrives";
    // The first icon is now 1.05 s old and the second 0.75 s, so only the first has arrived: 1200
    // + 30 = 1230. Half a second later the second one is 1.25 s old and brings 1235.
    r.tw.StepSeconds(0.75f);
    EXPECT_EQ(r.storage.Currency(), 1230);
    r.tw.StepSeconds(0.5f);
    EXPECT_EQ(r.storage.Currency(), 1235);
    EXPECT_EQ(r.currency->flyingIcons(), 0);
    r.tw.StepSeconds(0.2f);
    // This is the amount on display, which follows the storage with a short delay, while the
    // checks above read the storage.
    EXPECT_EQ(r.currency->Currency(), 1235);

    r.gameSettings.visualSettings.showCurrencyPopup = false;
    // Read straight after the signal with no time stepped: 1235 + 65 = 1300.
    r.bus.Fire(CurrencyAddPopupSignal{{0, 0, 0}, 65});
    EXPECT_EQ(r.storage.Currency(), 1300) << "without the flight the amount is credited at once";
}

TEST(Currency, TheCounterHidesDuringPlayUnlessTheSettingsKeepItOnScreen) {
    for (bool keep : {false, true}) {
        CurrencyRig r;
        r.gameSettings.visualSettings.showCurrencyUiInGame = keep;
        r.bus.Fire(LevelStartSignal{});
        EXPECT_EQ(r.currency->currencyView->isVisible(), keep);
        r.bus.Fire(LevelFailSignal{});
        // True in both rounds: a hidden counter comes back when the level fails, and one that was
        // kept stays.
        EXPECT_TRUE(r.currency->currencyView->isVisible());
    }
}

TEST(Gestures, TheHintFollowsTheSignalAndStaysHiddenWhenSwitchedOff) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        Rig r;
        r.gameSettings.visualSettings.showGestures = on;
        GameObject* go = r.Element("Gesture");
        go->SetActive(false);
        auto* hint = go->AddComponent<GameGestureUI>();
        hint->Construct(&r.bus, &r.gameSettings);
        auto* image = r.Element("Hand", go)->AddComponent<Engine::UI::Image>();
        hint->spriteRenderer = image;
        // Two separate sprite objects, because the check further down compares pointers and not
        // contents.
        hint->tapSprite = std::make_shared<Engine::UI::Sprite>();
        hint->swipeSprite = std::make_shared<Engine::UI::Sprite>();
        go->SetActive(true);
        r.tw.Step();
        EXPECT_FALSE(image->isActiveAndEnabled());
        r.bus.Fire(GameGestureSignal{GestureType::Tap, {200, 300, 0}});
        EXPECT_EQ(image->isActiveAndEnabled(), on);
        // With hints switched off there is no image to follow, so the remaining checks apply to
        // the first round only.
        if (!on) continue;
        EXPECT_EQ(image->sprite, hint->tapSprite);
        EXPECT_FLOAT_EQ(image->transform().position().x, 200);
        r.bus.Fire(GameGestureSignal{GestureType::SwipeUp, {200, 300, 0}});
        r.tw.StepSeconds(0.6f);
        EXPECT_TRUE(image->isActiveAndEnabled());
        // SwipeUp uses neither of the two sprites assigned above, yet the image stays on and
        // moves.
        EXPECT_EQ(image->sprite, nullptr);
        // The hint has travelled 200 units up from the y of 300 given in the signal.
        EXPECT_NEAR(image->transform().position().y, 500, 1);
        r.bus.Fire(GameGestureSignal{GestureType::None, {0, 0, 0}});
        EXPECT_FALSE(image->isActiveAndEnabled());
    }
}

} // namespace
