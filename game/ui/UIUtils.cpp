/*
 * Offers two independent static helpers: a routine that counts between two integers over time and
 * a formatter that shortens large amounts. Neither uses the component's state.
 */
#include "game/ui/UIUtils.h"

#include <cstdio>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"

namespace Korvel {

REGISTER_COMPONENT(UIUtils) {}

Engine::Routine UIUtils::IncrementScore(int32_t from, int32_t to, float duration,
                                        std::function<void(int32_t)> onUpdate,
                                        std::function<void()> onComplete) {
    const float start = static_cast<float>(from);
    const float end = static_cast<float>(to);
    float timer = 0;
    // A duration of zero or less skips the loop, which also keeps the division below from meeting
    // zero.
    while (timer < duration) {
        float t = timer / duration;
        if (onUpdate) onUpdate(static_cast<int32_t>(start + (end - start) * t));
        co_await Engine::NextFrame{};
        timer += Engine::Time::deltaTime();
    }
    // Passes the integer itself, since a float cannot hold every large int32 exactly.
    if (onUpdate) onUpdate(to);
    if (onComplete) onComplete();
}

std::string UIUtils::MakeKmb(int32_t num) {
    char buf[32];
    // The quotients are 32-bit floats on purpose: 1550 shows as 1.5K because 1550 / 1000 lies just
    // below 1.55 in float, and every display of the game agrees on that.
    if (num < 1000) return std::to_string(num);
    if (num < 1000000) {
        std::snprintf(buf, sizeof buf, "%.1fK", static_cast<double>(static_cast<float>(num) / 1000.0f));
        return buf;
    }
    // Compared as float, so 999999999 rounds up to 1e9 and shows as 1.0B, not 1000.0M.
    if (static_cast<float>(num) < 1e9f) {
        std::snprintf(buf, sizeof buf, "%.1fM", static_cast<double>(static_cast<float>(num) / 1000000.0f));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.1fB", static_cast<double>(static_cast<float>(num) / 1e9f));
    return buf;
}

} // namespace Korvel
