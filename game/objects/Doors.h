#pragma once
// Doors that slide open when their encounter is won, walls that stand only from a given level on,
// and the fence marker.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/Signals.h"

namespace Engine {
class SignalBus;
}
namespace Korvel {
class StorageManager;
struct GameConfig;
} // namespace Korvel

namespace Vantor {

class DoorOpener : public Engine::Component {
    DR_COMPONENT(DoorOpener)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnTriggerComplete(const Korvel::GameSignals::EnemiesTriggerCompleteSignal& signal);
    // The identifier the door answers to: its encounter's (drawn at level start), else `trigger`.
    int TriggerId() const;

    int trigger = 0;
    // The encounter whose completion opens the door; when left out, the nearest one above.
    Engine::Ref<EnemiesTrigger> encounter;
    Engine::Ref<Engine::Transform> leftDoor;
    Engine::Ref<Engine::Transform> rightDoor;

private:
    Engine::SignalBus* _signalBus = nullptr;
    Korvel::GameConfig* _gameConfig = nullptr;
};

class Wall : public Engine::Component {
    DR_COMPONENT(Wall)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;

    int showAfter = 5;

private:
    Korvel::StorageManager* _storageManager = nullptr;
};

// Marks a fence in a level; nothing acts on it.
class Fence : public Engine::Component {
    DR_COMPONENT(Fence)
};

} // namespace Vantor
