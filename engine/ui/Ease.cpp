/*
 * Maps progress t, held to 0..1, through the chosen curve, which runs from 0 to 1.
 */
#include "engine/ui/Ease.h"

#include <algorithm>

namespace Engine::UI {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float s = 1.70158f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InBack:
        // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.351 - 1.702), about -0.088. OutBack
        // mirrors it above 1, so callers must accept values outside 0..1.
        return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    }
    return t;
}

} // namespace Engine::UI
