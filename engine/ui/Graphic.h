#pragma once
// Base of everything an interface object draws (Image, Text). One graphic per object; it draws in
// its RectTransform's rectangle, multiplied by the alpha of the canvas groups and views above it.
// A graphic with raycastTarget is what the pointer ray cast hits.
#include "engine/core/Component.h"
#include "engine/ui/DrawBuilder.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplies `color`; owned by a selectable's pressed/disabled transition, not authored.
    Color tint = Color::White();

    RectTransform& rectTransform() const { return RequireRect(gameObject()); }

    void OnEnable() override;
    void OnDisable() override;

    // Emits the geometry for `rect` (local units) in `finalColor` (colour, tint and inherited alpha).
    virtual void Populate(DrawBuilder& out, const Rect& rect, const Color& finalColor) = 0;
    // A digest of everything besides the rectangle, matrix and colour that Populate's output
    // depends on; the interface keeps the last output of a graphic while it stays the same.
    // False: the graphic is drawn afresh every frame.
    virtual bool OutputKey(uint64_t& key) const { return false; }
    virtual bool HitTest(Vector2 local, const Rect& rect) const { return rect.Contains(local); }
};

// Ticked by the UI system once a frame after Update (the tween phase), with game and real time.
class Animated {
public:
    virtual ~Animated() = default;
    virtual void Tick(float deltaTime, float unscaledDeltaTime) = 0;
};

} // namespace Engine::UI
