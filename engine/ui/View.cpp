/*
 * Runs a view's show and hide as a small state machine. Show and Hide pick the state and starting
 * time, Tick moves the visibility in a straight line, and Finish settles the end state and raises
 * its event. Apply turns progress into the alpha, scale and offset of the view's rectangle. Ticks
 * come through the UI system, with which the view registers while enabled.
 */
#include "engine/ui/View.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {

View::View() { hideAnimation.ease = Ease::InQuad; }

// Listeners and running state are not copied: a copy starts Visible, whatever the original was
// doing.
View::View(const View& o)
    : Component(o), startHidden(o.startHidden), showAnimation(o.showAnimation),
      hideAnimation(o.hideAnimation), autoHideAfterShow(o.autoHideAfterShow),
      autoHideAfterShowDelay(o.autoHideAfterShowDelay), useUnscaledTime(o.useUnscaledTime) {}

void View::Awake() {
    if (startHidden) {
        _state = VisibilityState::Hidden;
        _visibility = 0;
    }
}

void View::OnEnable() {
    RequireRect(gameObject())._view = this;
    world().GetSubsystem<UISystem>().RegisterAnimated(this, this);
}

void View::OnDisable() {
    // Cleared only if it still points here, so another view's claim on the rectangle survives.
    if (auto* rt = FindRect(gameObject()); rt && rt->_view == this) rt->_view = nullptr;
    if (auto* ui = world().FindSubsystem<UISystem>()) ui->UnregisterAnimated(this);
}

void View::SetVisibility(float v) {
    if (v == _visibility) return;
    _visibility = v;
    onVisibilityChanged.Invoke(v);
}

void View::Apply(const ViewAnimation& anim, float shown) {
    RectTransform& rt = RequireRect(gameObject());
    rt.animAlpha = anim.fade ? shown : 1.0f;
    // With hiddenScale 0.6, a `shown` of 0.5 gives 0.6 + 0.4 * 0.5 = 0.8.
    float s = anim.scale ? anim.hiddenScale + (1.0f - anim.hiddenScale) * shown : 1.0f;
    rt.animScale = {s, s};
    Vector2 offset{0, 0};
    if (anim.slide) {
        Vector2 size =
            rt.canvas() ? rt.canvas()->size()
                        : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        switch (anim.slideFrom) {
        case SlideFrom::Left:
            offset = {-size.x, 0};
            break;
        case SlideFrom::Right:
            offset = {size.x, 0};
            break;
        case SlideFrom::Top:
            offset = {0, size.y};
            break;
        case SlideFrom::Bottom:
            offset = {0, -size.y};
            break;
        }
        offset *= 1.0f - shown;
    }
    rt.animOffset = offset;
}

void View::Finish(VisibilityState end) {
    _state = end;
    _elapsed = 0;
    if (end == VisibilityState::Visible) {
        SetVisibility(1);
        Apply(showAnimation, 1);
        // A negative value means no countdown; a delay of 0 hides on the next Tick.
        _autoHideLeft = autoHideAfterShow ? std::max(0.0f, autoHideAfterShowDelay) : -1.0f;
        onShown.Invoke();
    } else {
        SetVisibility(0);
        _autoHideLeft = -1;
        onHidden.Invoke();
    }
}

void View::Show(bool instant) {
    // Tested before the state, so an instant Show of a visible view raises onShown again and
    // restarts the countdown.
    if (instant || showAnimation.duration <= 0) {
        Finish(VisibilityState::Visible);
        return;
    }
    if (_state == VisibilityState::Visible || _state == VisibilityState::Showing) return;
    // From a half-hidden view, carry on from where it is.
    _elapsed = _visibility * showAnimation.duration;
    _state = VisibilityState::Showing;
    _startFrame = Time::frameCount();
    Apply(showAnimation, Evaluate(showAnimation.ease, _visibility));
}

void View::Hide(bool instant) {
    _autoHideLeft = -1;
    if (instant || hideAnimation.duration <= 0) {
        Finish(VisibilityState::Hidden);
        return;
    }
    if (_state == VisibilityState::Hidden || _state == VisibilityState::Hiding) return;
    // The mirror of Show: at visibility 0.4 and duration 0.3, hiding starts 0.18 seconds in.
    _elapsed = (1.0f - _visibility) * hideAnimation.duration;
    _state = VisibilityState::Hiding;
    _startFrame = Time::frameCount();
}

void View::Tick(float deltaTime, float unscaledDeltaTime) {
    float dt = useUnscaledTime ? unscaledDeltaTime : deltaTime;
    if (_state == VisibilityState::Showing || _state == VisibilityState::Hiding) {
        // The starting frame's time is not counted, as it passed before the call.
        if (Time::frameCount() == _startFrame) return;
        bool showing = _state == VisibilityState::Showing;
        const ViewAnimation& anim = showing ? showAnimation : hideAnimation;
        _elapsed += dt;
        float p = anim.duration > 0 ? std::min(1.0f, _elapsed / anim.duration) : 1.0f;
        if (p >= 1.0f) {
            Finish(showing ? VisibilityState::Visible : VisibilityState::Hidden);
            return;
        }
        SetVisibility(showing ? p : 1.0f - p);
        Apply(anim, showing ? Evaluate(anim.ease, p) : 1.0f - Evaluate(anim.ease, p));
    } else if (_state == VisibilityState::Visible && _autoHideLeft >= 0) {
        _autoHideLeft -= dt;
        if (_autoHideLeft <= 0) {
            _autoHideLeft = -1;
            // Asked again, so switching the option off during the countdown cancels the hide.
            if (autoHideAfterShow) Hide();
        }
    }
}

} // namespace Engine::UI
