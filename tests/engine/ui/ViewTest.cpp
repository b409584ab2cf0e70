// A view's visibility over time: animated and instant show and hide, reversal, automatic hide.
#include <gtest/gtest.h>

#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Frames of 1/16 s and animations of 1/4 s: four frames, exact in binary.
constexpr float kStep = 0.0625f;

// Builds a canvas with one full-size image under a View and records what the view reports. The
// callbacks capture this, so a Fixture has to stay where it was constructed.
struct Fixture {
    explicit Fixture(bool startHidden = false) : tw(kStep) {
        Screen::SetSize(1080, 1920);
        Canvas& canvas = CreateCanvas(tw.world());
        RectTransform& rt = CreateElement(canvas.rectTransform(), "Screen");
        rt.Stretch();
        rt.gameObject().AddComponent<Image>();
        // Authored fields are in place before the view wakes, as when a scene loads.
        rt.gameObject().SetActive(false);
        view = rt.gameObject().AddComponent<View>();
        view->startHidden = startHidden;
        view->showAnimation.duration = 0.25f;
        view->hideAnimation.duration = 0.25f;
        // Every report is appended, those from start-up included, which is why tests clear the
        // list before the part they measure.
        view->onVisibilityChanged += [this](float v) { seen.push_back(v); };
        view->onShown += [this] { ++shown; };
        view->onHidden += [this] { ++hidden; };
        rt.gameObject().SetActive(true);
    }
    // (540, 960) is the centre of the 1080 x 1920 screen. The stretched image covers it, so the
    // answer depends on whether the view lets the pointer through.
    bool Over() { return tw.world().GetSubsystem<UISystem>().IsPointerOverUIObject({540, 960}); }
    ::Test::TestWorld tw;
    View* view;
    std::vector<float> seen;
    int shown = 0, hidden = 0;
};

struct Case {
    const char* name;
    bool startHidden;
    bool show;
    bool instant;
    std::vector<float> sequence;
    VisibilityState end;
};

// One frame moves visibility by 0.0625 / 0.25 = 0.25, so an animated change gives four values and
// an instant one gives a single value. These fractions are exact floats, so whole sequences can be
// compared with ==.
const Case kCases[] = {
    {"animated show", true, true, false, {0.25f, 0.5f, 0.75f, 1}, VisibilityState::Visible},
    {"animated hide", false, false, false, {0.75f, 0.5f, 0.25f, 0}, VisibilityState::Hidden},
    {"instant show", true, true, true, {1}, VisibilityState::Visible},
    {"instant hide", false, false, true, {0}, VisibilityState::Hidden},
    {"show of a shown view does nothing", false, true, false, {}, VisibilityState::Visible},
    {"hide of a hidden view does nothing", true, false, false, {}, VisibilityState::Hidden},
};

class ViewSequence : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ViewSequence, ReportsVisibilityFrameByFrame) {
    const Case& c = GetParam();
    Fixture f(c.startHidden);
    f.tw.Step(); // a fresh view wakes in the state it was authored with
    f.seen.clear();
    if (c.show)
        f.view->Show(c.instant);
    else
        f.view->Hide(c.instant);
    // Eight frames are twice what an animation takes, so a report that came after the end would
    // show up as an extra entry.
    f.tw.Step(8);
    EXPECT_EQ(f.seen, c.sequence);
    EXPECT_EQ(f.view->state(), c.end);
    EXPECT_EQ(f.Over(), c.end == VisibilityState::Visible) << "only a shown view takes the pointer";
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewSequence, ::testing::ValuesIn(kCases), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so "animated show" becomes
    // animated_show.
    std::string s = info.param.name;
    for (auto& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

TEST(View, HideWhileShowingTurnsBackFromWhereItIsAndTakesNoPointerWhileHiding) {
    Fixture f;
    f.view->Hide(true);
    f.tw.Step();
    f.seen.clear();
    f.view->Show();
    f.tw.Step(2);
    EXPECT_TRUE(f.Over());
    // No frame is stepped between this call and the next check: the pointer is refused as soon as
    // hiding begins, while visibility is still 0.5.
    f.view->Hide();
    EXPECT_FALSE(f.Over());
    // Hiding from 0.5 takes two frames, 0.25 and then 0. The other two show that nothing follows.
    f.tw.Step(4);
    EXPECT_EQ(f.seen, (std::vector<float>{0.25f, 0.5f, 0.25f, 0}));
    // One from the instant hide at the top and one from the reversed show. onShown stays at 0
    // because visibility never got to 1.
    EXPECT_EQ(f.hidden, 2);
    EXPECT_EQ(f.shown, 0);
}

TEST(View, HidesItselfAfterShowingWhenAutoHideIsOnAndNotWhenSwitchedOffMeanwhile) {
    Fixture f;
    f.view->autoHideAfterShow = true;
    f.view->autoHideAfterShowDelay = 0.125f; // two frames
    f.view->Hide(true);
    f.tw.Step();
    f.seen.clear();
    f.view->Show();
    // Four frames finish the show animation. The delay counts from there, so the view is still
    // Visible now and Hiding two frames later.
    f.tw.Step(4);
    EXPECT_EQ(f.view->state(), VisibilityState::Visible);
    f.tw.Step(2);
    EXPECT_EQ(f.view->state(), VisibilityState::Hiding) << "the delay has run out";
    f.tw.Step(4);
    EXPECT_EQ(f.seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}));

    f.view->Show(true);
    // The flag is cleared after Show has been called, so the view must respect its value during
    // the wait, not just at the moment of showing. Six frames are well past the two-frame delay.
    f.view->autoHideAfterShow = false; // what a message screen does while it holds its text
    f.tw.Step(6);
    EXPECT_EQ(f.view->state(), VisibilityState::Visible);
}

TEST(View, AnimationsOnlyTouchTheDrawnPoseNotTheTransform) {
    Fixture f;
    f.view->showAnimation.scale = true;
    f.view->showAnimation.slide = true;
    f.view->Hide(true);
    f.tw.Step();
    Vector3 before = f.view->transform().position();
    f.view->Show();
    // Two of four frames puts the animation halfway, where the drawn offset and scale must differ
    // from rest while position and localScale do not.
    f.tw.Step(2);
    EXPECT_EQ(f.view->transform().position(), before);
    EXPECT_EQ(f.view->transform().localScale(), Vector3(1));
    RectTransform& rt = RequireRect(f.view->gameObject());
    EXPECT_LT(rt.animOffset.y, 0) << "slides in from below";
    EXPECT_LT(rt.animScale.x, 1);
    f.tw.Step(2);
    // The finished animation must land exactly on the neutral pose; a small leftover would keep
    // the view drawn out of place.
    EXPECT_EQ(rt.animOffset, Vector2(0, 0));
    EXPECT_EQ(rt.animScale, Vector2(1, 1));
}
