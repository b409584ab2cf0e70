#pragma once
// The few easing curves the interface's own animations use (views, progress bars); the general
// tween library has the full set, and the interface does not depend on it.
#include <cstdint>

namespace Engine::UI {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack
};

float Evaluate(Ease ease, float t);

} // namespace Engine::UI
