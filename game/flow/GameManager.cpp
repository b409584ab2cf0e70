/*
 * Follows the level signals on the bus and turns a finished level into currency. LevelLoaded
 * clears the score and the paid flag; LevelComplete adds the score to the currency and sets the
 * flag, so one load gives at most one payment. The bus must be injected before OnEnable, which
 * subscribes the handlers; a null storage is tolerated by each of them.
 */
#include "game/flow/GameManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "game/flow/GameSettings.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

REGISTER_COMPONENT(GameManager) {}

void GameManager::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<StorageManager>(),
              injector.Resolve<Korvel::GameSettings>());
}

void GameManager::Construct(Engine::SignalBus* signalBus, StorageManager* storageManager,
                            Korvel::GameSettings* gameSettings) {
    _signalBus = signalBus;
    _storageManager = storageManager;
    _gameSettings = gameSettings;
}

void GameManager::Awake() {
    // A starting value: UpdateFrameRate replaces it at any later time.
    Engine::Time::SetTargetFrameRate(45);
    Engine::Time::SetTimeScale(1);
}

void GameManager::UpdateFrameRate(int maxRate) { Engine::Time::SetTargetFrameRate(maxRate); }

void GameManager::OnEnable() {
    // Without a bus nothing is subscribed, and one injected later has no effect until the next
    // enable.
    if (!_signalBus) return;
    _signalBus->Subscribe<LevelLoadSignal>(this, &GameManager::LevelLoaded);
    _signalBus->Subscribe<LevelStartSignal>(this, &GameManager::LevelStarted);
    _signalBus->Subscribe<LevelCompleteSignal>(this, &GameManager::LevelComplete);
    _signalBus->Subscribe<LevelFailSignal>(this, &GameManager::LevelFail);
}

void GameManager::OnDisable() {
    // Must mirror OnEnable signal for signal, or a disabled manager would go on receiving the one
    // left out.
    if (!_signalBus) return;
    _signalBus->Unsubscribe<LevelLoadSignal>(this, &GameManager::LevelLoaded);
    _signalBus->Unsubscribe<LevelStartSignal>(this, &GameManager::LevelStarted);
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &GameManager::LevelComplete);
    _signalBus->Unsubscribe<LevelFailSignal>(this, &GameManager::LevelFail);
}

void GameManager::LevelLoaded(const LevelLoadSignal&) {
    Engine::Log::Info("GameManager: Level Loaded");
    _levelPaid = false;
    if (_storageManager) _storageManager->SetCurrentScore(0);
    // Fired after the reset, so a listener that reads the score from the storage now gets 0.
    if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
}

void GameManager::LevelStarted(const LevelStartSignal&) {
    Engine::Log::Info("GameManager: Level Started");
    // Copied at the start, so runningLevel() keeps its value if the stored level moves on during
    // play.
    if (_storageManager) _runningLevel = _storageManager->CurrentLevel();
}

void GameManager::LevelComplete(const LevelCompleteSignal&) {
    Engine::Log::Info("GameManager: Level Complete");
    // A level pays once: a second completion of the same level (a late encounter, a finish
    // volume after the end of the track) would pay its score again.
    if (_levelPaid) return;
    _levelPaid = true;
    // With a currency of 120 and a score of 30, the first completion stores 150; a second one has
    // already returned above and leaves it at 150.
    if (_storageManager)
        _storageManager->SetCurrency(_storageManager->Currency() + _storageManager->CurrentScore());
}

void GameManager::LevelFail() { Engine::Log::Info("GameManager: Level Fail"); }

// Only fires the request: it neither completes the level nor pays its score.
void GameManager::Sim_LevelLoadNext() {
    if (_signalBus) _signalBus->Fire(LevelLoadNextSignal{});
}

} // namespace Korvel
