/*
 * Carries one shot from launch to one of two ends. Init must come first, as it stores the target
 * and the resting scale and registers the shot with its encounter; Shoot then sets it moving.
 * Update watches for arrival, which reports ShootImpact and destroys the object, while Deactivate
 * releases the shot, reports ShootMiss and schedules the cut. _isActive separates flight from
 * everything after it, and ObjectSliced turns the cut pieces into plain debris.
 */
#include "game/enemies/EnemyShootable.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicer/SliceKnife.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyShooter.h"
#include "game/flow/Signals.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/SlicedObjects.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void EnemyShootable::Inject(Injector& injector) {
    _signalBus = injector.TryResolve<SignalBus>();
    _createdObjectSliced = injector.TryResolve<CreatedObjectSliced>();
    _knifeSliceable = injector.TryResolve<KnifeSliceableAsync>();
    _rigidbody = injector.TryResolve<Rigidbody>();
}

// Fills only what Inject left empty, so a reference from the container wins over a component on
// this object.
void EnemyShootable::Awake() {
    if (!_rigidbody) _rigidbody = GetComponent<Rigidbody>();
    if (!_createdObjectSliced) _createdObjectSliced = GetComponent<CreatedObjectSliced>();
    if (!_knifeSliceable) _knifeSliceable = GetComponent<KnifeSliceableAsync>();
}

void EnemyShootable::Init(const Vector3& targetPosition, EnemiesTrigger* enemiesTrigger) {
    _playerPosition = targetPosition;
    // Taken before Shoot starts any growth: the growth is a multiple of this scale and Deactivate
    // shrinks back to it.
    _normalScale = transform().localScale();
    if (Rigidbody* rb = _rigidbody.get()) {
        rb->Sleep();
        rb->useGravity = false;
        rb->isKinematic = true;
    }
    _enemiesTrigger = enemiesTrigger;
    // The encounter cannot complete while the shot flies.
    if (enemiesTrigger) enemiesTrigger->AddShootable(this);
}

void EnemyShootable::Shoot(const Vector3& direction, float speed, float closeDistance, bool doScale,
                           EnemyShooter* shooter) {
    _shooter = shooter;
    _closeDistance = closeDistance;
    if (doScale) _scaleTween = Tween::Scale(transform(), _normalScale * (1 + sizeIncreaseFactor), 2.0f);
    _speed = speed;
    _direction = direction;
    if (Rigidbody* rb = _rigidbody.get()) {
        // Undoes the kinematic hold from Init, so that the body can carry the shot at the velocity
        // set below.
        rb->isKinematic = false;
        rb->Sleep();
        rb->useGravity = false;
        rb->SetVelocity(direction * speed);
    }
    _isActive = true;
}

void EnemyShootable::Update() {
    if (!_isActive) return;
    // A shot without a body of its own is carried here, straight at its speed.
    if (!_rigidbody)
        transform().SetPosition(transform().position() + _direction * (_speed * Time::deltaTime()));
    Vector3 d = _playerPosition - transform().position();
    // The squared distance is compared with _closeDistance as it stands, so 15 means arrival at
    // about 3.9 units and 2 at about 1.4.
    if (glm::dot(d, d) < _closeDistance) {
        _isActive = false;
        if (EnemyShooter* s = _shooter.get()) s->ShootImpact(this);
        Engine::Destroy(gameObject());
    }
}

// Ends the flight without an impact. _isActive goes first, so Update no longer tests for arrival
// while the shot falls, and ObjectSliced does not run this again when the scheduled cut lands.
void EnemyShootable::Deactivate() {
    _isActive = false;
    if (Rigidbody* rb = _rigidbody.get()) rb->useGravity = true;
    if (EnemiesTrigger* t = _enemiesTrigger.get()) t->RemoveShootable(this);
    if (_signalBus) {
        GameSignals::ShootableSlicedSignal s;
        s.Shootable = this;
        s.Position = transform().position();
        _signalBus->Fire(s);
    }
    if (EnemyShooter* s = _shooter.get()) s->ShootMiss(this);
    // The growth tween must stop before the shrinking one starts, or both would write the scale.
    // The cut comes at 0.2 s of a 0.5 s shrink, so the shot is still above its resting size if it
    // had grown.
    _scaleTween.Kill();
    _scaleTween = Tween::Scale(transform(), _normalScale, 0.5f);
    Invoke("ForceSlice", 0.2f, [this] { ForceSlice(); });
}

// Cuts the shot with the blade it carries among its own children. It does nothing when a cut has
// already been made or forced, which matters because the blade may have gone through before the
// delay ran out.
void EnemyShootable::ForceSlice() {
    KnifeSliceableAsync* sliceable = _knifeSliceable.get();
    if (!sliceable || sliceable->Sliced() || sliceable->ForceSliced()) return;
    SliceKnife* knife = GetComponentInChildren<SliceKnife>(false);
    if (!knife) return;
    sliceable->ForceSlice(*knife);
    if (CreatedObjectSliced* visual = _createdObjectSliced.get()) visual->ChangeVisual();
}

void EnemyShootable::ObjectSliced(GameObject&, GameObject& resultNeg, GameObject& resultPos) {
    // A shot cut while still flying has not been released from its encounter yet; this does so and
    // reports the miss. After a Deactivate the flag is already down.
    if (_isActive) Deactivate();
    // The pieces are copies of the shot as it was when cut. Left so, a shot cut in flight would
    // go on as two shots whose arrival fails the level, a disc touching a piece would report the
    // shot cut again, and each piece would carry the shot's blade. They are debris.
    for (GameObject* piece : {&resultNeg, &resultPos}) {
        for (EnemyShootable* copy : piece->GetComponentsInChildren<EnemyShootable>(true)) {
            copy->_isActive = false;
            copy->_shooter = nullptr;
            copy->_enemiesTrigger = nullptr;
            copy->_scaleTween = {};
            // Drops any ForceSlice still pending on the copy, so a piece is not cut again.
            copy->CancelInvoke();
            Engine::Destroy(copy);
        }
        for (SliceKnife* blade : piece->GetComponentsInChildren<SliceKnife>(true))
            Engine::Destroy(blade);
    }
}

} // namespace Vantor
