/*
 * Carries keys from the level to the row on top, and from there to locked doors. A collected Key
 * chases the KeysHolder's root and on arrival adds a key to the row. When the rider crosses the
 * trigger of a door's encounter, LockedDoor takes the last key from the row and flies a copy of it
 * to the lock. Without a key the door shows how many hits its lock still needs, and DoorLock
 * passes the disc's hits on. Both ways end in Unlock, which also releases the hold that Start
 * placed on the encounter.
 */
#include "game/objects/Keys.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/player/Player.h"
#include "game/weapon/Weapon.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

// ---- Key ----

void Key::OnTriggerEnter(Collider& other) {
    if (_collected || other.IsDestroying()) return;
    // A disc in flight, or the rider's pick-up sensor riding through.
    if (other.GetComponentInParent<Weapon>(true) || other.GetComponent<PlayerSensor>()) Collect();
}

bool Key::Collect() {
    // Failing here or at the holder check leaves _collected unset, so the key can still be picked
    // up by a later touch.
    if (_collected || !gameObject().scene()) return false;
    KeysHolder* holder = gameObject().scene()->FindObjectOfType<KeysHolder>();
    if (!holder || !holder->keysRoot) return false;
    _collected = true;
    // With its colliders off, the key sets off no further contacts on its way.
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        c->SetEnabled(false);
    // It leaves whatever spun or carried it and heads for the row on top, which moves with the view.
    transform().SetParent(nullptr, true);
    // The holder may be gone by the time the key arrives, so the callback keeps a Ref and tests
    // it.
    Ref<KeysHolder> to(holder);
    MoveToMovingTarget(holder->keysRoot.get(), [this, to] {
        if (to) to->AddKey();
        world().Destroy(&gameObject());
    });
    return true;
}

void Key::MoveToTarget(std::function<void()> onReached) {
    if (onReached) onReached();
}

void Key::MoveToMovingTarget(Transform* target, std::function<void()> onReached) {
    _captureSequence.Kill();
    _captureSequence = Sequence::Create();
    // The key swells to 1.2 in 0.1 s, then shrinks to nothing by 0.3 s, independently of how long
    // the chase lasts.
    _captureSequence.Append(Tween::Scale(transform(), 1.2f, 0.1f))
        .Insert(0.1f, Tween::Scale(transform(), 0.0f, 0.2f))
        .SetTarget(this);
    StartRoutine(Chase(Ref<Transform>(target), std::move(onReached)));
}

Routine Key::Chase(Ref<Transform> target, std::function<void()> onReached) {
    // The target's position is read anew each frame because the row moves. The chase ends within 1
    // unit, or when the target is gone; onReached runs either way, so the key is still cleaned up.
    while (target && Math::SqrMagnitude(target->position() - transform().position()) > 1.0f) {
        transform().SetPosition(
            Math::MoveTowards(transform().position(), target->position(), moveSpeed * Time::deltaTime()));
        co_await NextFrame{};
    }
    if (onReached) onReached();
}

void Key::FlyTo(Transform* target, float duration, float endScale, std::function<void()> onReached) {
    // A capture sequence still running would also be changing the scale that Fly sets each frame.
    _captureSequence.Kill();
    StartRoutine(Fly(Ref<Transform>(target), duration, endScale, std::move(onReached)));
}

Routine Key::Fly(Ref<Transform> target, float duration, float endScale, std::function<void()> onReached) {
    const Vector3 start = transform().position();
    const float startScale = transform().localScale().x;
    for (float t = 0; target && t < duration; t += Time::deltaTime()) {
        float k = t / std::max(duration, 1e-4f);
        // Smoothstep easing, slow at both ends: k = 0.25 gives about 0.16 and k = 0.5 gives 0.5.
        float eased = k * k * (3 - 2 * k);
        transform().SetPosition(start + (target->position() - start) * eased);
        transform().SetLocalScale(Vector3(startScale + (endScale - startScale) * eased));
        transform().Rotate(Vector3(0, 720.0f * Time::deltaTime(), 0));
        co_await NextFrame{};
    }
    // The loop stops just short of the end, so the key is placed exactly on the target. A zero
    // duration skips the loop and lands here at once.
    if (target) transform().SetPosition(target->position());
    if (onReached) onReached();
}

// ---- KeysHolder ----

void KeysHolder::AddKey() {
    if (!keysRoot || !keyTopPrefab) return;
    GameObject* made = world().Instantiate(keyTopPrefab->gameObject(), keysRoot.get());
    Vector3 p = made->transform().localPosition();
    made->transform().SetLocalPosition({_lastLocalX, p.y, p.z});
    _keysOnTop.emplace_back(made->GetComponent<Key>());
    _lastLocalX += keysSeparation;
    Tween::LocalMoveX(*keysRoot, _lastLocalXParent, 0.5f);
    // Each new key widens the row by one separation, so the root shifts left by half of one to
    // keep it centred. With separation 1 and both offsets starting at 0, two keys sit at local 0
    // and 1 while the root goes to -0.5.
    _lastLocalXParent -= keysSeparation * 0.5f;
}

