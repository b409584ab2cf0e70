/*
 * Ties a canvas to the rect on its object and keeps that rect fitted to the screen. Awake marks
 * the rect as a root, OnEnable and OnDisable add it to and take it from the UI system, and
 * UpdateRoot recomputes size, position and scale from the current screen.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/WorldCanvas.h"

namespace Engine::UI {

// A 540x1920 screen against 1080x1920 gives logs of -1 and 0; match 0.5 blends them to -0.5, a
// scale of about 0.71. Empty sizes answer 1, which also keeps size() from dividing by zero.
float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    float m = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    return ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                    referenceResolution, matchWidthOrHeight);
}

Vector2 Canvas::size() const {
    return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

RectTransform& Canvas::rectTransform() const { return RequireRect(gameObject()); }

void Canvas::Awake() {
    RectTransform& rt = rectTransform();
    if (isWorldSpace()) {
        rt._rootSize = rt._sizeDelta; // before the flag, which makes size() answer the root size
        if (!GetComponent<CanvasRenderer>()) gameObject().AddComponent<CanvasRenderer>();
    }
    rt._canvasRoot = true;
    rt._canvas = this;
    UpdateRoot();
}

void Canvas::OnEnable() { world().GetSubsystem<UISystem>().Register(this); }
void Canvas::OnDisable() {
    // Looked up with a null test, as the UI system may be absent by now.
    if (auto* ui = world().FindSubsystem<UISystem>()) ui->Unregister(this);
}

void Canvas::UpdateRoot() {
    RectTransform& rt = rectTransform();
    rt._canvasRoot = true;
    rt._canvas = this;
    if (isWorldSpace()) {
        // The authored rectangle and pivot stand; the Transform is the scene's to place.
        rt._rootSize = rt._sizeDelta;
        return;
    }
    float s = scaleFactor();
    rt._rootSize = size();
    // A centred pivot goes with the position at mid-screen set below.
    rt._pivot = {0.5f, 0.5f};
    Transform& t = transform();
    Vector3 pos{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
    Vector3 scale{s, s, 1};
    // Written only on a difference, so a steady screen leaves the Transform untouched.
    if (t.localPosition() != pos) t.SetLocalPosition(pos);
    if (t.localScale() != scale) t.SetLocalScale(scale);
}

} // namespace Engine::UI
