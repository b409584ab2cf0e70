#pragma once
// A value between minValue and maxValue set by pressing or dragging along it. It stretches
// `fillRect` from the start to the value and keeps `handleRect` anchored at the value; both are
// children of one area (usually the slider itself) whose rectangle is the track.
#include "engine/core/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
    DR_COMPONENT(Slider)
public:
    Slider() = default;
    Slider(const Slider& o);

    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SceneEvent<float> onValueChanged; // a call without an argument gets the new value

    float value() const { return _value; }
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void SetNormalizedValue(float t, bool notify = true);

    void Awake() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEvent& e) override { FollowPointer(e); }
    void OnDrag(const PointerEvent& e) override { FollowPointer(e); }

private:
    void FollowPointer(const PointerEvent& e);
    void UpdateVisuals();
    float _value = 0;
};

} // namespace Engine::UI
