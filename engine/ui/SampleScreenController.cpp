/*
 * Gives the authored references of the sample their behaviour. Awake copies them as raw pointers
 * into the record, and OnEnable and OnDisable add and remove the click listeners as a pair, linked
 * by the tokens in _state. The handlers reach the pieces through the references and check each one
 * before use, so a screen with a gap still answers with the pieces it has.
 */
#include "engine/ui/SampleScreenController.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Shine.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace Engine::UI {

// MissingReference repeats these keys, so a reference added here has to be added there too.
REGISTER_COMPONENT(SampleScreenController) {
    fields.Add("panel", &SampleScreenController::panel)
        .Add("title", &SampleScreenController::title)
        .Add("counter", &SampleScreenController::counter)
        .Add("progress", &SampleScreenController::progress)
        .Add("progressFill", &SampleScreenController::progressFill)
        .Add("timer", &SampleScreenController::timer)
        .Add("play", &SampleScreenController::play)
        .Add("boost", &SampleScreenController::boost)
        .Add("reset", &SampleScreenController::reset)
        .Add("shine", &SampleScreenController::shine);
}

// The table's order decides which key is reported when several are empty: with title and timer
// both unset the answer is "title".
std::string SampleScreenController::MissingReference() const {
    const std::pair<const char*, bool> refs[] = {
        {"panel", bool(panel)},
        {"title", bool(title)},
        {"counter", bool(counter)},
        {"progress", bool(progress)},
        {"progressFill", bool(progressFill)},
        {"timer", bool(timer)},
        {"play", bool(play)},
        {"boost", bool(boost)},
        {"reset", bool(reset)},
        {"shine", bool(shine)},
    };
    for (const auto& [key, set] : refs)
        if (!set) return key;
    return {};
}

void SampleScreenController::Awake() {
    // The record keeps the pointers of this moment; a reference assigned later does not show up in
    // it.
    SampleScreen& s = _state.screen;
    s.canvas = GetComponent<Canvas>();
    s.panel = panel.get();
    s.title = title.get();
    s.counter = counter.get();
    s.play = play.get();
    s.boost = boost.get();
    s.reset = reset.get();
    s.progress = progress.get();
    s.progressFill = progressFill.get();
    s.timer = timer.get();
}

void SampleScreenController::OnEnable() {
    // The listeners capture `this`, so they must not outlive the component; the token lets
    // OnDisable take off exactly this one.
    if (play) _state.playToken = play->onClick.Add([this] { Tap(); });
    if (boost) _state.boostToken = boost->onClick.Add([this] { ToggleBoost(); });
    if (reset) _state.resetToken = reset->onClick.Add([this] { Clear(); });
}

void SampleScreenController::OnDisable() {
    if (play) play->onClick.Remove(_state.playToken);
    if (boost) boost->onClick.Remove(_state.boostToken);
    if (reset) reset->onClick.Remove(_state.resetToken);
    _state.playToken = _state.boostToken = _state.resetToken = 0;
}

void SampleScreenController::Tap() {
    int taps = ++_state.screen.taps;
    if (counter) counter->text = "Taps: " + std::to_string(taps);
    if (progress) progress->SetValue(progress->targetValue() + 0.1f);
    // The remainder makes the ring cycle: 3 taps leave 1 - 3/8 = 0.625, 7 leave 0.125, and the 8th
    // fills it again.
    if (timer) timer->fillAmount = 1.0f - static_cast<float>(taps % 8) / 8.0f;
}

void SampleScreenController::ToggleBoost() {
    if (!boost) return;
    // The button's own flag holds the on/off state and the shine is set from it, so both agree
    // after a toggle.
    bool on = !boost->idleAnimation;
    boost->SetIdleAnimation(on);
    if (shine) on ? shine->Play() : shine->Stop();
}

void SampleScreenController::Clear() {
    _state.screen.taps = 0;
    if (counter) counter->text = "Taps: 0";
    if (progress) progress->SetValue(0);
}

} // namespace Engine::UI
