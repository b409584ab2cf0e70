/*
 * Places an element inside its parent's rectangle from anchors, pivot, size delta and anchored
 * position, and writes the result to the Transform's local position. The last written position is
 * remembered, so Absorb can detect when other code moved the Transform and fold that move into the
 * anchored position. Setters absorb, change their fields and then lay out again through ApplyNow.
 */
#include "engine/ui/RectTransform.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace Engine::UI {

RectTransform::RectTransform(const RectTransform& o)
    : Component(o), animScale(o.animScale), animOffset(o.animOffset), animAlpha(o.animAlpha),
      feedbackScale(o.feedbackScale), _anchorMin(o._anchorMin), _anchorMax(o._anchorMax), _pivot(o._pivot),
      _sizeDelta(o._sizeDelta), _anchoredPosition(o.anchoredPosition()) {
    // Registrations and the drawn pose belong to the original; the clone's siblings re-register.
}

RectTransform* FindRect(const GameObject& go) {
    for (auto& c : go.components())
        if (std::strcmp(c->TypeName(), "RectTransform") == 0 && !c->IsDestroying())
            return static_cast<RectTransform*>(c.get());
    return nullptr;
}

RectTransform& RequireRect(GameObject& go) {
    if (auto* rt = FindRect(go)) return *rt;
    return *go.AddComponent<RectTransform>();
}

void RectTransform::Awake() { ApplyNow(); }

// If layout wrote (90, 40) and the Transform is now at (95, 40), the anchored position grows by
// (5, 0). Updating _written keeps the same move from being counted twice.
void RectTransform::Absorb() const {
    if (!_hasWritten || _canvasRoot) return;
    Vector3 lp = gameObject().transform().localPosition();
    Vector2 now{lp.x, lp.y};
    if (now != _written) {
        _anchoredPosition += now - _written;
        _written = now;
    }
}

Vector2 RectTransform::anchoredPosition() const {
    Absorb();
    return _anchoredPosition;
}

bool RectTransform::ParentRect(Vector2& size, Vector2& pivot) const {
    Transform* p = gameObject().transform().parent();
    RectTransform* prt = p ? FindRect(p->gameObject()) : nullptr;
    if (!prt) {
        size = {0, 0};
        pivot = {0, 0};
        return false;
    }
    size = prt->size();
    pivot = prt->_pivot;
    return true;
}

// Resolved up the parent chain on each call. A parent 200 wide with anchors 0 to 1 and a size
// delta of -20 gives 180; without a parent rect only the size delta remains.
Vector2 RectTransform::size() const {
    if (_canvasRoot) return _rootSize;
    Vector2 ps, pp;
    ParentRect(ps, pp);
    return ps * (_anchorMax - _anchorMin) + _sizeDelta;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

void RectTransform::LayoutIn(Vector2 parentSize, Vector2 parentPivot) {
    if (_canvasRoot) return;
    Absorb();
    Vector2 anchorPoint = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    // Measured from the parent's pivot, the origin of its local space. In a 200 x 100 parent with
    // a centred pivot, anchors at (1, 1) give (100, 50).
    Vector2 ref = -parentPivot * parentSize + parentSize * anchorPoint;
    Vector2 want = ref + _anchoredPosition;
    Transform& t = gameObject().transform();
    Vector3 lp = t.localPosition();
    // Writes only on a real change and keeps z, which layout does not own.
    if (lp.x != want.x || lp.y != want.y) t.SetLocalPosition({want.x, want.y, lp.z});
    _written = want;
    _hasWritten = true;
}

void RectTransform::ApplyNow() {
    Vector2 ps, pp;
    ParentRect(ps, pp);
    LayoutIn(ps, pp);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    Absorb();
    _anchorMin = v;
    ApplyNow();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    Absorb();
    _anchorMax = v;
    ApplyNow();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Absorb();
    _anchorMin = min;
    _anchorMax = max;
    ApplyNow();
}
void RectTransform::SetPivot(Vector2 v) {
    Absorb();
    _pivot = v;
    ApplyNow();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    Absorb();
    _sizeDelta = v;
    ApplyNow();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Must come before the assignment: otherwise LayoutIn would add a pending outside move on top
    // of v.
    Absorb();
    _anchoredPosition = v;
    ApplyNow();
}
void RectTransform::Set(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                        Vector2 sizeDelta) {
    Absorb();
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _pivot = pivot;
    _anchoredPosition = anchoredPosition;
    _sizeDelta = sizeDelta;
    ApplyNow();
}
void RectTransform::Stretch() { Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

// Corners run counter-clockwise from the bottom left.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    const Transform& t = gameObject().transform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x + r.width, r.y, 0});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = t.TransformPoint({r.x, r.y + r.height, 0});
}

// Inverts the drawn pose, so it fails without a valid one or when the element is scaled to
// nothing; local is then left unchanged.
bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    if (!_drawValid) return false;
    Affine2 inv;
    if (!_draw.Invert(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

} // namespace Engine::UI
