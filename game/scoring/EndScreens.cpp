/*
 * Runs the two screens that close a level, from the level's signal to the request for what comes
 * next. WinUI waits, shows its panel, then score and stars, and leaves through ShowNext; LoseUI
 * restarts at once or shows its panel, and leaves through LevelFail or LoadNext. Each screen
 * leaves once, guarded by _left, however many buttons and callbacks arrive. The copy constructors
 * pass on authored fields and services but not tokens or subscriptions, so a copy subscribes for
 * itself when enabled.
 */
#include "game/scoring/EndScreens.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/Signals.h"
#include "game/items/GiftBoxUI.h"
#include "game/persistence/StorageManager.h"
#include "game/scoring/FinalScoreUI.h"

namespace Korvel {

REGISTER_COMPONENT(WinUI) {
    fields.Add("victoryPnlOpenDuration", &WinUI::victoryPnlOpenDuration)
        .Add("view", &WinUI::view)
        .Add("levelText", &WinUI::levelText)
        .Add("victoryPnl", &WinUI::victoryPnl)
        .Add("rewardedVideoButtonsUI", &WinUI::rewardedVideoButtonsUI)
        .Add("starManager", &WinUI::starManager)
        .Add("starDuration", &WinUI::starDuration)
        .Method("ShowNext", &WinUI::ShowNext);
}

REGISTER_COMPONENT(LoseUI) {
    fields.Add("losePnl", &LoseUI::losePnl)
        .Add("view", &LoseUI::view)
        .Add("levelCompleteText", &LoseUI::levelCompleteText)
        .Add("rewardedVideoButtonsUI", &LoseUI::rewardedVideoButtonsUI)
        .Method("LevelFail", &LoseUI::LevelFail);
}

namespace {

// Adds in 64 bits and then limits the result: 2,000,000,000 twice gives 2,147,483,647 instead of
// wrapping to a negative number.
int32_t SaturatedSum(int64_t a, int64_t b) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- Win screen ----

WinUI::WinUI(const WinUI& o)
    : Component(o), victoryPnlOpenDuration(o.victoryPnlOpenDuration), view(o.view), levelText(o.levelText),
      victoryPnl(o.victoryPnl), rewardedVideoButtonsUI(o.rewardedVideoButtonsUI), starManager(o.starManager),
      starDuration(o.starDuration), _signalBus(o._signalBus), _gameSettings(o._gameSettings),
      _storageManager(o._storageManager) {}

void WinUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>(),
              injector.Resolve<StorageManager>());
}

void WinUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings,
                      StorageManager* storageManager) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
    _storageManager = storageManager;
}

void WinUI::Awake() {
    // A view set in the scene wins; the one on this object is the fallback.
    if (!view) view = GetComponent<Engine::UI::View>();
}

void WinUI::Start() { _finalScoreUI = GetComponentInChildren<FinalScoreUI>(true); }

// _listening remembers which buttons object was subscribed to, so OnDisable removes the handlers
// from that one even if the field has changed since. _subscribed keeps a second enable from
// doubling the bus handlers.
void WinUI::OnEnable() {
    _listening = rewardedVideoButtonsUI;
    if (_listening) {
        _claimToken = _listening->rewardClaimed.Add([this] { ClaimReward(); });
        _cancelToken = _listening->cancelButtonClicked.Add([this] { ShowNext(); });
    }
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<LevelCompleteSignal>(this, &WinUI::OnLevelComplete);
    _signalBus->Subscribe<LevelStatsSignal>(this, &WinUI::OnLevelStats);
    _subscribed = true;
}

void WinUI::OnDisable() {
    if (_listening) {
        _listening->rewardClaimed.Remove(_claimToken);
        _listening->cancelButtonClicked.Remove(_cancelToken);
    }
    _listening = nullptr;
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &WinUI::OnLevelComplete);
    _signalBus->Unsubscribe<LevelStatsSignal>(this, &WinUI::OnLevelStats);
    _subscribed = false;
}

void WinUI::OnLevelComplete(const LevelCompleteSignal&) { ShowWinView(); }

// Without settings the view is shown with no delay.
void WinUI::ShowWinView() {
    float after = _gameSettings ? _gameSettings->visualSettings.showWinUIAfter : 0.0f;
    Invoke("ShowView", after, [this] { ShowView(); });
}

