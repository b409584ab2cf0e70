/*
 * Runs an encounter from the crossing signal to the completion signal. Start collects the enemies
 * below it, the crossing wakes them, and enemies, shots and holds are struck off their lists as
 * they finish. Those removals lead to CheckComplete, which schedules the completion once all three
 * lists are empty.
 */
#include "game/enemies/EnemiesTrigger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "game/enemies/Enemy.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void EnemiesTrigger::Inject(Injector& injector) {
    _signalBus = injector.Resolve<SignalBus>();
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
}

void EnemiesTrigger::Start() {
    _enemies.clear();
    for (auto* e : GetComponentsInChildren<Enemy>(false))
        _enemies.emplace_back(e);
}

void EnemiesTrigger::OnEnable() {
    if (_signalBus) _signalBus->Subscribe(this, &EnemiesTrigger::OnTriggerCrossed);
}

void EnemiesTrigger::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe(this, &EnemiesTrigger::OnTriggerCrossed);
}

void EnemiesTrigger::OnTriggerCrossed(const GameSignals::SplineTriggerSignal& s) {
    // The signal reaches every subscribed encounter, so one set to 3 has to ignore a crossing of
    // 2.
    if (s.Trigger != trigger) return;
    _isActive = true;
    // With no enemies there is no death to lead to CheckComplete, so the completion is scheduled
    // here, with no delay if there is no config. If something holds the encounter, its Release
    // does this instead.
    if (_enemies.empty() && _holds.empty()) {
        Log::Info("Trigger Complete");
        float wait = _gameConfig ? _gameConfig->playerVariables.waitTimeBeforeTrigger : 0.0f;
        Invoke("TriggerComplete", wait, [this] { TriggerComplete(); });
    }
    // A copy: an enemy that dies while it wakes leaves the list without skipping the next one.
    auto enemies = _enemies;
    for (auto& e : enemies)
        if (e) e->Init();
}

void EnemiesTrigger::RemoveEnemy(Enemy* enemy) {
    auto it =
        std::find_if(_enemies.begin(), _enemies.end(), [&](const Ref<Enemy>& e) { return e.get() == enemy; });
    // An enemy that is no longer listed stops here, so removing it twice does not schedule a
    // second completion.
    if (it == _enemies.end()) return;
    _enemies.erase(it);
    CheckComplete();
}

void EnemiesTrigger::AddShootable(EnemyShootable* shot) {
    if (std::find(_enemyShootables.begin(), _enemyShootables.end(), shot) == _enemyShootables.end())
        _enemyShootables.push_back(shot);
}

void EnemiesTrigger::RemoveShootable(EnemyShootable* shot) {
    std::erase(_enemyShootables, shot);
    CheckComplete();
}

void EnemiesTrigger::CheckComplete() {
    // A shot in flight keeps the encounter open after the last death; the second starts counting
    // when that shot is removed.
    if (_enemies.empty() && _enemyShootables.empty() && _holds.empty())
        Invoke("TriggerComplete", 1.0f, [this] { TriggerComplete(); });
}

void EnemiesTrigger::Hold(const Object* by) {
    // Holds do not nest: however often one object holds, a single Release ends it.
    if (std::find(_holds.begin(), _holds.end(), by) == _holds.end()) _holds.push_back(by);
}

void EnemiesTrigger::Release(const Object* by) {
    if (std::erase(_holds, by) == 0) return;
    // Released before the rider came: the encounter starts as if nothing had held it.
    if (_isActive) CheckComplete();
}

void EnemiesTrigger::TriggerComplete() {
    // Cleared first, so listeners to the signal and the event already see IsActive() as false.
    _isActive = false;
    if (_signalBus) _signalBus->Fire(GameSignals::EnemiesTriggerCompleteSignal{trigger});
    onComplete.Invoke();
}

} // namespace Vantor
