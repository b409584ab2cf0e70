// The interface components scenes and prefabs may name, with their authored fields. Sprites and
// fonts are named by content path (UiAssets.cpp); a label without a font uses the default one.
#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/View.h"

namespace Engine::UI {

// The quoted names are what content files hold, so renaming one breaks the files that use it,
// while an enumerator can be renamed in code alone. A new enumerator needs an entry here before
// content can name it.
DR_ENUM_NAMES(Shape, {"Rectangle", Shape::Rectangle}, {"RoundedRectangle", Shape::RoundedRectangle},
              {"Circle", Shape::Circle}, {"Ring", Shape::Ring})
DR_ENUM_NAMES(FillMethod, {"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal},
              {"Vertical", FillMethod::Vertical}, {"Radial", FillMethod::Radial})
DR_ENUM_NAMES(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
              {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
              {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
              {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
              {"LowerRight", TextAnchor::LowerRight})
DR_ENUM_NAMES(Transition, {"None", Transition::None}, {"ColorTint", Transition::ColorTint},
              {"Scale", Transition::Scale}, {"ColorTintAndScale", Transition::ColorTintAndScale})
DR_ENUM_NAMES(SliderDirection, {"LeftToRight", SliderDirection::LeftToRight},
              {"RightToLeft", SliderDirection::RightToLeft}, {"BottomToTop", SliderDirection::BottomToTop},
              {"TopToBottom", SliderDirection::TopToBottom})
DR_ENUM_NAMES(Ease, {"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
              {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
              {"InOutCubic", Ease::InOutCubic}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack})
DR_ENUM_NAMES(RenderMode, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
              {"WorldSpace", RenderMode::WorldSpace})
DR_ENUM_NAMES(SlideFrom, {"Left", SlideFrom::Left}, {"Right", SlideFrom::Right}, {"Top", SlideFrom::Top},
              {"Bottom", SlideFrom::Bottom})

} // namespace Engine::UI

namespace Engine {

// Lets a View's "showAnimation" and "hideAnimation" be written as nested objects. The
// specialisation sits in Engine, beside the template it specialises, and must stay above the View
// registration: C++ requires it to be declared before anything instantiates the general version.
template <>
bool ReadValue<UI::ViewAnimation>(const Json& j, UI::ViewAnimation& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("an object (ViewAnimation), got " + ContentDetail::Describe(j));
    JsonReader r(j, ctx, "ViewAnimation");
    r.Field("duration", out.duration)
        .Field("ease", out.ease)
        .Field("fade", out.fade)
        .Field("scale", out.scale)
        .Field("slide", out.slide)
        .Field("hiddenScale", out.hiddenScale)
        .Field("slideFrom", out.slideFrom);
    return r.Finish();
}

} // namespace Engine

namespace Engine::UI {

namespace {
// Shared by Image and Text so that both use the same names for these fields. It is a template over
// the concrete component, so T must have members with these names or the registration does not
// compile.
template <typename T>
void GraphicFields(ComponentFields<T>& f) {
    f.Add("color", &T::color).Add("raycastTarget", &T::raycastTarget);
}
// The press and tint fields common to Button, Toggle and Slider. A field added here appears in all
// three, so its name must not clash with one that any of them adds for itself.
template <typename T>
void SelectableFields(ComponentFields<T>& f) {
    f.Add("interactable", &T::interactable)
        .Add("targetGraphic", &T::targetGraphic)
        .Add("transition", &T::transition)
        .Add("normalColor", &T::normalColor)
        .Add("pressedColor", &T::pressedColor)
        .Add("disabledColor", &T::disabledColor)
        .Add("pressedScale", &T::pressedScale)
        .Add("fadeDuration", &T::fadeDuration);
}
// Takes the bounds in either order, because std::clamp is undefined when the low bound is above
// the high one and authored ranges may be reversed. With bounds 10 and 0, a value of 15 becomes
// 10. NaN and both infinities become the lower bound, so Clamped(+infinity, 0, 10) is 0 and not
// 10.
float Clamped(float v, float a, float b) {
    float lo = std::min(a, b), hi = std::max(a, b);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}
} // namespace

REGISTER_COMPONENT(Canvas) {
    fields.Add("referenceResolution", &Canvas::referenceResolution)
        .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Add("sortingOrder", &Canvas::sortingOrder)
        .Add("renderMode", &Canvas::renderMode)
        .Add("faceCamera", &Canvas::faceCamera)
        .Add("pixelsPerUnit", &Canvas::pixelsPerUnit);
}

// Read straight into the rectangle before it is first laid out: the setters would lay it out at
// once, inside a parent whose own fields may not be read yet. Awake lays it out. The position is
// written back as the layout last saw it, moves of the Transform included.
REGISTER_COMPONENT(RectTransform) {
    // These go to the private members, and so does the setter of "anchoredPosition". Only its
    // getter goes through the accessor, which is why that one is a property and not a plain field.
    fields.Add("anchorMin", &RectTransform::_anchorMin)
        .Add("anchorMax", &RectTransform::_anchorMax)
        .Add("pivot", &RectTransform::_pivot)
        .Add("sizeDelta", &RectTransform::_sizeDelta)
        .AddProperty(
            "anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
            [](RectTransform& r, Vector2 v) { r._anchoredPosition = v; });
}

REGISTER_COMPONENT(Image) {
    GraphicFields(fields);
    fields.Add("sprite", &Image::sprite)
        .Add("shape", &Image::shape)
        .Add("cornerRadius", &Image::cornerRadius)
        .Add("ringThickness", &Image::ringThickness)
        .Add("fillMethod", &Image::fillMethod)
        .Add("fillAmount", &Image::fillAmount)
        .Add("fillOrigin", &Image::fillOrigin)
        .Add("fillClockwise", &Image::fillClockwise);
    // The callable form limits its argument to 0..1, whereas the authored "fillAmount" above is
    // bound straight to the member with no limit applied here.
    fields
        .MethodFn<float>("SetFillAmount", [](Image& i, float v) { i.fillAmount = std::clamp(v, 0.0f, 1.0f); })
        // Winds the fill on by `step` and round: a ring that empties restarts full.
        .MethodFn<float>("StepFillAmount", [](Image& i, float step) {
            // Subtracting the floor keeps the fractional part for steps in either direction. From
            // 0.75 a step of 0.5 gives 1.25 and then 0.25; from 0.25 a step of -0.5 gives -0.25,
            // whose floor is -1, and then 0.75.
            float v = i.fillAmount + step;
            v -= std::floor(v);
            // Anything at or just above zero counts as full, which also absorbs the rounding error
            // of many small steps. From 0.25 a step of -0.25 therefore gives 1, and a full ring
            // stepped by 0 stays full. The stored result is always above 0 and at most 1, so
            // stepping never leaves the ring empty.
            i.fillAmount = v <= 1e-4f ? 1.0f : v;
        });
}

REGISTER_COMPONENT(Text) {
    GraphicFields(fields);
    fields.Add("text", &Text::text)
        .Add("font", &Text::font)
        .Add("fontSize", &Text::fontSize)
        .Add("alignment", &Text::alignment)
        .Add("wrap", &Text::wrap)
        .Add("lineSpacing", &Text::lineSpacing)
        .Add("bestFit", &Text::bestFit)
        .Add("minSize", &Text::minSize)
        .Add("maxSize", &Text::maxSize);
    fields.Method("SetText", &Text::SetText);
}

REGISTER_COMPONENT(Button) {
    SelectableFields(fields);
    fields.Add("onClick", &Button::onClick)
        .Add("idleAnimation", &Button::idleAnimation)
        .Add("idleScale", &Button::idleScale)
        .Add("idlePeriod", &Button::idlePeriod);
    // ToggleIdleAnimation goes through SetIdleAnimation and does not flip the member itself, so a
    // toggle has the same effects as setting the state. The authored "idleAnimation" is written to
    // the member directly.
    fields.Method("Click", &Button::Click)
        .Method("SetIdleAnimation", &Button::SetIdleAnimation)
        .MethodFn("ToggleIdleAnimation", [](Button& b) { b.SetIdleAnimation(!b.idleAnimation); });
}

// Awake shows the state on the check mark.
REGISTER_COMPONENT(Toggle) {
    SelectableFields(fields);
    // "isOn" is read into the private member and so bypasses SetIsOn while the component is still
    // being filled in.
    fields.Add("graphic", &Toggle::graphic)
        .Add("isOn", &Toggle::_isOn)
        .Add("onValueChanged", &Toggle::onValueChanged);
    // Both calls use SetIsOn, so a change made at run time takes the same path whether it names a
    // state or inverts the present one.
    fields.MethodFn<bool>("SetIsOn", [](Toggle& t, bool on) { t.SetIsOn(on); })
        .MethodFn("Flip", [](Toggle& t) { t.SetIsOn(!t.isOn()); });
}

// The value is kept in range at read time (the range keys sort before it, and whole-number
// rounding waits for the first change); Awake draws it.
REGISTER_COMPONENT(Slider) {
    SelectableFields(fields);
    fields.Add("direction", &Slider::direction)
        .Add("minValue", &Slider::minValue)
        .Add("maxValue", &Slider::maxValue)
        .Add("wholeNumbers", &Slider::wholeNumbers)
        .Add("fillRect", &Slider::fillRect)
        .Add("handleRect", &Slider::handleRect)
        .Add("onValueChanged", &Slider::onValueChanged)
        .AddProperty(
            "value", [](const Slider& s) { return s._value; },
            [](Slider& s, float v) {
                // With a range of 0 to 10 an authored 15 is stored as 10. The result depends on
                // minValue and maxValue having been read already, so renaming either to something
                // that sorts after "value" would clamp against the old range. Writing _value
                // directly avoids running SetValue on a slider that is only partly read.
                v = Clamped(v, s.minValue, s.maxValue);
                s._value = v;
            });
    fields.MethodFn<float>("SetValue", [](Slider& s, float v) { s.SetValue(v); });
}

REGISTER_COMPONENT(CanvasGroup) {
    fields.Add("alpha", &CanvasGroup::alpha)
        .Add("interactable", &CanvasGroup::interactable)
        .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

REGISTER_COMPONENT(View) {
    // The two animation fields are read by the ReadValue specialisation above, so a new member of
    // ViewAnimation has to be added there before content can set it.
    fields.Add("startHidden", &View::startHidden)
        .Add("showAnimation", &View::showAnimation)
        .Add("hideAnimation", &View::hideAnimation)
        .Add("autoHideAfterShow", &View::autoHideAfterShow)
        .Add("autoHideAfterShowDelay", &View::autoHideAfterShowDelay)
        .Add("useUnscaledTime", &View::useUnscaledTime);
    // Wrapped in lambdas because a pointer to a member function does not carry its default
    // argument: Show takes an `instant` flag. The Instant variants pass true for it.
    fields.MethodFn("Show", [](View& v) { v.Show(); })
        .MethodFn("Hide", [](View& v) { v.Hide(); })
        .MethodFn("ShowInstant", [](View& v) { v.Show(true); })
        .MethodFn("HideInstant", [](View& v) { v.Hide(true); });
}

// The authored value is shown at once, without animating from zero; Awake draws it.
REGISTER_COMPONENT(Progressor) {
    // Setting _value, _from and _to to the same number leaves no distance to animate over. As with
    // the slider, the range must be read before "value": with 0 to 100 in place, an authored 250
    // is stored as 100.
    fields.Add("image", &Progressor::image)
        .Add("percentText", &Progressor::percentText)
        .Add("minValue", &Progressor::minValue)
        .Add("maxValue", &Progressor::maxValue)
        .Add("duration", &Progressor::duration)
        .Add("ease", &Progressor::ease)
        .Add("useUnscaledTime", &Progressor::useUnscaledTime)
        .AddProperty(
            "value", [](const Progressor& p) { return p._value; },
            [](Progressor& p, float v) { p._value = p._from = p._to = Clamped(v, p.minValue, p.maxValue); });
    // AddValue counts from the target and not from the value now on show, so calls made during an
    // animation add up. With a target of 50, AddValue(10) asks for 60 even if the display has only
    // reached 42.
    fields.MethodFn<float>("SetValue", [](Progressor& p, float v) { p.SetValue(v); })
        .MethodFn<float>("AddValue", [](Progressor& p, float v) { p.SetValue(p.targetValue() + v); });
}

REGISTER_COMPONENT(Shine) {
    fields.Add("color", &Shine::color)
        .Add("width", &Shine::width)
        .Add("slant", &Shine::slant)
        .Add("duration", &Shine::duration)
        .Add("interval", &Shine::interval)
        .Add("playOnEnable", &Shine::playOnEnable);
    // TogglePlaying asks isPlaying() at the moment of the call and keeps no flag of its own, so it
    // stays in step with Play and Stop calls made elsewhere.
    fields.Method("Play", &Shine::Play).Method("Stop", &Shine::Stop).MethodFn("TogglePlaying", [](Shine& s) {
        s.isPlaying() ? s.Stop() : s.Play();
    });
}

} // namespace Engine::UI
