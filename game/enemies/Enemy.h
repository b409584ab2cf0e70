#pragma once
// An enemy's root component. The encounter above it wakes it with Init() and drops it from its
// list when it dies. Behaviours hang off it as IEnemyFeature components on the same object.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Vantor {

class EnemiesTrigger;

class IEnemyFeature {
public:
    virtual ~IEnemyFeature() = default;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

class Enemy : public Engine::Component {
    DR_COMPONENT(Enemy)
public:
    void Start() override;
    void Init();
    // Marks the enemy dead once, leaves its encounter and tells listeners.
    void SetDead();

    bool Active() const { return _active; }
    bool IsDead() const { return _dead; }
    EnemiesTrigger* Trigger() const { return _enemiesTrigger.get(); }

    Engine::Event<Enemy*> onDead;

private:
    Engine::Ref<EnemiesTrigger> _enemiesTrigger;
    std::vector<IEnemyFeature*> _enemyFeaturesSibling;
    bool _active = false;
    bool _dead = false;
};

} // namespace Vantor
