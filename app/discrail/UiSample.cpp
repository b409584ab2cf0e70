// discrail --ui-sample: the interface sample screen. Until the window build draws it through the
// GL pass, it runs headless and --screenshot draws the interface with the CPU rasteriser.
#include <cstdio>

#include "app/discrail/Run.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/SoftwareRaster.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"

namespace DiscRail {

int RunUiSample(const RunOptions& o) {
    Engine::Screen::SetSize(1080, 1920);
    Engine::World world;
    Engine::UI::SampleScreen& sample = Engine::UI::BuildSampleScreen(world);
    sample.panel->Hide(true);
    sample.panel->Show();
    int frames = o.frames > 0 ? o.frames : (o.screenshot.empty() ? 120 : o.screenshotFrame);
    // A few scripted taps on PLAY and BOOST so the screen shows a count, a fill and a shine.
    auto& ui = world.GetSubsystem<Engine::UI::UISystem>();
    for (int i = 0; i < frames; ++i) {
        if (i == 20 || i == 30 || i == 40) Engine::Input::SimulateTap({540, 960 - 80});
        if (i == 50) Engine::Input::SimulateTap({540, 960 - 260});
        world.Step(o.step);
    }
    const Engine::UI::DrawList& list = ui.BuildDrawList();
    std::printf(
        "discrail ui-sample: frames=%d taps=%d progress=%.2f elements=%zu triangles=%zu commands=%zu\n",
        frames, sample.taps, sample.progress->value(), ui.elementCount(), list.triangleCount(),
        list.commands.size());
    if (!o.screenshot.empty()) {
        Engine::UI::RgbaImage image;
        Engine::UI::Rasterize(list, image);
        if (!Engine::UI::WritePng(image, o.screenshot)) return 1;
        std::printf("discrail ui-sample: wrote %s (%dx%d)\n", o.screenshot.c_str(), image.width,
                    image.height);
    }
    return 0;
}

} // namespace DiscRail
