/*
 * Runs an enemy that turns towards a target and fires at it on a timer. Init arms it: it hands the
 * weapon the target point and starts the repeating Shoot, which passes this shooter along with
 * each shot. The shot later calls back ShootImpact, which fails the level, or ShootMiss. Death and
 * a failed level both clear _isActive, which Shoot checks before firing.
 */
#include "game/enemies/EnemyShooter.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemySlice.h"
#include "game/player/Player.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void EnemyShooter::Inject(Injector& injector) {
    Enemy::Inject(injector);
    _player = injector.TryResolve<Player>();
}

void EnemyShooter::Start() {
    Enemy::Start();
    _enemyWeaponRange = GetComponentInChildren<EnemyWeaponRange>(false);
    // A shooter placed from a prefab cannot name the hostage beside it: it takes its encounter's.
    if (!victimTarget) OnValidate();
    if (auto* a = EnemyAnimation()) a->SetAim();
}

// A level failure from whatever source, this shooter's own ShootImpact included, clears _isActive,
// so later calls of Shoot return without firing.
void EnemyShooter::OnEnable() {
    if (_signalBus)
        _signalBus->Subscribe<Korvel::LevelFailSignal>(
            this, [this](const Korvel::LevelFailSignal&) { OnLevelFail(); });
}

void EnemyShooter::OnDisable() {
    if (_signalBus) _signalBus->UnsubscribeAll(this);
}

void EnemyShooter::Init() {
    Enemy::Init();
    _isActive = true;
    // The target point is read once, here. Update keeps turning towards the live target, but the
    // shots go to this stored point. With the default times they leave about 1, 11 and 21 seconds
    // after waking.
    if (EnemyWeaponRange* w = _enemyWeaponRange.get()) w->Activate(GetShootTarget());
    InvokeRepeating("Shoot", shootAfterActivation, repeatAfter, [this] { Shoot(); });
}

// Prefers the target's head. A player without one gives its root position; a missing hostage,
// hostage head or player gives the shooter's own position, which Update reads as no direction to
// turn to.
Vector3 EnemyShooter::GetShootTarget() const {
    if (shootTarget == ShootTarget::Victim) {
        if (Victim* v = victimTarget.get())
            if (Transform* head = v->Head()) return head->position();
        return transform().position();
    }
    if (_player) {
        if (Transform* head = _player->PlayerHead()) return head->position();
        return _player->transform().position();
    }
    return transform().position();
}

void EnemyShooter::Shoot() {
    if (!_isActive || !canShoot) return;
    EnemyWeaponRange* w = _enemyWeaponRange.get();
    if (!w) return;
    bool atPlayer = shootTarget == ShootTarget::Player;
    // The arrival limit is compared with a squared distance: 15 is about 3.9 units from the
    // player, 2 about 1.4 from a hostage. Only shots at the player grow.
    w->RangedAttack(Trigger(), shootableSpeed, atPlayer ? 15.0f : 2.0f, atPlayer, this);
}

void EnemyShooter::SetDead(GameSignals::KillType killType) {
    // Cleared before the base class handles the death, so nothing it sets off can make this
    // shooter fire.
    _isActive = false;
    Enemy::SetDead(killType);
}

void EnemyShooter::Update() {
    // A dead shooter's model is a ragdoll below this object: turning the root would drag it.
    if (!rotateToTarget || _isDead) return;
    Vector3 position = transform().position();
    Vector3 dir = GetShootTarget() - position;
    if (!rotateY) dir.y = 0;
    // A direction of almost no length cannot be normalized, so the rotation stays as it is. With
    // rotateY off this also covers a target straight above or below.
    if (glm::dot(dir, dir) < 1e-8f) return;
    Quaternion look = Math::LookRotation(glm::normalize(dir), Math::Up);
    // Turns at a fixed rate, whatever the frame time: at the default 4 degrees per second a
    // quarter turn takes 22.5 seconds.
    transform().SetRotation(
        Math::RotateTowards(transform().rotation(), look, rotationSpeed * Time::deltaTime()));
}

// The slice direction has to be stored before PostSliceCharacter, which reads it to push the body
// the way the shot was heading. A shot practically on the head has no direction and uses +Z.
void EnemyShooter::ShootImpact(EnemyShootable* shot) {
    if (shootTarget == ShootTarget::Victim) {
        if (Victim* v = victimTarget.get()) {
            if (EnemySlice* slice = v->GetEnemySlice()) {
                Vector3 to = (v->Head() ? v->Head()->position() : v->transform().position()) -
                             shot->transform().position();
                slice->SetSliceDirection(glm::length(to) > 1e-6f ? glm::normalize(to) : Vector3(0, 0, 1));
            }
            if (VictimCharacter* c = v->GetVictimCharacter()) c->PostSliceCharacter(false);
        }
    } else if (_signalBus) {
        _signalBus->Fire(GameSignals::PlayerGetsHitSignal{});
    }
    if (_signalBus) _signalBus->Fire(Korvel::LevelFailSignal{});
}

void EnemyShooter::ShootMiss(EnemyShootable*) {
    if (shootTarget == ShootTarget::Victim)
        if (Victim* v = victimTarget.get()) v->SetHappy();
}

// Replaces victimTarget with the first hostage found under the parent encounter, inactive ones
// included. Without an encounter or a hostage the old value stays.
void EnemyShooter::OnValidate() {
    if (shootTarget != ShootTarget::Victim) return;
    if (EnemiesTrigger* t = GetComponentInParent<EnemiesTrigger>(true))
        if (Victim* v = t->GetComponentInChildren<Victim>(true)) victimTarget = v;
}

} // namespace Vantor
