#include "game/enemies/EnemyWeapon.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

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
    transform().SetParent(nullptr, true);
    if (Rigidbody* rb = _rigidbody.get()) {
        rb->isKinematic = false;
        rb->Sleep();
        Vector3 kick(Random::Range(0.0f, 1.0f), 1, Random::Range(0.0f, 1.0f));
        rb->AddForce(kick * force, ForceMode::Impulse);
    }
    if (Collider* c = _collider.get()) c->isTrigger = false;
}

} // namespace Vantor
