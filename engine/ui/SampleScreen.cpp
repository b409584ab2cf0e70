#include "engine/ui/SampleScreen.h"

#include <memory>
#include <string>

#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Shine.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace Engine::UI {
namespace {

// Keeps the sample's record alive exactly as long as its canvas.
class SampleOwner final : public Component {
    DR_COMPONENT(SampleOwner)
public:
    SampleOwner() = default;
    SampleOwner(const SampleOwner&) : Component() {}
    std::shared_ptr<SampleScreen> screen = std::make_shared<SampleScreen>();
};

Text& Label(RectTransform& parent, const std::string& s, float size,
            TextAnchor a = TextAnchor::MiddleCenter) {
    RectTransform& rt = CreateElement(parent, "Label");
    rt.Stretch();
    Text* t = rt.gameObject().AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = a;
    t->raycastTarget = false;
    return *t;
}

Button& MakeButton(RectTransform& parent, const std::string& name, const std::string& caption, float y,
                   Color c) {
    RectTransform& rt =
        CreateElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {560, 140});
    Image* img = rt.gameObject().AddComponent<Image>();
    img->shape = Shape::RoundedRectangle;
    img->cornerRadius = 70;
    img->color = c;
    Button* b = rt.gameObject().AddComponent<Button>();
    Label(rt, caption, 64).color = Color::White();
    return *b;
}

} // namespace

SampleScreen& BuildSampleScreen(World& world) {
    Canvas& canvas = CreateCanvas(world, "UI Sample");
    auto* owner = canvas.gameObject().AddComponent<SampleOwner>();
    SampleScreen& s = *owner->screen;
    s.canvas = &canvas;
    RectTransform& root = canvas.rectTransform();

    RectTransform& bg = CreateElement(root, "Background");
    bg.Stretch();
    bg.gameObject().AddComponent<Image>()->color = kSampleBackground;

    RectTransform& panel = CreateElement(root, "Panel");
    panel.Stretch();
    s.panel = panel.gameObject().AddComponent<View>();
    s.panel->showAnimation.scale = true;
    s.panel->showAnimation.duration = 0.4f;
    s.panel->showAnimation.ease = Ease::OutBack;

    RectTransform& titleRt = CreateElement(panel, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -220}, {-120, 200});
    s.title = titleRt.gameObject().AddComponent<Text>();
    s.title->text = "Disc Rail";
    s.title->fontSize = 150;
    s.title->alignment = TextAnchor::MiddleCenter;
    s.title->color = {1.0f, 0.85f, 0.25f, 1};

    RectTransform& counterRt =
        CreateElement(panel, "Counter", {0, 1}, {1, 1}, {0.5f, 1}, {0, -460}, {-120, 110});
    s.counter = counterRt.gameObject().AddComponent<Text>();
    s.counter->text = "Taps: 0";
    s.counter->fontSize = 72;
    s.counter->alignment = TextAnchor::MiddleCenter;

    // Progress bar: a track with a fill image cut horizontally by the progress display.
    RectTransform& track =
        CreateElement(panel, "ProgressTrack", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -640}, {800, 70});
    Image* trackImg = track.gameObject().AddComponent<Image>();
    trackImg->shape = Shape::RoundedRectangle;
    trackImg->cornerRadius = 35;
    trackImg->color = {0.22f, 0.25f, 0.33f, 1};
    RectTransform& fill = CreateElement(track, "Fill");
    fill.Stretch();
    s.progressFill = fill.gameObject().AddComponent<Image>();
    s.progressFill->shape = Shape::RoundedRectangle;
    s.progressFill->cornerRadius = 35;
    s.progressFill->color = kSampleFill;
    s.progressFill->fillMethod = FillMethod::Horizontal;
    s.progress = track.gameObject().AddComponent<Progressor>();
    s.progress->image = s.progressFill;
    Text& pct = Label(track, "0%", 44);
    s.progress->percentText = &pct;

    RectTransform& timerRt =
        CreateElement(panel, "Timer", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -760}, {180, 180});
    s.timer = timerRt.gameObject().AddComponent<Image>();
    s.timer->shape = Shape::Ring;
    s.timer->ringThickness = 24;
    s.timer->fillMethod = FillMethod::Radial;
    s.timer->fillAmount = 0.75f;
    s.timer->color = {0.35f, 0.65f, 1.0f, 1};

    s.play = &MakeButton(panel, "Play", "PLAY", -80, {0.93f, 0.36f, 0.30f, 1});
    s.boost = &MakeButton(panel, "Boost", "BOOST", -260, {0.55f, 0.35f, 0.90f, 1});
    s.reset = &MakeButton(panel, "Reset", "RESET", -440, {0.30f, 0.34f, 0.42f, 1});
    Shine* shine = s.boost->gameObject().AddComponent<Shine>();
    shine->playOnEnable = false;

    SampleScreen* sp = &s;
    s.play->onClick += [sp] {
        ++sp->taps;
        sp->counter->text = "Taps: " + std::to_string(sp->taps);
        sp->progress->SetValue(sp->progress->targetValue() + 0.1f);
        sp->timer->fillAmount = 1.0f - static_cast<float>(sp->taps % 8) / 8.0f;
    };
    s.boost->onClick += [sp, shine] {
        bool on = !sp->boost->idleAnimation;
        sp->boost->SetIdleAnimation(on);
        on ? shine->Play() : shine->Stop();
    };
    s.reset->onClick += [sp] {
        sp->taps = 0;
        sp->counter->text = "Taps: 0";
        sp->progress->SetValue(0);
    };
    s.progress->SetValue(0.4f, true);
    return s;
}

} // namespace Engine::UI
