#pragma once
// Helpers every animated number of the interface shares: the count-up routine and the short
// number format of large amounts ("1.5K", "2.5M", "1.0B"). A component without fields, so that the
// level container can hand the one on the level's canvas to whoever counts.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Korvel {

class UIUtils final : public Engine::Component {
    DR_COMPONENT(UIUtils)
public:
    // Counts from `from` to `to` over `duration` seconds of game time: one update a frame with the
    // integer part (towards zero) of the interpolated value, the first one at once with `from`, and
    // always a last one with exactly `to`, followed by `onComplete`. Start it on the component that
    // owns the display (StartRoutine), so that it stops with it; it never touches this object.
    static Engine::Routine IncrementScore(int32_t from, int32_t to, float duration,
                                          std::function<void(int32_t)> onUpdate,
                                          std::function<void()> onComplete);
    static std::string MakeKmb(int32_t num);
};

} // namespace Korvel
