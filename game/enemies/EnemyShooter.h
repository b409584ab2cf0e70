#pragma once
// The shooter: stands aiming from the start, turns towards its target, and once woken fires a
// slow shot from its ranged weapon after shootAfterActivation seconds and every repeatAfter
// seconds after that, at the player's head or at its hostage's head as they were at waking.
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/Victim.h"

namespace Vantor {

class Player;
class EnemyShootable;

class EnemyShooter : public Enemy {
    DR_COMPONENT(EnemyShooter)
public:
    enum class ShootTarget : int32_t { Player = 0, Victim = 1 };

    // Authored.
    float repeatAfter = 10;
    float shootAfterActivation = 1;
    float shootableSpeed = 5;
    bool canShoot = true;
    ShootTarget shootTarget = ShootTarget::Player;
    Engine::Ref<Victim> victimTarget;
    bool rotateToTarget = true;
    float rotationSpeed = 4; // degrees per second
    bool rotateY = true;

    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Init() override;
    void SetDead(Korvel::GameSignals::KillType killType) override;
    void Shoot();
    void ShootImpact(EnemyShootable* shot);
    void ShootMiss(EnemyShootable* shot);
    Engine::Vector3 GetShootTarget() const;
    void Deactivate() { _isActive = false; }

    ShootTarget ShootingTarget() const { return shootTarget; }
    bool IsShooting() const { return _isActive; }
    EnemyWeaponRange* WeaponRange() const { return _enemyWeaponRange.get(); }
    // For worlds without a container.
    void SetPlayer(Player* player) { _player = player; }
    // Authoring: a shooter aimed at a hostage takes the first hostage of its encounter.
    void OnValidate();

private:
    void OnLevelFail() { Deactivate(); }

    Player* _player = nullptr;
    Engine::Ref<EnemyWeaponRange> _enemyWeaponRange;
    bool _isActive = false;
};

} // namespace Vantor
