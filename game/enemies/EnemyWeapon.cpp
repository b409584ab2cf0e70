/*
 * Handles weapons carried by enemies and the launch of their shots. A weapon starts as a kinematic
 * trigger, and RandomForce reverses both settings when it is thrown loose. RangedAttack creates a
 * shot from the template and sends it to the point last given to Activate, so Activate has to come
 * before the first attack.
 */
#include "game/enemies/EnemyWeapon.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyShootable.h"

namespace Vantor {

using namespace Engine;

void EnemyWeaponBase::Awake() {
    _rigidbody = GetComponent<Rigidbody>();
    _collider = GetComponent<Collider>();
}

void EnemyWeaponBase::Start() {
    if (Rigidbody* rb = _rigidbody.get()) rb->isKinematic = true;
    if (Collider* c = _collider.get()) c->isTrigger = true;
}

void EnemyWeaponBase::RandomForce(float force) {
    // Leaves the holder but keeps the world pose, so the weapon flies off from where it was held.
    transform().SetParent(nullptr, true);
    if (Rigidbody* rb = _rigidbody.get()) {
        rb->isKinematic = false;
        rb->Sleep();
        // The kick is always upward, with a random share towards +X and +Z: a force of 10 gives 10
        // up and 0 to 10 on each of the other two axes.
        Vector3 kick(Random::Range(0.0f, 1.0f), 1, Random::Range(0.0f, 1.0f));
        rb->AddForce(kick * force, ForceMode::Impulse);
    }
    if (Collider* c = _collider.get()) c->isTrigger = false;
}

void EnemyWeaponRange::RangedAttack(EnemiesTrigger* enemiesTrigger, float shootableSpeed, float closeDistance,
                                    bool doScale, EnemyShooter* shooter) {
    GameObject* prefab = shootablePrefab.get();
    if (!prefab) return;
    Vector3 origin = shootableOrigin ? shootableOrigin->position() : transform().position();
    GameObject* shotObject = world().Instantiate(*prefab, origin, Quaternion(1, 0, 0, 0), nullptr);
    if (!shotObject) return;
    auto* shot = shotObject->GetComponent<EnemyShootable>();
    if (!shot) return;
    // Init comes before Shoot because Shoot scales from the size recorded there and releases the
    // body Init holds still.
    shot->Init(_targetPosition, enemiesTrigger);
    Vector3 to = _targetPosition - shotObject->transform().position();
    // A shot created on top of its target has no direction to normalize, so it takes +Z.
    Vector3 direction = glm::length(to) > 1e-6f ? glm::normalize(to) : Vector3(0, 0, 1);
    shotObject->transform().LookAt(_targetPosition);
    shot->Shoot(direction, shootableSpeed, closeDistance, doScale, shooter);
}

} // namespace Vantor
