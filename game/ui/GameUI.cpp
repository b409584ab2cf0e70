/*
 * Drives the level HUD from signals: level start fills in the labels and shows the view, progress
 * moves the bar, a score change starts a count, and level completion hides the view. Level and
 * score are read from the StorageManager when a signal arrives, not carried by the signal. _score
 * holds the number on display, which can lag behind the stored score while a count is running.
 */
#include "game/ui/GameUI.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/persistence/StorageManager.h"
#include "game/ui/UIUtils.h"

namespace Korvel {

REGISTER_COMPONENT(GameUI) {
    fields.Add("currentLevel", &GameUI::currentLevel)
        .Add("nextLevel", &GameUI::nextLevel)
        .Add("progressor", &GameUI::progressor)
        .Add("gameView", &GameUI::gameView)
        .Add("scoreText", &GameUI::scoreText)
        .Method("ShowUI", &GameUI::ShowUI)
        .Method("HideUI", &GameUI::HideUI);
}

// A copy listens to nothing until it is enabled.
GameUI::GameUI(const GameUI& o)
    : Component(o), currentLevel(o.currentLevel), nextLevel(o.nextLevel), progressor(o.progressor),
      gameView(o.gameView), scoreText(o.scoreText), _storageManager(o._storageManager),
      _signalBus(o._signalBus), _utils(o._utils), _score(o._score) {}

void GameUI::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<StorageManager>(), injector.Resolve<Engine::SignalBus>(),
              injector.Resolve<UIUtils>());
}

void GameUI::Construct(StorageManager* storageManager, Engine::SignalBus* signalBus, UIUtils* utils) {
    _storageManager = storageManager;
    _signalBus = signalBus;
    _utils = utils;
}

// The flag stops a repeated enable from adding the handlers twice. OnDisable must undo exactly the
// same pairs, so a new signal has to be added in both places.
void GameUI::OnEnable() {
    if (!_signalBus || _subscribed) return;
    _signalBus->Subscribe<ProgressUpdateSignal>(this, &GameUI::StatusUpdate);
    _signalBus->Subscribe<LevelStartSignal>(this, &GameUI::ShowUI);
    _signalBus->Subscribe<LevelCompleteSignal>(this, &GameUI::HideUI);
    _signalBus->Subscribe<ScoreUpdateSignal>(this, &GameUI::ScoreUpdate);
    _signalBus->Subscribe<EntityUpdateSignal>(this, &GameUI::EntityUpdate);
    _subscribed = true;
}

void GameUI::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _signalBus->Unsubscribe<ProgressUpdateSignal>(this, &GameUI::StatusUpdate);
    _signalBus->Unsubscribe<LevelStartSignal>(this, &GameUI::ShowUI);
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &GameUI::HideUI);
    _signalBus->Unsubscribe<ScoreUpdateSignal>(this, &GameUI::ScoreUpdate);
    _signalBus->Unsubscribe<EntityUpdateSignal>(this, &GameUI::EntityUpdate);
    _subscribed = false;
}

// Each step of a count comes through here, so _score follows the display and works without a text
// element.
void GameUI::SetScore(int32_t value) {
    _score = value;
    if (scoreText) scoreText->SetText(std::to_string(value));
}

// Also registered by name, so it can run without a level start. The bar goes back to 0, but the
// score is left as it is.
void GameUI::ShowUI() {
    if (progressor) progressor->SetValue(0, true);
    // Without storage the level counts as 0; NextLevel is static, so the second label can still be
    // filled.
    int32_t level = _storageManager ? _storageManager->CurrentLevel() : 0;
    if (currentLevel) currentLevel->SetText(std::to_string(level));
    if (nextLevel) nextLevel->SetText(std::to_string(StorageManager::NextLevel(level)));
    if (gameView) gameView->Show();
    // This changes stored state, not just the display: the current entity goes back to 0 each time
    // the HUD is shown.
    if (_storageManager) _storageManager->SetCurrentEntity(0);
}

void GameUI::HideUI() {
    if (gameView) gameView->Hide();
}

void GameUI::StatusUpdate(const ProgressUpdateSignal& signal) {
    if (progressor) progressor->SetValue(signal.Progress);
}

void GameUI::ScoreUpdate(const ScoreUpdateSignal&) {
    // The count begins at the displayed number, not at the previous target. If 10 is climbing to
    // 25 and a new change arrives at 18, the next count starts from 18, so the display doesn't
    // jump.
    if (!_storageManager) return;
    // Each change starts its own count; the last to finish leaves the latest stored score.
    StartRoutine(UIUtils::IncrementScore(_score, _storageManager->CurrentScore(), 0.25f,
                                         [this](int32_t v) { SetScore(v); }, {}));
}

} // namespace Korvel
