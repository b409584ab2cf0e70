#pragma once
// An on/off switch: a click flips isOn and reports the new value; its `graphic` (a check mark) is
// drawn only while it is on.
#include "engine/core/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Toggle final : public Selectable {
    DR_COMPONENT(Toggle)
public:
    Toggle() = default;
    Toggle(const Toggle& o)
        : Selectable(o), graphic(o.graphic), onValueChanged(o.onValueChanged), _isOn(o._isOn) {}

    Ref<Graphic> graphic;
    SceneEvent<bool> onValueChanged; // a call without an argument gets the new state

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on, bool notify = true);

    void Awake() override { Sync(); }
    void OnPointerClick(const PointerEvent&) override {
        if (IsInteractable()) SetIsOn(!_isOn);
    }

private:
    void Sync();
    bool _isOn = false;
};

} // namespace Engine::UI
