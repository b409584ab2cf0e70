// discrail --ui-sample: the interface sample screen, drawn through the GL pass in a window (or
// offscreen for --screenshot when there is no display). Screenshot runs tap PLAY three times and
// BOOST once on fixed frames, so the picture shows a count, a fill and a shine; a window is left to
// the player's own taps. With --headless (or no display and no screenshot) it steps without a window.
#include <cstdio>

#include "app/discrail/Run.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"

namespace DiscRail {
namespace {

// Taps on the sample's buttons at fixed frames, placed by the reference layout on any screen.
class SampleDriver final : public Engine::Component {
    DR_COMPONENT(SampleDriver)
public:
    Engine::UI::SampleScreen* sample = nullptr;
    bool scripted = false;
    int reportFrame = 0; // prints a summary line at this frame (0: never)

    void Update() override {
        ++_frame;
        if (scripted && (_frame == 20 || _frame == 30 || _frame == 40)) Tap(960 - 360); // PLAY
        if (scripted && _frame == 50) Tap(960 - 540);                                   // BOOST
        if (_frame == reportFrame) Report();
    }

private:
    void Report() {
        auto& ui = world().GetSubsystem<Engine::UI::UISystem>();
        std::printf("discrail ui-sample: frames=%d taps=%d progress=%.2f elements=%zu triangles=%zu\n",
                    _frame, sample->taps(), sample->progress->value(), ui.elementCount(),
                    ui.drawList().triangleCount());
    }
    static void Tap(float referenceY) {
        float s = float(Engine::Screen::height()) / 1920.0f;
        Engine::Input::SimulateTap({Engine::Screen::width() * 0.5f, referenceY * s});
    }
    int _frame = 0;
};

// False when the sample file is refused (already logged): the run then ends with a failure.
bool BuildSample(Engine::World& world, bool scripted, int reportFrame) {
    Engine::UI::SampleScreen& sample = Engine::UI::BuildSampleScreen(world);
    if (!sample.ok()) {
        std::fprintf(stderr, "discrail ui-sample: %s\n", sample.error.c_str());
        return false;
    }
    sample.panel->Hide(true);
    sample.panel->Show();
    auto* driver = world.CreateGameObject("Sample Driver")->AddComponent<SampleDriver>();
    driver->sample = &sample;
    driver->scripted = scripted;
    driver->reportFrame = reportFrame;
    return true;
}

int RunHeadlessSample(const RunOptions& o) {
    Engine::Screen::SetSize(1080, 1920);
    Engine::World world;
    int frames = o.frames > 0 ? o.frames : 120;
    if (!BuildSample(world, true, frames)) return 1;
    for (int i = 0; i < frames; ++i)
        world.Step(o.step);
    return 0;
}

} // namespace

int RunUiSample(const RunOptions& o) {
    bool shot = !o.screenshot.empty();
    if (!shot && (o.headless || !DisplayAvailable())) return RunHeadlessSample(o);
    int report = shot ? o.screenshotFrame : o.frames;
    bool built = false;
    int result = RunWindowed(
        o, [shot, report, &built](Engine::World& world) { built = BuildSample(world, shot, report); });
    return built ? result : 1;
}

} // namespace DiscRail
