#include "game/weapon/Weapon.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/tween/Tween.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/Victim.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/IActionableObject.h"
#include "game/objects/Portal.h"
#include "game/objects/Shield.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/WeaponLogs.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

REGISTER_COMPONENT(AutoRotate) { fields.Add("degreesPerSecond", &AutoRotate::degreesPerSecond); }

REGISTER_COMPONENT(Weapon) {
    fields.Add("_slicer", &Weapon::_slicer)
        .Add("_autoRotate", &Weapon::_autoRotate)
        .Add("wallImpactClip", &Weapon::wallImpactClip)
        .Add("longTailCollider", &Weapon::longTailCollider)
        .Add("normalCollider", &Weapon::normalCollider);
}

void AutoRotate::Update() { transform().Rotate(degreesPerSecond * Time::deltaTime()); }

void Weapon::Inject(Injector& injector) {
    _signalBus = injector.Resolve<SignalBus>();
    _gameConfig = injector.Resolve<Korvel::GameConfig>();
}

void Weapon::Awake() {
    // Discs pass through each other: a gate's copies start at one point, and a weak disc would
    // drop at the first touch of another.
    Physics::IgnoreLayerCollision(gameObject().layer(), gameObject().layer());
    _rigidbody = GetComponent<Rigidbody>();
    _knife = GetComponent<SliceKnife>();
    _audioSource = GetComponent<AudioSource>();
}

TrailRenderer* Weapon::FindTrail() const { return GetComponentInChildren<TrailRenderer>(true); }

void Weapon::Start() {
    _trailEffect = FindTrail();
    // A disc launched before its first frame (a gate's copy) loses its trail here.
    if (_trailEffect) _trailEffect->emitting = false;
}

void Weapon::Init(float time) {
    if (_trailEffect) _trailEffect = FindTrail();
    if (_autoRotate) _autoRotate->SetEnabled(false);
    _normalScale = transform().localScale();
    transform().SetLocalScale(Vector3(0));
    if (time <= 0)
        transform().SetLocalScale(_normalScale);
    else
        Tween::Scale(transform(), _normalScale, time);
    if (_rigidbody) {
        _rigidbody->Sleep();
        _rigidbody->useGravity = false;
        _rigidbody->isKinematic = true;
    }
    if (_slicer) _slicer->SetEnabled(false);
    transform().SetLocalRotation(Math::Identity);
}

void Weapon::Shoot(const Vector3& direction, float speed) {
    if (!_trailEffect) _trailEffect = FindTrail();
    if (_trailEffect) {
        _trailEffect->Clear();
        _trailEffect->emitting = true;
    }
    const auto& pv = _gameConfig ? _gameConfig->playerVariables : Korvel::PlayerVariables{};
    _speed = speed;
    _direction = direction;
    _activated = true;
    if (_rigidbody) {
        _rigidbody->isKinematic = false;
        _rigidbody->Sleep();
        _rigidbody->useGravity = false;
        if (!pv.discGetsWeak) _rigidbody->mass = 1000;
        _rigidbody->SetVelocity(_direction * _speed);
    }
    if (_slicer) _slicer->SetEnabled(true);
    if (_autoRotate) _autoRotate->SetEnabled(true);
    // Every launch arms one more sweep and schedules one more end; the first scheduled end wins.
    // The sweeps start where the disc is launched: from a stale point (the world origin, for a new
    // disc) the first one would cut whatever stands between there and here, however far behind.
    _lastCheckPosition = transform().position();
    if (pv.raycastSlice)
        InvokeRepeating("CheckRaycastSlice", _raycastCheckDelay, _raycastCheckDelay,
                        [this] { CheckRaycastSlice(); });
    world().Destroy(&gameObject(), pv.discSurviveTime);
}

void Weapon::ActiveCollider(Collider* col) {
    for (Collider* c : {longTailCollider.get(), normalCollider.get()})
        if (c) c->gameObject().SetActive(c == col);
}

void Weapon::OnCollisionEnter(const Collision& other) {
    if (!_rigidbody || _rigidbody->useGravity || !_activated) return;
    const auto& pv = _gameConfig ? _gameConfig->playerVariables : Korvel::PlayerVariables{};
    if (pv.discGetsWeak) _rigidbody->useGravity = true;
    GameObject* go = other.gameObject;
    if (!go) return;
    if (go->CompareTag("Floor")) {
        // The reflection needs the first contact; a contact without points is not a bounce.
        if (other.contactCount() == 0) return;
        ++_bounceCount;
        _direction = Math::Reflect(_direction, other.GetContact(0).normal);
        transform().LookAt(transform().position() + _direction * 10.0f);
        Shoot(_direction, _speed);
        if (_signalBus) _signalBus->Fire(GameSignals::WeaponBounceSignal{this, transform().position()});
        if (_audioSource && wallImpactClip) {
            _audioSource->pitch = Random::Range(0.8f, 1.0f);
            _audioSource->clip = wallImpactClip;
            _audioSource->Play();
        }
        OnBounceObjects(other);
        ActiveCollider(normalCollider.get());
        Invoke("SetLongCollider", 1.0f, [this] { SetLongCollider(); });
        return;
    }
    OnSolidObject(other);
}

