#pragma once
// One encounter of a block: sleeps until the rider reaches the trigger node sharing its
// identifier, then wakes its enemies; once it holds no living enemy and no shot in flight it
// reports completion (after a second, or after waitTimeBeforeTrigger when it started empty).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/di/SignalBus.h"
#include "game/enemies/Enemy.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"

namespace Vantor {

class Enemy;
class EnemyShootable;

class EnemiesTrigger : public Engine::Component {
    DR_COMPONENT(EnemiesTrigger)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    int Trigger() const { return trigger; }
    void SetTrigger(int value) { trigger = value; }
    const std::vector<Engine::Ref<Enemy>>& Enemies() const { return _enemies; }
    bool IsActive() const { return _isActive; }
    size_t ShootableCount() const { return _enemyShootables.size(); }

    void OnTriggerCrossed(const Korvel::GameSignals::SplineTriggerSignal& s);
    void RemoveEnemy(Enemy* enemy);
    void AddShootable(EnemyShootable* shot);
    void RemoveShootable(EnemyShootable* shot);
    void CheckComplete();
    void TriggerComplete();
    // Something in the encounter the rider must not ride past yet (a locked door): the encounter
    // is not complete while anything holds it, and a release lets it complete as usual.
    void Hold(const Engine::Object* by);
    void Release(const Engine::Object* by);
    bool Held() const { return !_holds.empty(); }

    int trigger = 0;
    Engine::Event<> onComplete;

private:
    Engine::SignalBus* _signalBus = nullptr;
    Korvel::GameConfig* _gameConfig = nullptr;
    std::vector<Engine::Ref<Enemy>> _enemies;
    // Compared, never dereferenced: a shot that arrives is destroyed while still listed.
    std::vector<EnemyShootable*> _enemyShootables;
    std::vector<const Engine::Object*> _holds; // compared, never dereferenced
    bool _isActive = false;
};

} // namespace Vantor
