/*
 * Turns the state of a selectable into a look. Enabling enters it in its RectTransform and
 * registers it for ticks; Tick then picks a wanted tint and scale, eases towards them, and writes
 * the results to the target graphic and to feedbackScale. Disabling puts both back to neutral,
 * since no later Tick would.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {

// Press state and the current tint and scale are not copied, so a clone of a pressed object starts
// unpressed.
Selectable::Selectable(const Selectable& o)
    : Component(o), interactable(o.interactable), targetGraphic(o.targetGraphic), transition(o.transition),
      normalColor(o.normalColor), pressedColor(o.pressedColor), disabledColor(o.disabledColor),
      pressedScale(o.pressedScale), fadeDuration(o.fadeDuration) {}

bool Selectable::IsInteractable() const { return interactable && _groupsAllow && isActiveAndEnabled(); }

Graphic* Selectable::Target() const {
    if (targetGraphic) return targetGraphic.get();
    RectTransform* rt = FindRect(gameObject());
    return rt ? rt->_graphic : nullptr;
}

void Selectable::OnEnable() {
    RequireRect(gameObject())._selectable = this;
    world().GetSubsystem<UISystem>().RegisterAnimated(this, this);
    _visualsSnapped = false;
}

void Selectable::OnDisable() {
    // Another selectable may have taken the slot since; only its present holder may clear it.
    if (auto* rt = FindRect(gameObject()); rt && rt->_selectable == this) {
        rt->_selectable = nullptr;
        rt->feedbackScale = {1, 1};
    }
    if (auto* ui = world().FindSubsystem<UISystem>()) ui->UnregisterAnimated(this);
    _pressed = false;
    if (Graphic* g = Target()) g->tint = Color::White();
}

void Selectable::Tick(float, float unscaledDeltaTime) {
    bool on = IsInteractable();
    Color wantTint = !on ? disabledColor : _pressed ? pressedColor : normalColor;
    float wantScale = on && _pressed ? pressedScale : 1.0f;
    bool tint = transition == Transition::ColorTint || transition == Transition::ColorTintAndScale;
    bool scale = transition == Transition::Scale || transition == Transition::ColorTintAndScale;
    if (!tint) wantTint = Color::White();
    if (!scale) wantScale = 1;
    // Ease towards the wanted look over fadeDuration (at once on the first frame).
    float k = !_visualsSnapped || fadeDuration <= 0 ? 1.0f : std::min(1.0f, unscaledDeltaTime / fadeDuration);
    _visualsSnapped = true;
    // k is a share of the remaining distance: a 0.016 s frame with a 0.08 s fade covers a fifth of
    // what is left.
    _tint = Color::Lerp(_tint, wantTint, k);
    _scale += (wantScale - _scale) * k;
    if (Graphic* g = Target()) g->tint = _tint;
    // Multiplied in after the easing and kept out of _scale, so the extra scale is neither
    // smoothed nor accumulated.
    float s = _scale * ExtraScale();
    rectTransform().feedbackScale = {s, s};
}

} // namespace Engine::UI
