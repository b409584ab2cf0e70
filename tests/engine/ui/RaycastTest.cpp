// The pointer ray cast: topmost hit, canvas groups that block or let through, non-interactable
// buttons, hidden views, and clicks delivered through Engine::Input.
#include <functional>
#include <gtest/gtest.h>

#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A back button and a front button overlapping it in the middle of the screen, the front one
// inside a panel that may carry a canvas group or a view.
struct Screenful {
    // Panel is created after Back, and the cases expect what it holds to be on top. Panel has no
    // graphic, so it is never a hit itself. At 1080 x 1920 Back covers x 240 to 840 and y 660 to
    // 1260, and Front covers x 390 to 690 and y 885 to 1035.
    explicit Screenful(::Test::TestWorld& tw) {
        Canvas& canvas = CreateCanvas(tw.world());
        RectTransform& root = canvas.rectTransform();
        backRt = &CreateElement(root, "Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
        backRt->gameObject().AddComponent<Image>();
        back = backRt->gameObject().AddComponent<Button>();
        panel = &CreateElement(root, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        frontRt =
            &CreateElement(*panel, "Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150});
        frontImage = frontRt->gameObject().AddComponent<Image>();
        front = frontRt->gameObject().AddComponent<Button>();
        RectTransform& labelRt = CreateElement(*frontRt, "Label");
        // The label fills the front button, so a tap there meets the text first and has to find
        // its way up to the button.
        labelRt.Stretch();
        label = labelRt.gameObject().AddComponent<Text>();
        label->text = "OK";
        // Both handlers keep this, so a Screenful must stay at its address while its buttons can
        // still be clicked.
        back->onClick += [this] { ++backClicks; };
        front->onClick += [this] { ++frontClicks; };
    }
    RectTransform* backRt;
    RectTransform* panel;
    RectTransform* frontRt;
    Image* frontImage;
    Text* label;
    Button* back;
    Button* front;
    int backClicks = 0, frontClicks = 0;
};

struct Case {
    const char* name;
    // Runs on the built screen before the first step, so the change is in place when the world
    // first updates.
    std::function<void(Screenful&)> setup;
    Vector2 tap;
    // Whether the pointer counts as over the UI, which is separate from a click: a
    // non-interactable button gives true with no clicks on either button.
    bool over;
    int frontClicks, backClicks;
};

const Vector2 kCentre{540, 960};

// The taps are chosen by the two rectangles: (540, 1200) lies in Back but above Front's top edge
// at 1035, while (540, 1010) is still inside Front, so a back click there proves the pointer went
// through it.
const Case kCases[] = {
    {"topmost takes the click", [](Screenful&) {}, kCentre, true, 1, 0},
    {"click on the label reaches its button", [](Screenful&) {}, {550, 965}, true, 1, 0},
    {"only the back button under the pointer", [](Screenful&) {}, {540, 1200}, true, 0, 1},
    {"outside every element", [](Screenful&) {}, {50, 50}, false, 0, 0},
    {"group that does not block lets the pointer through",
     [](Screenful& s) { s.panel->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, kCentre,
     true, 0, 1},
    {"non-interactable group still catches the pointer",
     [](Screenful& s) { s.panel->gameObject().AddComponent<CanvasGroup>()->interactable = false; }, kCentre,
     true, 0, 0},
    {"non-interactable button catches the pointer and does nothing",
     [](Screenful& s) { s.front->interactable = false; }, kCentre, true, 0, 0},
    {"graphic that is no raycast target is transparent to the pointer",
     [](Screenful& s) { s.frontImage->raycastTarget = s.label->raycastTarget = false; },
     {540, 1010},
     true,
     0,
     1},
    {"hidden view takes no pointer",
     [](Screenful& s) { s.panel->gameObject().AddComponent<View>()->Hide(true); }, kCentre, true, 0, 1},
    {"inactive object takes no pointer", [](Screenful& s) { s.frontRt->gameObject().SetActive(false); },
     kCentre, true, 0, 1},
    {"a child group ignoring its parent blocks again",
     [](Screenful& s) {
         s.panel->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
         // Without this second group the case would equal the one where the panel's group lets the
         // pointer through, and the back button would get the click.
         s.frontRt->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
     },
     kCentre, true, 1, 0},
};

class RaycastTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
};

} // namespace

TEST_P(RaycastTest, DeliversTheTapToTheTopmostHit) {
    const Case& c = GetParam();
    ::Test::TestWorld tw;
    Screenful s(tw);
    c.setup(s);
    // The elements need a step in the world before the pointer is tested against them.
    tw.Step();
    UISystem& ui = tw.world().GetSubsystem<UISystem>();
    EXPECT_EQ(ui.IsPointerOverUIObject(c.tap), c.over);

    tw.Tap(c.tap);
    // The tap travels through the input system, so the counts are read only after a few further
    // steps.
    tw.Step(3);
    EXPECT_EQ(s.frontClicks, c.frontClicks);
    EXPECT_EQ(s.backClicks, c.backClicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string s = info.param.name;
    for (auto& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

// Each pointer event gets its own step, so the button sees press, leave and release as separate
// moments. The point (50, 50) is outside both buttons.
TEST(Raycast, PressThenLeaveBeforeReleaseIsNoClickAndPressedShowsOnlyWhileInside) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Screenful s(tw);
    tw.Step();
    Input::SimulatePointerDown(kCentre);
    tw.Step();
    EXPECT_TRUE(s.front->isPressed());
    Input::SimulatePointerMove({50, 50});
    tw.Step();
    EXPECT_FALSE(s.front->isPressed());
    Input::SimulatePointerUp({50, 50});
    tw.Step();
    // The sum covers both buttons: the release must not click the one pressed nor the one behind
    // it.
    EXPECT_EQ(s.frontClicks + s.backClicks, 0);
}

TEST(Raycast, ReportsEveryHitTopFirstAndFollowsScaledElements) {
    Screen::SetSize(1080, 1920);
    ::Test::TestWorld tw;
    Screenful s(tw);
    // Scaling about the centred pivot widens Front to x 240 to 840. The ray at x 790 would miss
    // the unscaled button, which ends at 690, and still falls inside Back.
    s.frontRt->transform().SetLocalScale({2, 2, 1}); // 600 x 300 now
    tw.Step();
    UISystem& ui = tw.world().GetSubsystem<UISystem>();
    RaycastResult top;
    std::vector<RaycastResult> all;
    ASSERT_TRUE(ui.Raycast({540 + 250, 960}, top, &all));
    // The graphic is what was hit and the handler is the button that answers for it; here the
    // topmost graphic is the label, and its handler is the front button.
    EXPECT_EQ(top.handler, s.front);
    // An assertion that stops the test, because the indexing below needs all three entries.
    ASSERT_EQ(all.size(), 3u) << "label, front image, back image";
    EXPECT_EQ(all[0].graphic, s.label);
    EXPECT_EQ(all[1].handler, s.front);
    EXPECT_EQ(all[2].handler, s.back);
}
