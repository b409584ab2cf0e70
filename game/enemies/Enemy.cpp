/*
 * Carries an enemy from waking to removal. Inject and Awake find its stats, slice and character,
 * and Start finds the encounter above and the features beside it. Init then switches those
 * features on, so it does nothing for them if it runs before Start. SetDead switches them off,
 * leaves the encounter and announces the kill.
 */
#include "game/enemies/Enemy.h"

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/flow/GameConfig.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void Enemy::Inject(Injector& injector) {
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
    _signalBus = injector.TryResolve<SignalBus>();
    _enemyStats = injector.TryResolve<EnemyStats>();
    _enemySlice = injector.TryResolve<EnemySlice>();
    _enemyCharacter = static_cast<Component*>(injector.TryResolve<EnemyCharacter>());
}

// The cast relies on Inject and Awake storing nothing but an EnemyCharacter in this field.
EnemyCharacter* Enemy::GetEnemyCharacter() const {
    return static_cast<EnemyCharacter*>(_enemyCharacter.get());
}

EnemiesTrigger* Enemy::Trigger() const { return static_cast<EnemiesTrigger*>(_enemiesTrigger.get()); }

void Enemy::Awake() {
    // Worlds without a level container (tools, a test's own scene) find the neighbours directly.
    if (!_enemyStats) _enemyStats = GetComponent<EnemyStats>();
    if (!_enemySlice) _enemySlice = GetComponent<EnemySlice>();
    if (!_enemyCharacter)
        _enemyCharacter = static_cast<Component*>(GetComponentInChildren<EnemyCharacter>(false));
}

void Enemy::Start() {
    _enemiesTrigger = static_cast<Component*>(GetComponentInParent<EnemiesTrigger>(true));
    _enemyAnimation = GetComponentInChildren<IEnemyAnimation>(false);
    _enemyFeaturesSibling = gameObject().GetComponents<IEnemyFeature>();
}

void Enemy::Init() {
    // Set before the loop, so a feature that checks Active() while activating sees true.
    _active = true;
    for (auto* f : _enemyFeaturesSibling)
        f->Activate();
}

void Enemy::SetDead(GameSignals::KillType killType) {
    if (_isDead) return;
    // Raised before anything else is called, so a second kill triggered by a feature or a listener
    // returns at once.
    _isDead = true;
    // Stats first: the perfect callout and the hit go out before the kill.
    for (auto* f : _enemyFeaturesSibling)
        f->Deactivate();
    // Done before the signal, so its listeners find the encounter's list already without this
    // enemy.
    if (EnemiesTrigger* t = Trigger()) t->RemoveEnemy(this);
    if (_signalBus) {
        GameSignals::EnemyKilledSignal s;
        s.Enemy = this;
        s.KillType = killType;
        s.Position = _enemySlice ? _enemySlice->SlicePosition() : transform().position();
        // False when the enemy died before its encounter woke it.
        s.Active = _active;
        _signalBus->Fire(s);
    }
    onDead.Invoke();
    Engine::Destroy(gameObject(), 10.0f);
}

// With a character, the death is left to KillCharacter and SetDead is not called from here.
// Without one there is nothing to push, so force and direction go unused.
void Enemy::ForceDead(float force, const Vector3& forceDir) {
    if (EnemyCharacter* c = GetEnemyCharacter())
        c->KillCharacter(force, forceDir);
    else
        SetDead(GameSignals::KillType::Ragdoll);
}

void EnemyStatic::Start() {
    // The base Start looks up the animation; before it runs, EnemyAnimation() is null and the
    // taunt would be skipped.
    Enemy::Start();
    if (auto* a = EnemyAnimation()) a->SetTaunt();
}

void EnemyDynamic::Start() {
    Enemy::Start();
    if (auto* a = EnemyAnimation()) a->SetTaunt();
}

void EnemyShielded::Start() {
    Enemy::Start();
    // An enemy without an animation component is allowed and simply gets no idle.
    if (auto* a = EnemyAnimation()) a->SetIdle();
}

} // namespace Vantor
