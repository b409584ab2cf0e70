#pragma once
// A screen or panel that is shown and hidden, animated or at once. Its visibility runs from 0
// (hidden) to 1 (shown) and is reported through onVisibilityChanged on every change; the show and
// hide animations are any mix of fade, scale and slide, applied to the drawn subtree only (never
// to the Transform). A hidden view's subtree is neither drawn nor hit, and while hiding it takes
// no pointer; its objects stay active. With autoHideAfterShow it hides itself
// autoHideAfterShowDelay seconds after it finished showing.
//
// Timing: a Show or Hide starts at the call, and the animation advances from the next frame on,
// by real time unless useUnscaledTime is off.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Ease.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

enum class SlideFrom : uint8_t { Left, Right, Top, Bottom };
enum class VisibilityState : uint8_t { Visible, Hidden, Showing, Hiding };

struct ViewAnimation {
    float duration = 0.3f;
    Ease ease = Ease::OutQuad;
    bool fade = true;
    bool scale = false;
    bool slide = false;
    float hiddenScale = 0.6f;                // scale at the hidden end
    SlideFrom slideFrom = SlideFrom::Bottom; // the side the view is at when hidden
};

class View final : public Component, public Animated {
    DR_COMPONENT(View)
public:
    View();
    View(const View& o);

    bool startHidden = false;
    ViewAnimation showAnimation;
    ViewAnimation hideAnimation;
    bool autoHideAfterShow = false;
    float autoHideAfterShowDelay = 3;
    bool useUnscaledTime = true;

    Event<float> onVisibilityChanged;
    Event<> onShown;
    Event<> onHidden;

    void Show(bool instant = false);
    void Hide(bool instant = false);
    float visibility() const { return _visibility; }
    VisibilityState state() const { return _state; }
    bool isVisible() const {
        return _state == VisibilityState::Visible || _state == VisibilityState::Showing;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Tick(float deltaTime, float unscaledDeltaTime) override;

private:
    void SetVisibility(float v);
    void Apply(const ViewAnimation& anim, float shown);
    void Finish(VisibilityState end);

    VisibilityState _state = VisibilityState::Visible;
    float _visibility = 1;
    float _elapsed = 0;
    uint64_t _startFrame = 0;
    float _autoHideLeft = -1;
};

} // namespace Engine::UI
