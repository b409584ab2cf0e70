/*
 * Keeps one level's statistics while the component is enabled, with each signal handler raising
 * its own counter and adding its own score. A disc kill arrives both as a kill and as a weapon
 * hit, so its base score and its combo and bounce bonuses add up. The counters live here, while
 * the running score, kill progress and enemy total go to StorageManager. Nothing sets the counters
 * or _reported back to zero, so a new level needs a new tracker.
 */
#include "game/scoring/LevelStatsTracker.h"

#include <algorithm>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/flow/GameConfig.h"
#include "game/persistence/StorageManager.h"

namespace Korvel {

REGISTER_COMPONENT(LevelStatsTracker) {}

void LevelStatsTracker::Inject(Engine::Injector& injector) {
    Construct(injector.Resolve<Engine::SignalBus>(), injector.Resolve<StorageManager>(),
              injector.Resolve<GameConfig>());
}

void LevelStatsTracker::Construct(Engine::SignalBus* signalBus, StorageManager* storageManager,
                                  GameConfig* gameConfig) {
    _signalBus = signalBus;
    _storageManager = storageManager;
    _gameConfig = gameConfig;
}

void LevelStatsTracker::OnEnable() {
    // The flag stops a repeated enable from subscribing twice, which would count every kill
    // double. Construct must have supplied the bus by now, or the tracker stays deaf until it is
    // enabled again.
    if (!_signalBus || _subscribed) return;
    using S = GameSignals;
    _signalBus->Subscribe<S::EnemyKilledSignal>(this, &LevelStatsTracker::OnEnemySliced);
    _signalBus->Subscribe<S::WeaponHitSignal>(this, &LevelStatsTracker::OnWeaponHit);
    _signalBus->Subscribe<S::EnemySlicedPerfectSignal>(this, &LevelStatsTracker::OnPerfectSliced);
    _signalBus->Subscribe<S::WeaponShootSignal>(this, &LevelStatsTracker::OnWeaponShoot);
    _signalBus->Subscribe<LevelCompleteSignal>(this, &LevelStatsTracker::OnLevelComplete);
    _subscribed = true;
}

void LevelStatsTracker::OnDisable() {
    // The list below must mirror the one in OnEnable: a handler missing here would stay registered
    // on the bus after the tracker is disabled.
    if (!_signalBus || !_subscribed) return;
    using S = GameSignals;
    _signalBus->Unsubscribe<S::EnemyKilledSignal>(this, &LevelStatsTracker::OnEnemySliced);
    _signalBus->Unsubscribe<S::WeaponHitSignal>(this, &LevelStatsTracker::OnWeaponHit);
    _signalBus->Unsubscribe<S::EnemySlicedPerfectSignal>(this, &LevelStatsTracker::OnPerfectSliced);
    _signalBus->Unsubscribe<S::WeaponShootSignal>(this, &LevelStatsTracker::OnWeaponShoot);
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &LevelStatsTracker::OnLevelComplete);
    _subscribed = false;
}

void LevelStatsTracker::Start() {
    // A level scene has several root objects (flow, track, encounters), so the tracker counts the
    // enemies of its whole scene rather than of its own object only.
    int32_t n = 0;
    // Inactive or disabled enemies are left out, and the total is taken once, so enemies that
    // appear or wake later do not raise it.
    for (auto* root : gameObject().scene()->GetRootGameObjects())
        for (auto* e : root->GetComponentsInChildren<Vantor::Enemy>(false))
            if (e->isActiveAndEnabled()) ++n;
    _startingEnemies = n;
    if (_storageManager) _storageManager->SetTotalEntities(_startingEnemies);
}

void LevelStatsTracker::AddScore(int64_t amount) {
    // A zero amount returns before touching storage, so a rule configured to give no points causes
    // no score write.
    if (!_storageManager || amount == 0) return;
    // Saturate: a broken config (huge scores) must not wrap the score round to a negative one.
    int64_t sum = static_cast<int64_t>(_storageManager->CurrentScore()) + amount;
    // For example, 2147483600 plus 100 is stored as 2147483647.
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    _storageManager->SetCurrentScore(static_cast<int32_t>(sum));
}

void LevelStatsTracker::OnEnemySliced(const GameSignals::EnemyKilledSignal&) {
    ++_enemiesKillCounter;
    if (_storageManager) _storageManager->SetCurrentEntity(_storageManager->CurrentEntity() + 1);
    if (_gameConfig) AddScore(_gameConfig->playerVariables.normalKillScore);
}

void LevelStatsTracker::OnWeaponHit(const GameSignals::WeaponHitSignal& signal) {
    // The first kill of a disc earns no combo bonus, and later ones earn a growing one. A disc
    // that kills three enemies sends Combo 1, 2 and 3, which adds 0, 1 and 2: the counter rises by
    // 3, and at a comboKillScore of 10 the score rises by 30. The cast widens the product to 64
    // bits before multiplying, so it cannot overflow ahead of the clamp in AddScore.
    if (signal.Combo > 1) {
        _comboKillCounter += signal.Combo - 1;
        if (_gameConfig)
            AddScore(static_cast<int64_t>(_gameConfig->playerVariables.comboKillScore) * (signal.Combo - 1));
    }
    // The bonus grows with the bounces: two bounces at a bounceKillScore of 5 add 10 points and
    // raise the counter by 2, not by 1.
    if (signal.BounceCount > 0) {
        _bounceKillCounter += signal.BounceCount;
        if (_gameConfig)
            AddScore(static_cast<int64_t>(_gameConfig->playerVariables.bounceKillScore) * signal.BounceCount);
    }
}

void LevelStatsTracker::OnPerfectSliced(const GameSignals::EnemySlicedPerfectSignal&) {
    ++_perfectKillCounter;
    if (_gameConfig) AddScore(_gameConfig->playerVariables.perfectKillScore);
}

void LevelStatsTracker::OnWeaponShoot() { ++_discsCounter; }

// Returns a snapshot by value. WinUI works out its stars from TotalKillCounter and DiscCounter.
LevelStatsSignal LevelStatsTracker::Counters() const {
    LevelStatsSignal s;
    s.TotalKillCounter = _enemiesKillCounter;
    s.BounceKillCounter = _bounceKillCounter;
    s.ComboKillCounter = _comboKillCounter;
    s.PerfectKillCounter = _perfectKillCounter;
    s.DiscCounter = _discsCounter;
    return s;
}

void LevelStatsTracker::OnLevelComplete() {
    if (_reported || !_signalBus) return;
    // Set before firing, so a listener that completes the level again from inside Fire cannot
    // cause a second report.
    _reported = true;
    _signalBus->Fire(Counters());
}

} // namespace Korvel
