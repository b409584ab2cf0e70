// The calls the disc makes on level objects, where they need the disc itself.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/Portal.h"
#include "game/player/Player.h"
#include "game/weapon/Weapon.h"
#include "game/weapon/WeaponShooter.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void DiscMultiplier::Multiply(Weapon* originalWeapon, const Vector3& originalDirection) {
    if (!_canMultiply || !originalWeapon) return;
    _canMultiply = false;
    Korvel::PlayerVariables defaults;
    const Korvel::PlayerVariables& pv = _gameConfig ? _gameConfig->playerVariables : defaults;
    GameObject* prefab = nullptr;
    if (_player && _player->GetWeaponShooter()) prefab = _player->GetWeaponShooter()->WeaponPrefab();
    // The copies start where the arriving disc is now, the gate's contact point.
    if (prefab) {
        Vector3 at = originalWeapon->transform().position();
        for (const Vector3& direction : FanOut(originalDirection, multiplier, pv.multiplyAngle)) {
            GameObject* copy = world().Instantiate(*prefab, at, Math::Identity, nullptr);
            if (auto* weapon = copy->GetComponent<Weapon>()) {
                weapon->Init(0.05f);
                weapon->Shoot(direction, pv.discSpeed);
            }
        }
    }
    Vector3 here = transform().position();
    if (_signalBus) _signalBus->Fire(GameSignals::MultiplySignal{here});
    if (collisionEffect) world().Instantiate(*collisionEffect, here, Math::Identity);
    Invoke("EnableMultiply", pv.multiplyCooldown, [this] { EnableMultiply(); });
}

void Portal::Transport(Weapon* weapon, const Vector3&) {
    if (!weapon) return;
    // Each of the disc's hit shapes reports entering the portal in the same step; the disc goes
    // through once.
    uint64_t frame = Time::frameCount();
    if (_lastTraveller.get() == &weapon->gameObject() && _lastTransportFrame == frame) return;
    _lastTraveller = &weapon->gameObject();
    _lastTransportFrame = frame;
    TransportObject(weapon->gameObject());
    weapon->RestartSweep();
    // The trail would draw a streak from the entry to the exit.
    if (auto* trail = weapon->GetComponentInChildren<TrailRenderer>(true)) trail->Clear();
}

} // namespace Vantor
