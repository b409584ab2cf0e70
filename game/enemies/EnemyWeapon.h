#pragma once
// Weapons held in an enemy's hand: they ride along as kinematic triggers and fly off solid when
// the holder is cut. The ranged kind makes the shots of a shooter.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Vantor {

class EnemiesTrigger;
class EnemyShooter;

class EnemyWeaponBase : public Engine::Component {
    DR_COMPONENT(EnemyWeaponBase)
public:
    void Awake() override;
    void Start() override;
    void RandomForce(float force);

protected:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Collider> _collider;
};

class EnemyWeaponMelee : public EnemyWeaponBase {
    DR_COMPONENT(EnemyWeaponMelee)
};

class EnemyWeaponRange : public EnemyWeaponBase {
    DR_COMPONENT(EnemyWeaponRange)
public:
    // Authored: the shot template (an object carrying an EnemyShootable) and where shots appear.
    Engine::Ref<Engine::GameObject> shootablePrefab;
    Engine::Ref<Engine::Transform> shootableOrigin;

    void Activate(const Engine::Vector3& targetPosition) { _targetPosition = targetPosition; }
    void RangedAttack(EnemiesTrigger* enemiesTrigger, float shootableSpeed, float closeDistance, bool doScale,
                      EnemyShooter* shooter);
    const Engine::Vector3& TargetPosition() const { return _targetPosition; }

private:
    Engine::Vector3 _targetPosition{0};
};

} // namespace Vantor
