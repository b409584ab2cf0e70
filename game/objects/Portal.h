#pragma once
// One of a pair of portals. A disc entering this one leaves the other at the same place, turn and
// velocity relative to it; the exit's collider sleeps for half a second so that the disc is not
// sent straight back. The pair closes (deactivates) with its encounter's completion.
#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemiesTrigger.h"

namespace Korvel {
struct GameConfig;
}

namespace Vantor {

class Weapon;

class Portal : public Engine::Component {
    DR_COMPONENT(Portal)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by the disc on entering this portal; the direction is not used (the disc keeps its
    // recorded flight direction).
    void Transport(Weapon* weapon, const Engine::Vector3& direction);
    // Moves `traveller` (and its rigid body) from this portal to otherPortal.
    void TransportObject(Engine::GameObject& traveller);
    void TurnOff();
    void TurnOffTemporary();
    void TurnOn();

    Engine::Ref<Portal> otherPortal;

private:
    Engine::Ref<Engine::Collider> _collider;
    Korvel::GameConfig* _gameConfig = nullptr;
    Engine::Ref<EnemiesTrigger> _trigger;
    Engine::SignalBus* _signalBus = nullptr;
    uint64_t _completeToken = 0;
    Engine::Ref<Engine::GameObject> _lastTraveller;
    uint64_t _lastTransportFrame = 0;
};

} // namespace Vantor
