#pragma once
// Random wear: an AccessoryPicker on the model shows one of the accessories below it (hats,
// helmets, glasses) with the level's accessory chance; a worn accessory flies off when its
// wearer is cut.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
namespace Korvel {
struct GameConfig;
}

namespace Vantor {

class AccessoryBase : public Engine::Component {
    DR_COMPONENT(AccessoryBase)
public:
    void Awake() override;
    void Start() override;
    // Off the wearer, kicked along its own up direction, solid.
    void RandomForce(float force);

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Collider> _collider;
};

class AccessoryPicker : public Engine::Component {
    DR_COMPONENT(AccessoryPicker)
public:
    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void Start() override;

    AccessoryBase* ActiveAccessory() const { return _activeAccessory.get(); }
    // For worlds without a container (tools, tests).
    void SetGameConfig(Korvel::GameConfig* config) { _gameConfig = config; }

private:
    Korvel::GameConfig* _gameConfig = nullptr;
    std::vector<Engine::Ref<AccessoryBase>> _accessoryBases;
    Engine::Ref<AccessoryBase> _activeAccessory;
    bool _picked = false;
};

} // namespace Vantor
