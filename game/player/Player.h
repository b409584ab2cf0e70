#pragma once
// The player's body apart from its ride: the record others use to find the head and the disc
// thrower, the throwing hand's clips, the body's ragdoll switch, the encounter listener, the coin
// pick-up sensor and the hand's back-and-forth motion.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/flow/Signals.h"
#include "game/player/PlayerHand.h"
#include "game/weapon/WeaponShooter.h"

namespace Vantor {

// The scene's single player: where enemy shots aim, and its disc thrower.
class Player : public Engine::Component {
    DR_COMPONENT(Player)
public:
    Engine::Ref<Engine::Transform> playerHead;
    Engine::Ref<WeaponShooter> weaponShooter;

    void Inject(Engine::Injector& injector) override;
    Engine::Transform* PlayerHead() const { return playerHead.get(); }
    WeaponShooter* GetWeaponShooter() const { return weaponShooter.get(); }

private:
    Engine::SignalBus* _signalBus = nullptr;
};

// Switches the player's model to a free ragdoll: the limbs fall while the carrying body above
// stops taking part in physics. Bound to authored events; no play code calls it.
class PlayerRagdoll : public Engine::Component {
    DR_COMPONENT(PlayerRagdoll)
public:
    Engine::Ref<Engine::Component> animator;
    std::vector<Engine::Ref<Engine::Collider>> colliders;
    std::vector<Engine::Ref<Engine::Rigidbody>> rigidbodies;

    void Start() override;
    void SetDead();
    // Refills the animation driver and the limb lists from this object and below.
    void GetReferences();

private:
    std::vector<Engine::Ref<Engine::Collider>> _parentColliders;
    std::vector<Engine::Ref<Engine::Rigidbody>> _parentRbs;
};

// Keeps the identifier of the encounter the rider last reached.
class PlayerTriggerListener : public Engine::Component {
    DR_COMPONENT(PlayerTriggerListener)
public:
    void Inject(Engine::Injector& injector) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTrigger(const Korvel::GameSignals::SplineTriggerSignal& s) { _currentTrigger = s.Trigger; }
    void OnTriggerComplete(const Korvel::GameSignals::EnemiesTriggerCompleteSignal&) {}
    int32_t CurrentTrigger() const { return _currentTrigger; }

private:
    Engine::SignalBus* _signalBus = nullptr;
    int32_t _currentTrigger = 0;
};

// Picks up the coins the ride passes through: a collider tagged "Collectible" that carries a
// CurrencyTag is taken (its object destroyed) and announced with CurrencyAddPopupSignal, one coin
// at its place. The currency counter credits each announced coin when its icon lands, so the
// sensor itself does not add to the balance: doing both would pay every coin twice. Needs a
// trigger collider on a kinematic body, which follows the ride and meets the coins' static
// triggers.
class PlayerSensor : public Engine::Component {
    DR_COMPONENT(PlayerSensor)
public:
    void Inject(Engine::Injector& injector) override;
    void OnTriggerEnter(Engine::Collider& other) override;
    int32_t Collected() const { return _collected; }

private:
    Engine::SignalBus* _signalBus = nullptr;
    int32_t _collected = 0;
};

// Moves between two points, back and forth forever, half a second each way.
class HandMovement : public Engine::Component {
    DR_COMPONENT(HandMovement)
public:
    Engine::Ref<Engine::Transform> lPos;
    Engine::Ref<Engine::Transform> rPos;

    void Start() override;
};

} // namespace Vantor
