/*
 * Moves a shown value towards a target and mirrors it in an image's fill and a percentage label.
 * SetValue sets the target, Tick advances the eased step, and both pass new values through Shown.
 */
#include "engine/ui/Progressor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {

// A copy starts at rest on the value shown at that moment; a running animation and the event's
// listeners are not carried over.
Progressor::Progressor(const Progressor& o)
    : Component(o), image(o.image), percentText(o.percentText), minValue(o.minValue), maxValue(o.maxValue),
      duration(o.duration), ease(o.ease), useUnscaledTime(o.useUnscaledTime), _value(o._value),
      _from(o._value), _to(o._value) {}

float Progressor::progress() const {
    if (maxValue == minValue) return 0;
    // A reversed range works too: 8 between 10 and 0 gives 0.2.
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Progressor::OnEnable() { world().GetSubsystem<UISystem>().RegisterAnimated(this, this); }
void Progressor::OnDisable() {
    if (auto* ui = world().FindSubsystem<UISystem>()) ui->UnregisterAnimated(this);
}

void Progressor::Display() {
    float p = progress();
    if (Image* img = image.get()) img->fillAmount = p;
    if (Text* t = percentText.get())
        t->text = std::to_string(static_cast<int>(std::lround(p * 100.0f))) + "%";
}

void Progressor::Shown(float v) {
    bool changed = v != _value;
    _value = v;
    Display();
    if (changed) onValueChanged.Invoke(v);
}

void Progressor::SetValue(float v, bool instant) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through clamp unchanged and stick in the shown value.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    _to = v;
    if (instant || duration <= 0) {
        _animating = false;
        Shown(v);
        return;
    }
    // Starting from the shown value lets a new target arrive mid-animation without a jump.
    _from = _value;
    _elapsed = 0;
    _animating = true;
}

void Progressor::Tick(float deltaTime, float unscaledDeltaTime) {
    if (!_animating) return;
    _elapsed += useUnscaledTime ? unscaledDeltaTime : deltaTime;
    float p = std::min(1.0f, _elapsed / duration);
    if (p >= 1.0f) {
        // Cleared before Shown, so a listener that calls SetValue can start a new animation.
        _animating = false;
        Shown(_to);
        return;
    }
    Shown(_from + (_to - _from) * Evaluate(ease, p));
}

} // namespace Engine::UI
