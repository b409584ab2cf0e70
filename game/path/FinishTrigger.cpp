/*
 * Turns a trigger entry into a LevelCompleteSignal on the injected bus.
 */
#include "game/path/FinishTrigger.h"

#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "game/flow/Signals.h"

namespace Korvel::PathCreator {

void FinishTrigger::Inject(Engine::Injector& injector) { _signalBus = injector.Resolve<Engine::SignalBus>(); }

void FinishTrigger::OnTriggerEnter(Engine::Collider& other) {
    // The tag is read from the entering collider's own object, not its parents.
    if (!other.gameObject().CompareTag("Finish") || !_signalBus) return;
    _signalBus->Fire(LevelCompleteSignal{});
}

} // namespace Korvel::PathCreator
