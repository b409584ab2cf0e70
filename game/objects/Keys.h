#pragma once
// Keys and the doors they open. A key hangs along the ride; a disc that hits it, or the rider
// passing through it, sends it to the rider's keys on top of the view. A locked door stands across
// the rail at a later stop and holds its encounter, so the rider waits before it: a key the rider
// brings flies to the lock and breaks it; without one the lock is broken by disc hits, counted on
// a label over it.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/flow/Signals.h"
#include "game/objects/IActionableObject.h"

namespace Vantor {

class EnemiesTrigger;

class Key : public Engine::Component {
    DR_COMPONENT(Key)
public:
    void OnTriggerEnter(Engine::Collider& other) override;

    void MoveToTarget(std::function<void()> onReached);
    // Pops the key (up to 1.2, then down to nothing) while it flies to `target`; `onReached` runs
    // once it is within one unit.
    void MoveToMovingTarget(Engine::Transform* target, std::function<void()> onReached);
    // A flight that stays in view: over `duration` seconds to `target`, growing to `endScale`.
    void FlyTo(Engine::Transform* target, float duration, float endScale, std::function<void()> onReached);

    // Taken by a disc or the rider: it flies to the scene's KeysHolder, which shows it on top.
    // Once only; a key without a holder in its scene stays where it hangs.
    bool Collect();
    bool Collected() const { return _collected; }

    float moveSpeed = 5.0f;

private:
    Engine::Routine Chase(Engine::Ref<Engine::Transform> target, std::function<void()> onReached);
    Engine::Routine Fly(Engine::Ref<Engine::Transform> target, float duration, float endScale,
                        std::function<void()> onReached);
    Engine::Sequence _captureSequence;
    bool _collected = false;
};

class KeysHolder : public Engine::Component {
    DR_COMPONENT(KeysHolder)
public:
    void AddKey();
    void RemoveKey();
    bool HasKey() const;
    int KeyCount() const { return static_cast<int>(_keysOnTop.size()); }
    // The key that RemoveKey takes next (the last one added), or null.
    Key* LastKey() const;

    Engine::Ref<Engine::Transform> keysRoot;
    Engine::Ref<Key> keyTopPrefab;
    float keysSeparation = 0.3f;

private:
    float _lastLocalX = 0;
    float _lastLocalXParent = 0;
    std::vector<Engine::Ref<Key>> _keysOnTop;
};

class ILock {
public:
    virtual ~ILock() = default;
    virtual void Unlock(Key* key) = 0;
    virtual bool Locked() const = 0;
};

class LockedDoor : public Engine::Component, public ILock {
    DR_COMPONENT(LockedDoor)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Unlock(Key* key) override;
    bool Locked() const override { return _locked; }

    // The rider has stopped at the door's encounter: a key it holds goes to the lock.
    void OnTriggerCrossed(const Korvel::GameSignals::SplineTriggerSignal& signal);
    // A disc on the lock: one of `lockHits`, at most one per `hitCooldown`.
    void HitLock();
    int HitsLeft() const { return _hitsLeft; }
    // Locked with no key on its way: only disc hits open it now.
    bool WaitsForHits() const { return _locked && !_keyOnItsWay; }

    Engine::Ref<Engine::Transform> door;
    Engine::Ref<Engine::Transform> lockMesh;
    Engine::Ref<Engine::GameObject> brokenLockMesh; // template
    // The encounter the door holds back; when left out, the nearest one above.
    Engine::Ref<EnemiesTrigger> encounter;
    int32_t lockHits = 3;
    float hitCooldown = 0.3f;
    float keyFlightTime = 0.6f;
    // Shows the hits left once the rider waits at the door without a key (optional).
    Engine::Ref<Engine::UI::Text> hitsText;

private:
    void ShowHits();

    Engine::SignalBus* _signalBus = nullptr;
    bool _locked = true;
    bool _keyOnItsWay = false;
    int32_t _hitsLeft = 3;
    bool _canTakeHit = true;
    Engine::Tween _punch;
};

// The lock of a LockedDoor as a disc meets it (on the lock's solid collider, tagged "Misc").
class DoorLock : public Engine::Component, public IActionableObject {
    DR_COMPONENT(DoorLock)
public:
    void DoAction() override;
};

} // namespace Vantor
