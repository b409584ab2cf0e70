/*
 * Keeps worn accessories passive until they are knocked loose, and settles once per character
 * which of them is shown. The picker takes its candidates from the container in Inject, or from
 * its children in Awake when that gave none; Start then rolls the chance and switches the objects
 * on or off.
 */
#include "game/enemies/Accessory.h"

#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/GameConfig.h"

namespace Vantor {

using namespace Engine;

void AccessoryBase::Awake() {
    _rigidbody = GetComponent<Rigidbody>();
    _collider = GetComponent<Collider>();
}

void AccessoryBase::Start() {
    if (Rigidbody* rb = _rigidbody.get()) rb->isKinematic = true;
    if (Collider* c = _collider.get()) c->isTrigger = true;
}

void AccessoryBase::RandomForce(float force) {
    // Detached before the kick, so the wearer's movement no longer carries it.
    transform().SetParent(nullptr, true);
    if (Rigidbody* rb = _rigidbody.get()) {
        // A kinematic body ignores forces, so this has to be cleared before the impulse.
        rb->isKinematic = false;
        rb->Sleep();
        rb->AddForce(transform().up() * force, ForceMode::Impulse);
    }
    if (Collider* c = _collider.get()) c->isTrigger = false;
}

void AccessoryPicker::Inject(Injector& injector) {
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
    _accessoryBases.clear();
    for (auto* a : injector.ResolveAll<AccessoryBase>())
        _accessoryBases.emplace_back(a);
}

void AccessoryPicker::Awake() {
    if (!_accessoryBases.empty()) return;
    // An accessory on the picker's own object is left out, since hiding it would switch the picker
    // off too.
    for (auto* a : GetComponentsInChildren<AccessoryBase>(true))
        if (&a->gameObject() != &gameObject()) _accessoryBases.emplace_back(a);
}

void AccessoryPicker::Start() {
    // A cut piece is a copy of a dressed character: it keeps what was picked.
    if (_picked || !_gameConfig) return;
    // Set before the roll, so a failed roll is final as well.
    _picked = true;
    // With a chance of 0.3, a roll of 0.45 stops here and leaves the accessories as authored,
    // while 0.2 goes on to pick.
    if (Random::value() > _gameConfig->playerVariables.accessoryPick) return;
    if (_accessoryBases.empty()) return;
    // The result is used as an index, so the upper bound has to be exclusive: three accessories
    // give 0, 1 or 2.
    int pick = Random::Range(0, static_cast<int>(_accessoryBases.size()));
    for (int i = 0; i < static_cast<int>(_accessoryBases.size()); ++i) {
        AccessoryBase* a = _accessoryBases[i].get();
        if (!a) continue;
        a->gameObject().SetActive(i == pick);
    }
    _activeAccessory = _accessoryBases[pick];
}

} // namespace Vantor
