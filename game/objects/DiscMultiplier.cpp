/*
 * Connects the gate to its services, labels it with its multiplier and computes the directions in
 * which Multiply launches the copies.
 */
#include "game/objects/DiscMultiplier.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/ui/Text.h"
#include "game/flow/GameConfig.h"
#include "game/flow/Signals.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void DiscMultiplier::Inject(Injector& injector) {
    _player = injector.TryResolve<Player>();
    _gameConfig = injector.TryResolve<Korvel::GameConfig>();
    _signalBus = injector.TryResolve<SignalBus>();
}

void DiscMultiplier::Start() {
    if (multiplyText) multiplyText->SetText(fmt::format("X{}", multiplier));
}

std::vector<Vector3> DiscMultiplier::FanOut(const Vector3& direction, int multiplier, float angle) {
    std::vector<Vector3> out;
    // a, -a, 2a, -2a, 3a, -3a: the copies alternate sides, widening.
    for (int i = 0; i < multiplier - 1; ++i) {
        // Integer division pairs the copies: i = 0 and 1 both give step 1, i = 2 gives step 2.
        // Multiplier 4 with angle 10 yields 10, -10 and 20 degrees.
        float degrees = angle * static_cast<float>(i / 2 + 1) * (i % 2 == 0 ? 1.0f : -1.0f);
        out.push_back(Math::AngleAxis(degrees, Math::Up) * direction);
    }
    return out;
}

} // namespace Vantor