void WinUI::ShowView() {
    // The score display may be needed before Start has found it, so the search is repeated here.
    if (!_finalScoreUI) _finalScoreUI = GetComponentInChildren<FinalScoreUI>(true);
    // The level just won: its number rises only when the next level is requested.
    int32_t level = _storageManager ? _storageManager->CurrentLevel() : 0;
    if (levelText) levelText->SetText("LEVEL " + std::to_string(level) + " COMPLETE");
    // Shrunk before the view is shown, so the panel is not seen at full size before it opens.
    if (victoryPnl) victoryPnl->transform().SetLocalScale({0, 0, 0});
    // The score display is given its values now and starts when the panel is open.
    if (_finalScoreUI && _storageManager)
        _finalScoreUI->Prepare(_storageManager->CurrentEntity(), _storageManager->CurrentScore());
    if (view) view->Show();
    if (rewardedVideoButtonsUI) {
        // The object has to be active again before its buttons are started, as ClaimReward
        // switches it off.
        rewardedVideoButtonsUI->gameObject().SetActive(true);
        rewardedVideoButtonsUI->Activate();
    }
    // Score and stars start from the end of the opening tween, so without a panel neither is
    // started.
    if (!victoryPnl) return;
    // A second showing must not leave two tweens scaling one panel.
    _open.Kill();
    _open = Engine::Tween::Scale(victoryPnl->transform(), 1.0f, victoryPnlOpenDuration)
                .SetEase(Engine::Ease::InCirc)
                .OnComplete([this] {
                    if (_finalScoreUI) _finalScoreUI->Show([] {});
                    if (starManager) starManager->ShowStars(StarsEarned(), starDuration);
                });
}

// Compares kills per disc with 3/4 and 2/5 by multiplying out, so there is no rounding. For 10
// discs, 8 kills give 32 against 30 and 3 stars; 7 give 28 and fail that, but 35 against 20 gives
// 2; 4 give exactly 20 and still 2; 3 give 15 and 1. With no discs thrown the result is 3.
int WinUI::StarsFor(int32_t kills, int32_t discs) {
    if (discs <= 0) return 3;
    // 64 bits keep the products from overflowing at large counts.
    const int64_t k = kills, d = discs;
    if (4 * k >= 3 * d) return 3;
    if (5 * k >= 2 * d) return 2;
    return 1;
}

// Doubles the level's score and adds the same amount to the currency: a score of 120 with 500 in
// currency becomes 240 and 620.
void WinUI::ClaimReward() {
    // One video pays once, whatever the ad layer reports afterwards.
    if (_rewardClaimed || _left) return;
    _rewardClaimed = true;
    // The buttons go away at once, while the score may still be counting up.
    if (rewardedVideoButtonsUI) rewardedVideoButtonsUI->gameObject().SetActive(false);
    if (!_storageManager) {
        ShowNext();
        return;
    }
    // Read before the score is changed, because the currency gains the single amount and not the
    // doubled one.
    int32_t s = _storageManager->CurrentScore();
    _storageManager->SetCurrentScore(SaturatedSum(s, s));
    // Kept between zero and the largest 32-bit value, so a full balance stays full.
    _storageManager->SetCurrency(static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(_storageManager->Currency()) + s, 0, std::numeric_limits<int32_t>::max())));
    // The screen is left when the count has finished, or at once if there is no score display.
    if (_finalScoreUI)
        _finalScoreUI->IncrementScoreTo(_storageManager->CurrentScore(), [this] { ShowNext(); });
    else
        ShowNext();
}

// Takes the first box found in the order of the scenes and opens it if it has a locked item to
// give. False means that nothing was opened and the caller has to move on itself.
bool WinUI::OpenGiftBoxIfDue() {
    // The level's gift box, whichever loaded scene holds it (the interface may live in its own);
    // prefab templates are inactive and never woken, so only live objects count.
    Items::GiftBoxUI* box = nullptr;
    for (const auto& scene : world().Scenes())
        if (!box && scene) box = scene->FindObjectOfType<Items::GiftBoxUI>(false);
    if (!box || !box->HasRewardedLockedItem()) return false;
    box->ShowView();
    return true;
}

