/*
 * Gathers how an enemy was hit and reports it once the enemy dies. CheckPerfect and
 * UpdateBounceCount only store facts during the hit; Deactivate leads to SetDead, which turns them
 * into signals. Both must therefore be called before the death, or their facts are missing from
 * it.
 */
#include "game/enemies/EnemyStats.h"

#include <algorithm>

#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void EnemyStats::Inject(Injector& injector) {
    _signalBus = injector.TryResolve<SignalBus>();
    _enemy = injector.TryResolve<Enemy>();
}

void EnemyStats::Awake() {
    if (!_enemy) _enemy = GetComponent<Enemy>();
}

void EnemyStats::Start() {
    if (auto* character = GetComponentInChildren<EnemyCharacter>(true))
        _perfectTrigger = character->PerfectTrigger();
}

void EnemyStats::CheckPerfect(const GameObject* trigger) {
    if (_perfectSliced || !trigger) return;
    Collider* volume = _perfectTrigger.get();
    // The entered object is matched against the object holding the weak-spot collider. Without
    // such a collider no hit counts as perfect.
    if (!volume || trigger != &volume->gameObject()) return;
    _perfectSliced = true;
    volume->SetEnabled(false);
}

// The last call wins: a later disc replaces both the killer and its bounce count.
void EnemyStats::UpdateBounceCount(IEnemyKiller* killedBy, int bounceCount) {
    _killedBy = killedBy;
    _discBounceCount = bounceCount;
}

void EnemyStats::SetDead() {
    Collider* volume = _perfectTrigger.get();
    if (volume) volume->SetEnabled(false);
    if (_perfectSliced && _signalBus) {
        GameSignals::EnemySlicedPerfectSignal s;
        s.Enemy = _enemy;
        s.Position = volume ? volume->transform().position() : transform().position();
        _signalBus->Fire(s);
    }
    IEnemyKiller* disc = _killedBy.get();
    // A death with no disc recorded, or whose disc is gone, adds to no combo and raises no hit
    // signal.
    if (!disc) return;
    auto& sliced = disc->EnemiesSliced();
    // The enemy joins the list before the combo is read: with two kills already there, this one
    // reports 3. The search keeps a repeated call from counting the same enemy twice.
    if (std::find(sliced.begin(), sliced.end(), _enemy) == sliced.end()) sliced.emplace_back(_enemy);
    if (_signalBus) {
        GameSignals::WeaponHitSignal s;
        s.Weapon = disc->KillerWeapon();
        s.Enemy = _enemy;
        s.Combo = static_cast<int32_t>(sliced.size());
        s.BounceCount = _discBounceCount;
        _signalBus->Fire(s);
    }
}

} // namespace Vantor
