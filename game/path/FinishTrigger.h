#pragma once
// The finish volume: a collider tagged "Finish" entering it completes the level.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"

namespace Korvel::PathCreator {

class FinishTrigger : public Engine::Component {
    DR_COMPONENT(FinishTrigger)
public:
    void Inject(Engine::Injector& injector) override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::SignalBus* _signalBus = nullptr;
};

} // namespace Korvel::PathCreator
