#pragma once
// An enemy's root component. The encounter above it wakes it with Init() and drops it from its
// list when it dies; behaviours hang off it as IEnemyFeature components on the same object, and
// its character model (EnemyCharacter) sits below it. Death happens once, whichever way it comes
// (the disc's cut, a barrel, a falling weight), and the object goes ten seconds later.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "game/enemies/IEnemyFeature.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}
namespace Korvel {
struct GameConfig;
}

namespace Vantor {

class EnemiesTrigger;
class EnemyStats;
class EnemySlice;
class EnemyCharacter;

class Enemy : public Engine::Component {
    DR_COMPONENT(Enemy)
public:
    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void Start() override;

    virtual void Init();
    virtual void SetDead(Korvel::GameSignals::KillType killType);
    // Knocked over whole (explosions, falling weights): the character turns ragdoll and is pushed.
    void ForceDead(float force, const Engine::Vector3& forceDir);

    Korvel::GameConfig* GameConfig() const { return _gameConfig; }
    EnemyStats* GetEnemyStats() const { return _enemyStats; }
    EnemySlice* GetEnemySlice() const { return _enemySlice; }
    EnemyCharacter* GetEnemyCharacter() const;
    EnemiesTrigger* Trigger() const;
    IEnemyAnimation* EnemyAnimation() const { return _enemyAnimation.get(); }
    bool Active() const { return _active; }
    bool IsDead() const { return _isDead; }

    Engine::Event<> onDead;

protected:
    Korvel::GameConfig* _gameConfig = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    EnemyStats* _enemyStats = nullptr;
    EnemySlice* _enemySlice = nullptr;
    // Held as components: the encounter and the character both refer back to the enemy.
    Engine::Ref<Engine::Component> _enemyCharacter;
    std::vector<IEnemyFeature*> _enemyFeaturesSibling;
    Engine::Ref<Engine::Component> _enemiesTrigger;
    bool _active = false;
    bool _isDead = false;
    Engine::Ref<IEnemyAnimation> _enemyAnimation;
};

// Placed enemies that taunt until they die.
class EnemyStatic : public Enemy {
    DR_COMPONENT(EnemyStatic)
public:
    void Start() override;
};

class EnemyDynamic : public Enemy {
    DR_COMPONENT(EnemyDynamic)
public:
    void Start() override;
};

// Stands behind its shield, idling.
class EnemyShielded : public Enemy {
    DR_COMPONENT(EnemyShielded)
public:
    void Start() override;
};

} // namespace Vantor