// Reached from the cancel button, from the end of the score count and by name from scene content;
// the first call wins. When a gift box opens, no request for the next level is sent from here.
void WinUI::ShowNext() {
    if (_left) return;
    _left = true;
    if (view) view->Hide(true);
    if (OpenGiftBoxIfDue()) return;
    if (_signalBus) _signalBus->Fire(LevelLoadNextSignal{});
}

// ---- Lose screen ----

LoseUI::LoseUI(const LoseUI& o)
    : Component(o), losePnl(o.losePnl), view(o.view), levelCompleteText(o.levelCompleteText),
      rewardedVideoButtonsUI(o.rewardedVideoButtonsUI), _signalBus(o._signalBus),
      _gameSettings(o._gameSettings), _generalSettings(o._generalSettings),
      _storageManager(o._storageManager), _end(o._end) {}

void LoseUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<GameSettings>(),
              injector.Resolve<GeneralSettings>(), injector.Resolve<StorageManager>());
}

void LoseUI::Construct(Engine::SignalBus* signalBus, GameSettings* gameSettings,
                       GeneralSettings* generalSettings, StorageManager* storageManager) {
    _signalBus = signalBus;
    _gameSettings = gameSettings;
    _generalSettings = generalSettings;
    _storageManager = storageManager;
}

void LoseUI::Awake() {
    if (!view) view = GetComponent<Engine::UI::View>();
}

// On this screen a claimed video leads to the next level and cancelling replays the same one.
void LoseUI::OnEnable() {
    _listening = rewardedVideoButtonsUI;
    if (_listening) {
        _claimToken = _listening->rewardClaimed.Add([this] { LoadNext(); });
        _cancelToken = _listening->cancelButtonClicked.Add([this] { LevelFail(); });
    }
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<LevelCompleteSignal>(this, &LoseUI::LevelWin);
    _signalBus->Subscribe<LevelFailSignal>(this, &LoseUI::ShowViewAfter);
    _subscribed = true;
}

void LoseUI::OnDisable() {
    if (_listening) {
        _listening->rewardClaimed.Remove(_claimToken);
        _listening->cancelButtonClicked.Remove(_cancelToken);
    }
    _listening = nullptr;
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &LoseUI::LevelWin);
    _signalBus->Unsubscribe<LevelFailSignal>(this, &LoseUI::ShowViewAfter);
    _subscribed = false;
}

// After a win a late failure no longer opens this screen. The completion that LoadNext fires
// arrives here as well and changes nothing more.
void LoseUI::LevelWin() { _end = true; }

// The first result counts, so a repeated failure is ignored. Missing general settings are treated
// as an instant restart, and missing game settings give a delay of 2.
void LoseUI::ShowViewAfter() {
    if (_end) return;
    _end = true;
    if (!_generalSettings || _generalSettings->levelSettings.instantRestart) {
        LevelFail();
        return;
    }
    float after = _gameSettings ? _gameSettings->visualSettings.showLoseUIAfter : 2.0f;
    Invoke("ShowView", after, [this] { ShowView(); });
}

void LoseUI::ShowView() {
    int32_t level = _storageManager ? _storageManager->CurrentLevel() : 0;
    if (levelCompleteText) levelCompleteText->SetText("LEVEL " + std::to_string(level) + " FAIL");
    if (view) view->Show();
    if (losePnl) {
        // Grows from nothing to full size in half a second; the easing runs slightly past full
        // size before it settles.
        losePnl->transform().SetLocalScale({0, 0, 0});
        _open.Kill();
        _open = Engine::Tween::Scale(losePnl->transform(), 1.0f, 0.5f).SetEase(Engine::Ease::OutBack);
    }
    if (rewardedVideoButtonsUI) rewardedVideoButtonsUI->Activate();
}

// Shares _left with LoadNext, so a level is either replayed or passed, not both.
void LoseUI::LevelFail() {
    if (_left) return;
    _left = true;
    if (view) view->Hide(true);
    if (_signalBus) _signalBus->Fire(LevelLoadSameSignal{});
}

void LoseUI::LoadNext() {
    if (_left) return;
    // Set before any signal is fired, so a handler that calls back into this screen cannot also
    // request a replay.
    _left = true;
    if (view) view->Hide(true);
    if (!_signalBus) return;
    // Every completion handler runs inside this fire (the level is paid and counted as won)
    // before the next level is requested.
    _signalBus->Fire(LevelCompleteSignal{});
    _signalBus->Fire(LevelLoadNextSignal{});
}

} // namespace Korvel
