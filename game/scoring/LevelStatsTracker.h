#pragma once
// The level's score keeper. It counts the enemies present when the level starts, and turns the
// level's kill, hit, perfect-slice and throw signals into the running score in StorageManager and
// into five counters, which it reports once in LevelStatsSignal when the level is won. Every score
// step reads the stored score and writes back the sum, so the high-score rule and
// ScoreUpdateSignal apply to each one.
#include <cstdint>

#include "engine/core/Component.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {

class StorageManager;
struct GameConfig;

class LevelStatsTracker final : public Engine::Component {
    DR_COMPONENT(LevelStatsTracker)
public:
    void Inject(Engine::Injector& injector) override;
    void Construct(Engine::SignalBus* signalBus, StorageManager* storageManager, GameConfig* gameConfig);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Any enemy death, whatever killed it.
    void OnEnemySliced(const GameSignals::EnemyKilledSignal& signal);
    // An enemy killed by a disc: Combo counts this disc's kills so far, this one included.
    void OnWeaponHit(const GameSignals::WeaponHitSignal& signal);
    void OnPerfectSliced(const GameSignals::EnemySlicedPerfectSignal& signal);
    void OnWeaponShoot();
    void OnLevelComplete();

    int32_t startingEnemies() const { return _startingEnemies; }
    LevelStatsSignal Counters() const;

private:
    void AddScore(int64_t amount);

    int32_t _startingEnemies = 0;
    int32_t _enemiesKillCounter = 0;
    int32_t _bounceKillCounter = 0;
    int32_t _comboKillCounter = 0;
    int32_t _perfectKillCounter = 0;
    int32_t _discsCounter = 0;
    Engine::SignalBus* _signalBus = nullptr;
    StorageManager* _storageManager = nullptr;
    GameConfig* _gameConfig = nullptr;
    bool _subscribed = false;
    // A level is reported once, even when a second completion arrives (the lose screen's rewarded
    // skip completes a level whose win may already have been signalled).
    bool _reported = false;
};

} // namespace Korvel
