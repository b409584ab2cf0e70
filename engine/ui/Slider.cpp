/*
 * Keeps one value and mirrors it in the anchors of the fill and the handle. A press or drag
 * becomes a 0..1 position along the track and passes through SetNormalizedValue into SetValue,
 * which limits it, moves the visuals and tells the listeners. The visuals are derived back from
 * the stored value, so with whole numbers the handle sits at the rounded step, not under the
 * pointer.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Engine::UI {

Slider::Slider(const Slider& o)
    : Selectable(o), direction(o.direction), minValue(o.minValue), maxValue(o.maxValue),
      wholeNumbers(o.wholeNumbers), fillRect(o.fillRect), handleRect(o.handleRect),
      onValueChanged(o.onValueChanged), _value(o._value) {}

void Slider::SetValue(float v, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    // Sent last, so a listener that reads value() already gets the new one.
    if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for a reversed range: 7.5 between 10 and 0 gives -2.5 / -10 = 0.25.
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t, bool notify) {
    SetValue(minValue + (maxValue - minValue) * t, notify);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    // At t = 0.25 the fill spans 0..0.25 of the axis, or 0.75..1 when reversed.
    if (RectTransform* f = fillRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        if (reverse)
            mn[axis] = 1 - t;
        else
            mx[axis] = t;
        f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        mn[axis] = mx[axis] = reverse ? 1 - t : t;
        h->SetAnchors(mn, mx);
    }
}

void Slider::FollowPointer(const PointerEvent& e) {
    if (!IsInteractable()) return;
    // The fill's anchors are fractions of its parent, so the pointer is measured in that same
    // parent; otherwise the slider's own rectangle serves.
    RectTransform* area = &rectTransform();
    if (RectTransform* f = fillRect.get())
        if (Transform* p = f->transform().parent())
            if (RectTransform* prt = FindRect(p->gameObject())) area = prt;
    Vector2 local;
    if (!area->ScreenToLocal(e.position, local)) return;
    Rect r = area->rect();
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    float span = axis == 0 ? r.width : r.height;
    if (span <= 0) return;
    // Local coordinates start at the pivot: on a centred track 200 wide, r.x is -100 and local.x =
    // 50 gives 0.75.
    float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / span;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

} // namespace Engine::UI
