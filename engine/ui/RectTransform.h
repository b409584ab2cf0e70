#pragma once
// The rectangle of an interface object inside its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), size delta and anchored position, in canvas units.
//
// It drives the x and y of its Transform's local position: anchoredPosition is the pivot's offset
// from the anchor reference point. Whoever moves the Transform directly (a tween, game code setting
// a world position) is read back as a new anchoredPosition at the next layout, so generic Transform
// tweens work on interface objects, and world positions of interface objects are screen pixels.
#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"

namespace Engine::UI {

class Canvas;
class CanvasGroup;
class Graphic;
class Selectable;
class Shine;
class View;

class RectTransform final : public Component {
    DR_COMPONENT(RectTransform)
public:
    RectTransform() = default;
    RectTransform(const RectTransform& o);

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    Vector2 anchoredPosition() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    // Anchors, pivot, position and size in one go (the usual way to place an element in code).
    void Set(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
             Vector2 sizeDelta);
    // Fills the parent (anchors 0..1, no margins).
    void Stretch();

    // Size in canvas units and the rectangle in local space (its origin is the pivot).
    Vector2 size() const;
    Rect rect() const;
    // Corners in world space (screen pixels): bottom-left, bottom-right, top-right, top-left.
    void GetWorldCorners(Vector3 out[4]) const;
    // Through the pose drawn last (with show/hide and press effects); false before the first layout.
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;
    Vector2 LocalToScreen(Vector2 local) const { return _draw.Apply(local); }
    Canvas* canvas() const { return _canvas; }

    // Visual-only offsets of the drawn subtree, owned by views and selectables; Transform never
    // sees them, so they do not fight tweens on the same object.
    Vector2 animScale{1, 1};
    Vector2 animOffset{0, 0};
    float animAlpha = 1;
    Vector2 feedbackScale{1, 1};

    void Awake() override;

    // Layout: positions this rectangle in a parent of the given size and pivot.
    void LayoutIn(Vector2 parentSize, Vector2 parentPivot);

private:
    friend class UISystem;
    friend class Canvas;
    friend class Graphic;
    friend class CanvasGroup;
    friend class Selectable;
    friend class Shine;
    friend class View;

    void Absorb() const;
    void ApplyNow();
    bool ParentRect(Vector2& size, Vector2& pivot) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
    mutable Vector2 _anchoredPosition{0, 0};
    mutable Vector2 _written{0, 0}; // local x/y this component last wrote
    mutable bool _hasWritten = false;

    bool _canvasRoot = false;
    Vector2 _rootSize{0, 0};
    Affine2 _draw;
    bool _drawValid = false;
    Canvas* _canvas = nullptr;
    // Siblings that draw or react, registered while they are enabled.
    Graphic* _graphic = nullptr;
    CanvasGroup* _group = nullptr;
    Selectable* _selectable = nullptr;
    View* _view = nullptr;
    Shine* _shine = nullptr;
};

// The RectTransform of an object, added when missing.
RectTransform& RequireRect(GameObject& go);
// Fast lookup used by the layout pass (no dynamic_cast).
RectTransform* FindRect(const GameObject& go);

} // namespace Engine::UI
