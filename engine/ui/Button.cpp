/*
 * Adds clicking and an idle pulse to Selectable: Tick advances the idle clock and ExtraScale turns
 * it into a scale.
 */
#include "engine/ui/Button.h"

#include <cmath>

namespace Engine::UI {

// The idle clock is left out, so a copy starts its pulse afresh.
Button::Button(const Button& o)
    : Selectable(o), onClick(o.onClick), idleAnimation(o.idleAnimation), idleScale(o.idleScale),
      idlePeriod(o.idlePeriod) {}

void Button::SetIdleAnimation(bool on) {
    if (on != idleAnimation) _idleTime = 0;
    idleAnimation = on;
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Tick(float deltaTime, float unscaledDeltaTime) {
    if (idleAnimation)
        _idleTime += unscaledDeltaTime;
    else
        _idleTime = 0;
    Selectable::Tick(deltaTime, unscaledDeltaTime);
}

// With scale 1.06 and period 1.2, it gives 1 at 0 s, 1.06 at 0.6 s and 1 again at 1.2 s.
float Button::ExtraScale() const {
    if (!idleAnimation || idlePeriod <= 0) return 1;
    float phase = 0.5f - 0.5f * std::cos(2.0f * Math::PI * _idleTime / idlePeriod);
    return 1.0f + (idleScale - 1.0f) * phase;
}

} // namespace Engine::UI