void KeysHolder::RemoveKey() {
    if (_keysOnTop.empty()) return;
    Ref<Key> last = _keysOnTop.back();
    _keysOnTop.pop_back();
    if (last) world().Destroy(&last->gameObject());
    _lastLocalX -= keysSeparation;
    _lastLocalXParent += keysSeparation * 0.5f;
    // _lastLocalXParent is where the row goes when the next key comes; the keys left are centred
    // half a separation to the right of that.
    if (keysRoot) Tween::LocalMoveX(*keysRoot, _lastLocalXParent + keysSeparation * 0.5f, 0.5f);
}

bool KeysHolder::HasKey() const { return !_keysOnTop.empty(); }

Key* KeysHolder::LastKey() const { return _keysOnTop.empty() ? nullptr : _keysOnTop.back().get(); }

// ---- LockedDoor ----

void LockedDoor::Inject(Injector& injector) { _signalBus = injector.TryResolve<SignalBus>(); }

void LockedDoor::Start() {
    if (!encounter) encounter = GetComponentInParent<EnemiesTrigger>(true);
    // At least one hit is needed, even if lockHits is 0 or negative.
    _hitsLeft = std::max<int32_t>(lockHits, 1);
    if (hitsText) hitsText->gameObject().SetActive(false);
    // The rider may not ride into a shut door: its encounter is not over while the lock holds.
    if (_locked && encounter) encounter->Hold(this);
}

void LockedDoor::OnEnable() {
    if (_signalBus) _signalBus->Subscribe(this, &LockedDoor::OnTriggerCrossed);
}

void LockedDoor::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe(this, &LockedDoor::OnTriggerCrossed);
}

void LockedDoor::OnTriggerCrossed(const GameSignals::SplineTriggerSignal& signal) {
    // Reacts only to its own encounter's trigger, and not while a key is already flying, so one
    // crossing cannot spend a second key.
    if (!_locked || _keyOnItsWay || !encounter || signal.Trigger != encounter->Trigger()) return;
    KeysHolder* holder =
        gameObject().scene() ? gameObject().scene()->FindObjectOfType<KeysHolder>() : nullptr;
    Key* top = holder ? holder->LastKey() : nullptr;
    if (!top || !lockMesh) {
        ShowHits();
        if (lockMesh) {
            _punch.Kill(true);
            _punch = Tween::PunchScale(*lockMesh, Vector3(0.35f), 0.6f, 6, 1).SetTarget(this);
        }
        return;
    }
    // The key on top leaves the row and flies, in view, from there to the lock.
    GameObject* flying =
        world().Instantiate(top->gameObject(), top->transform().position(), top->transform().rotation());
    // The copy has no parent, so the world scale of the key in the row becomes its local scale and
    // it starts at the same size.
    flying->transform().SetLocalScale(top->transform().lossyScale());
    // Has to follow the copying above, because this destroys the key that top points to.
    holder->RemoveKey();
    Key* key = flying->GetComponent<Key>();
    if (!key) {
        Unlock(nullptr);
        return;
    }
    _keyOnItsWay = true;
    Ref<Key> keyRef(key);
    Ref<LockedDoor> self(this);
    // The door or the key may be destroyed during the flight, so the callback holds Refs to both
    // instead of bare pointers.
    key->FlyTo(lockMesh.get(), keyFlightTime, 1.0f, [self, keyRef] {
        if (self) self->Unlock(keyRef.get());
    });
}

void LockedDoor::ShowHits() {
    if (!hitsText) return;
    hitsText->gameObject().SetActive(_locked);
    hitsText->SetText(std::to_string(_hitsLeft));
}

void LockedDoor::HitLock() {
    if (!_locked || !_canTakeHit) return;
    _canTakeHit = false;
    // Touches within hitCooldown seconds of a counted hit are ignored, so one contact reported
    // several times costs a single hit. With 3 hits left, the third counted one reaches 0 and
    // opens the door.
    Invoke("HitOn", hitCooldown, [this] { _canTakeHit = true; });
    _hitsLeft = std::max(_hitsLeft - 1, 0);
    if (_hitsLeft == 0) {
        Unlock(nullptr);
        return;
    }
    ShowHits();
    if (lockMesh) {
        // The running punch is ended first, so two never work on the lock's scale together.
        _punch.Kill(true);
        _punch = Tween::PunchScale(*lockMesh, Vector3(0.25f), 0.3f, 8, 1).SetTarget(this);
    }
}

void LockedDoor::Unlock(Key* key) {
    if (!_locked) return;
    _locked = false;
    _keyOnItsWay = false;
    _punch.Kill();
    if (key) world().Destroy(&key->gameObject());
    if (lockMesh) {
        lockMesh->gameObject().SetActive(false);
        if (brokenLockMesh) world().Instantiate(*brokenLockMesh, lockMesh->position(), lockMesh->rotation());
    }
    if (hitsText) hitsText->gameObject().SetActive(false);
    if (door) Tween::LocalRotate(*door, Vector3(0, 90, 0), 0.5f);
    // Pairs with the Hold in Start; without it the encounter would stay held after the door has
    // opened.
    if (encounter) encounter->Release(this);
}

void DoorLock::DoAction() {
    // The lock is part of the door's hierarchy, so the touch is passed to the nearest LockedDoor
    // above, which does the counting.
    if (auto* door = GetComponentInParent<LockedDoor>(true)) door->HitLock();
}

} // namespace Vantor