void Weapon::OnTriggerEnter(Collider& other) {
    GameObject& go = other.gameObject();
    Enemy* enemy = go.GetComponentInParent<Enemy>(true);
    Victim* victim = enemy ? nullptr : go.GetComponentInParent<Victim>(true);
    if (enemy || victim) {
        Vector3 at = go.transform().position();
        Vector3 d = Math::Normalized(at - transform().position());
        // Flat and left unnormalised: the upper piece is pushed along the ground by it.
        Vector3 sliceDirection(d.x, 0, d.z);
        if (victim) {
            // Only marked: the slicer's own contact cuts a hostage, and no enemy record is touched.
            MarkCut(victim->GetEnemySlice(), at, sliceDirection);
            return;
        }
        if (ShowLogs()) DebugLog("Weapon.OnTriggerEnter: Enemy: " + go.name());
        auto* part = other.GetComponent<KnifeSliceableAsync>();
        if (part && !part->Sliced() && !part->ForceSliced() && _knife) part->ForceSliceCharacter(*_knife, at);
        MarkCut(enemy->GetEnemySlice(), at, sliceDirection);
        if (EnemyStats* stats = enemy->GetEnemyStats()) {
            stats->CheckPerfect(&go);
            stats->UpdateBounceCount(this, _bounceCount);
        }
        return;
    }
    if (go.CompareTag("Obstacle")) {
        if (auto* shot = other.GetComponent<EnemyShootable>(); shot && _activated) shot->Deactivate();
        return;
    }
    OnTriggerObject(other);
}

void Weapon::MarkCut(EnemySlice* slice, const Vector3& at, const Vector3& direction) {
    if (!slice) return;
    slice->SetSlicePosition(at);
    slice->SetSliceDirection(direction);
}

void Weapon::RestartSweep() { _lastCheckPosition = transform().position(); }

void Weapon::CheckRaycastSlice() {
    ++_sweeps;
    Vector3 position = transform().position();
    _castDistance = Math::Distance(_lastCheckPosition, position);
    RaycastHit hit;
    _hitDetect = Physics::BoxCast(_lastCheckPosition, transform().localScale(), transform().forward(), hit,
                                  transform().rotation(), _castDistance, 1 << kSweepLayer,
                                  QueryTriggerInteraction::Collide);
    if (_hitDetect) {
        _hit = hit;
        _sliceableAsync = hit.collider ? hit.collider->GetComponent<KnifeSliceableAsync>() : nullptr;
        if (_sliceableAsync && !_sliceableAsync->Sliced() && !_sliceableAsync->ForceSliced() && _knife)
            _sliceableAsync->ForceSliceCharacter(*_knife, hit.point);
    }
    _lastCheckPosition = position;
}

// Level objects the disc meets. A gate it bounces off fans out copies about the reflected
// direction; a shield takes the hit at the first contact point.
void Weapon::OnBounceObjects(const Collision& other) {
    if (auto* gate = other.gameObject->GetComponent<DiscMultiplier>()) gate->Multiply(this, _direction);
    if (auto* shield = other.gameObject->GetComponent<ShieldCollider>())
        shield->HitShield(this, other.GetContact(0).point);
}

// Barrels and other actionable solids tagged "Misc" are set off by the touch.
void Weapon::OnSolidObject(const Collision& other) {
    if (!other.gameObject->CompareTag("Misc")) return;
    if (auto* actionable = other.gameObject->GetComponent<IActionableObject>()) actionable->DoAction();
}

// A gate crossed as a trigger multiplies once and goes; a portal moves the disc to its pair.
bool Weapon::OnTriggerObject(Collider& other) {
    GameObject& go = other.gameObject();
    if (go.CompareTag("Collectible")) {
        if (auto* gate = go.GetComponent<DiscMultiplier>()) {
            gate->Multiply(this, _direction);
            world().Destroy(&go);
        }
        return true;
    }
    if (go.CompareTag("Misc")) {
        if (auto* portal = go.GetComponent<Portal>()) {
            portal->Transport(this, _direction);
            return true;
        }
    }
    return false;
}

} // namespace Vantor
