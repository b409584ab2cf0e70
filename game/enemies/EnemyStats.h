#pragma once
// The kill record of one enemy, filled by the disc on every enemy part it enters: whether it went
// through the weak spot (the perfect-hit volume on the character's head) and which disc hit it
// last, after how many bounces. At death it raises the perfect callout, then the hit with its
// combo (the disc's kills so far, this one included) and bounce counts.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "game/enemies/IEnemyFeature.h"

namespace Engine {
class Collider;
class SignalBus;
class GameObject;
} // namespace Engine

namespace Vantor {

class Enemy;
class Weapon;

// What the kill rules need of the disc: itself, for the signals, and the enemies it has killed in
// this flight, in the order they died. The disc implements it.
class IEnemyKiller {
public:
    virtual ~IEnemyKiller() = default;
    virtual Weapon* KillerWeapon() = 0;
    virtual std::vector<Engine::Ref<Enemy>>& EnemiesSliced() = 0;
};

class EnemyStats : public Engine::Component, public IEnemyFeature {
    DR_COMPONENT(EnemyStats)
public:
    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void Start() override;

    void Activate() override {}
    void Deactivate() override { SetDead(); }

    // `trigger`: the object of the collider the disc entered.
    void CheckPerfect(const Engine::GameObject* trigger);
    void UpdateBounceCount(IEnemyKiller* killedBy, int bounceCount);

    bool PerfectSliced() const { return _perfectSliced; }
    IEnemyKiller* KilledBy() const { return _killedBy.get(); }
    int DiscBounceCount() const { return _discBounceCount; }
    Engine::Collider* PerfectTrigger() const { return _perfectTrigger.get(); }

private:
    void SetDead();

    Engine::Ref<Engine::Collider> _perfectTrigger;
    Engine::SignalBus* _signalBus = nullptr;
    Enemy* _enemy = nullptr;
    bool _perfectSliced = false;
    Engine::Ref<IEnemyKiller> _killedBy;
    int _discBounceCount = 0;
};

} // namespace Vantor
