#pragma once
// Teaches the tap in the first levels: while an encounter is awake and the player has not yet
// thrown at it, the gesture hint taps on its nearest living enemy, following it as it moves; the
// first throw at the encounter puts the hint away until the next one wakes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "game/enemies/EnemiesTrigger.h"

namespace Korvel::PathCreator {

class TapHint : public Engine::Component {
    DR_COMPONENT(TapHint)
public:
    void Inject(Engine::Injector& injector) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Where the hint points: above the enemy's feet, at the middle of its body.
    float aimHeight = 1.1f;

    bool Showing() const { return _showing; }

private:
    void Hide();
    void OnThrow();
    void OnLevelOver() { _over = true; }

    Engine::SignalBus* _signalBus = nullptr;
    std::vector<Engine::Ref<Vantor::EnemiesTrigger>> _encounters;
    std::vector<Vantor::EnemiesTrigger*> _thrownAt;
    bool _showing = false;
    bool _over = false;
    bool _subscribed = false;
};

} // namespace Korvel::PathCreator
