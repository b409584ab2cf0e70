#pragma once
// A clickable element: onClick fires when the pointer goes down and up on it while it is
// interactable. Pressing shows the tint and scale feedback of Selectable; an optional idle loop
// pulses its scale while it waits (a call to action), and a Shine on the same object sweeps light.
#include "engine/core/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Button final : public Selectable {
    DR_COMPONENT(Button)
public:
    Button() = default;
    Button(const Button& o);

    SceneEvent<> onClick; // authored calls run first, then listeners added in code
    bool idleAnimation = false;
    float idleScale = 1.06f; // peak of the pulse
    float idlePeriod = 1.2f; // seconds of real time for one grow-and-shrink

    void SetIdleAnimation(bool on);
    // What a tap does: fires onClick when interactable.
    void Click();

    void OnPointerClick(const PointerEvent&) override { Click(); }
    void Tick(float deltaTime, float unscaledDeltaTime) override;

protected:
    float ExtraScale() const override;

private:
    float _idleTime = 0;
};

} // namespace Engine::UI
