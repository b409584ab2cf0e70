#pragma once
// One for the whole run, in the global part: sets the frame rate and time scale, logs the level
// flow, and pays the level score into the currency when a level is won - also when the win comes
// after a fail through the lose screen's reward. It keeps the once-per-run analytics flag.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"

namespace Korvel {

class StorageManager;
struct GameSettings;
struct LevelLoadSignal;
struct LevelStartSignal;
struct LevelCompleteSignal;

class GameManager : public Engine::Component {
    DR_COMPONENT(GameManager)
public:
    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, StorageManager* storageManager,
                   Korvel::GameSettings* gameSettings);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateFrameRate(int maxRate);
    void LevelLoaded(const LevelLoadSignal&);
    void LevelStarted(const LevelStartSignal&);
    void LevelComplete(const LevelCompleteSignal&);
    void LevelFail();
    void Sim_LevelLoadNext();

    Korvel::GameSettings* GameSettings() const { return _gameSettings; }
    StorageManager* storageManager() const { return _storageManager; }
    bool AnalyticsInitialized() const { return _analyticsInitialized; }
    void SetAnalyticsInitialized(bool value) { _analyticsInitialized = value; }
    int runningLevel() const { return _runningLevel; }

private:
    Engine::SignalBus* _signalBus = nullptr;
    StorageManager* _storageManager = nullptr;
    Korvel::GameSettings* _gameSettings = nullptr;
    int _runningLevel = 0;
    bool _analyticsInitialized = false;
    // The level loaded last has paid its score into the currency.
    bool _levelPaid = false;
};

} // namespace Korvel
