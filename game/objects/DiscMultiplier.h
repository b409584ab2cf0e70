#pragma once
// A multiplier gate. A disc that bounces off it (a solid tagged "Floor") or crosses it (a trigger
// tagged "Collectible", used once) comes out with multiplier - 1 new discs fanned out about its
// direction at ±a, ±2a, ±3a degrees round the vertical (a = multiplyAngle). After each fan-out the
// gate rests for multiplyCooldown seconds.
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/math/Math.h"
#include "engine/ui/Text.h"
#include "game/player/Player.h"

namespace Korvel {
struct GameConfig;
}

namespace Vantor {

class Weapon;

class DiscMultiplier : public Engine::Component {
    DR_COMPONENT(DiscMultiplier)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;

    void Multiply(Weapon* originalWeapon, const Engine::Vector3& originalDirection);
    void EnableMultiply() { _canMultiply = true; }
    bool CanMultiply() const { return _canMultiply; }

    // The directions of the new discs, in launch order.
    static std::vector<Engine::Vector3> FanOut(const Engine::Vector3& direction, int multiplier, float angle);

    int multiplier = 3;
    Engine::Ref<Engine::UI::Text> multiplyText;
    Engine::Ref<Engine::GameObject> collisionEffect; // template

private:
    Engine::Ref<Player> _player;
    Korvel::GameConfig* _gameConfig = nullptr;
    bool _canMultiply = true;
    Engine::SignalBus* _signalBus = nullptr;
};

} // namespace Vantor
