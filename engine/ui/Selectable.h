#pragma once
// Base of everything the pointer can operate (Button, Toggle, Slider). The event system sends it
// pointer down, drag, up and click; it is interactable when its own flag and every canvas group
// above it allow, and shows that with a tint and a press scale on its target graphic. A
// non-interactable selectable still catches the pointer: the click stops there and does nothing.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

struct PointerEvent {
    Vector2 position{0, 0};      // screen pixels
    Vector2 pressPosition{0, 0}; // where the pointer went down
};

enum class Transition : uint8_t { None, ColorTint, Scale, ColorTintAndScale };

class Selectable : public Component, public Animated {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // null: the graphic on this object
    Transition transition = Transition::ColorTintAndScale;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.94f;
    float fadeDuration = 0.08f; // seconds of real time

    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}

    void OnEnable() override;
    void OnDisable() override;
    void Tick(float deltaTime, float unscaledDeltaTime) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& o);
    // Extra visual scale on top of the press feedback (a button's idle loop).
    virtual float ExtraScale() const { return 1; }
    RectTransform& rectTransform() const { return RequireRect(gameObject()); }

private:
    friend class UISystem;
    Graphic* Target() const;
    bool _pressed = false;
    bool _groupsAllow = true; // set by every layout from the canvas groups above
    Color _tint = Color::White();
    float _scale = 1;
    bool _visualsSnapped = false;
};

} // namespace Engine::UI
