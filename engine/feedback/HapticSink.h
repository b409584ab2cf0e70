#pragma once
// Where feedback sends its vibration requests. The engine has no vibrator of its own: the game
// installs its haptics service (which keeps the player's switch and the device back end) as the
// sink, and tests install a recorder. With no sink a request is dropped.
#include <cstdint>

namespace Engine {

enum class HapticRequest : uint8_t { LightImpact, MediumImpact, HeavyImpact, Success, Warning, Error };

class IHapticSink {
public:
    virtual ~IHapticSink() = default;
    virtual void Request(HapticRequest request) = 0;
};

namespace Haptics {
// The sink every feedback player uses unless it has its own; not owned.
void SetSink(IHapticSink* sink);
IHapticSink* Sink();
} // namespace Haptics

} // namespace Engine
