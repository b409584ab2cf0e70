/*
 * Slides a door pair apart when the matching encounter reports completion, and removes walls from
 * levels that come too early for them.
 */
#include "game/objects/Doors.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/Tween.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/GameConfig.h"
#include "game/persistence/StorageManager.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void DoorOpener::Inject(Injector& injector) {
    _signalBus = injector.TryResolve<SignalBus>();
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
}

void DoorOpener::Start() {
    if (!encounter) encounter = GetComponentInParent<EnemiesTrigger>(true);
}

void DoorOpener::OnEnable() {
    if (_signalBus) _signalBus->Subscribe(this, &DoorOpener::OnTriggerComplete);
}

void DoorOpener::OnDisable() {
    if (_signalBus) _signalBus->Unsubscribe(this, &DoorOpener::OnTriggerComplete);
}

// Worked out on each signal instead of being stored, so an identifier the encounter draws later
// than this door's Start still matches.
int DoorOpener::TriggerId() const { return encounter ? encounter->Trigger() : trigger; }

void DoorOpener::OnTriggerComplete(const GameSignals::EnemiesTriggerCompleteSignal& signal) {
    if (signal.Trigger != TriggerId()) return;
    if (leftDoor) Tween::LocalMoveX(*leftDoor, -1.0f, 0.5f);
    if (rightDoor) Tween::LocalMoveX(*rightDoor, 1.0f, 0.5f);
}

void Wall::Inject(Injector& injector) { _storageManager = injector.TryResolve<Korvel::StorageManager>(); }

void Wall::Start() {
    // With showAfter 5 the wall is hidden on level 4 and stands from level 5 on. Without a storage
    // manager it stays.
    if (_storageManager && _storageManager->CurrentLevel() < showAfter) gameObject().SetActive(false);
}

} // namespace Vantor
