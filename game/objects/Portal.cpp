/*
 * Carries a traveller from one portal to its partner and tells the signal bus. OnEnable finds the
 * collider and the encounter above, and Start relies on that encounter to find a partner when none
 * was authored.
 */
#include "game/objects/Portal.h"

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void Portal::Inject(Injector& injector) {
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
    _signalBus = injector.TryResolve<SignalBus>();
}

void Portal::Start() {
    if (otherPortal || !_trigger) return;
    for (Portal* p : _trigger->GetComponentsInChildren<Portal>(true))
        if (p != this) {
            otherPortal = p;
            break;
        }
}

void Portal::OnEnable() {
    if (!_collider) _collider = GetComponent<Collider>();
    if (!_trigger) _trigger = GetComponentInParent<EnemiesTrigger>(true);
    // The token guards against subscribing twice; OnDisable zeroes it so that the next enable
    // subscribes again.
    if (_trigger && !_completeToken) _completeToken = _trigger->onComplete.Add([this] { TurnOff(); });
}

void Portal::OnDisable() {
    if (_trigger && _completeToken) _trigger->onComplete.Remove(_completeToken);
    _completeToken = 0;
}

void Portal::TurnOff() { gameObject().SetActive(false); }

void Portal::TurnOffTemporary() {
    if (_collider) _collider->SetEnabled(false);
    Invoke("TurnOn", 0.5f, [this] { TurnOn(); });
}

void Portal::TurnOn() {
    if (_collider) _collider->SetEnabled(true);
}

void Portal::TransportObject(GameObject& traveller) {
    Portal* exit = otherPortal.get();
    if (!exit) return;
    // The exit sleeps before the traveller is placed in it, not after.
    exit->TurnOffTemporary();
    Transform& from = transform();
    Transform& to = exit->transform();
    Transform& t = traveller.transform();
    Vector3 local = from.InverseTransformPoint(t.position());
    // The rotation that takes this portal's facing to the exit's. From yaw 0 to yaw 90 it is a
    // quarter turn, so a velocity of (0, 0, 10) leaves as (10, 0, 0).
    Quaternion turn = to.rotation() * glm::inverse(from.rotation());
    t.SetPositionAndRotation(to.TransformPoint(local), turn * t.rotation());
    if (auto* body = traveller.GetComponent<Rigidbody>()) {
        Vector3 v = body->velocity();
        body->SetVelocity(turn * v);
    }
    if (_signalBus) _signalBus->Fire(GameSignals::PortalSignal{this, exit});
}

} // namespace Vantor
