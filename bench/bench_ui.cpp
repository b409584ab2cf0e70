// CPU cost of the interface per frame: lay out and build the draw list of a screen of 300
// elements carrying 2,000 glyphs (100 rounded panels, 100 ring or circle icons with radial fills,
// 100 labels of 20 characters).
#include <benchmark/benchmark.h>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A world holding the whole test screen. The constructor builds it and its first draw list, so a
// benchmark that creates one before its loop times only the repeated work.
struct Screenful {
    Screenful() {
        Screen::SetSize(1080, 1920);
        Canvas& canvas = CreateCanvas(world);
        for (int i = 0; i < 100; ++i) {
            // Four columns 260 apart and 25 rows 74 apart, around the centre. Element 5 lands at x
            // = 1 * 260 - 390 = -130 and y = 1 * 74 - 900 = -826. Panels of 250 by 70 leave gaps
            // of 10 and 4, so none overlap.
            float x = static_cast<float>(i % 4) * 260 - 390;
            float y = static_cast<float>(i / 4) * 74 - 900;
            RectTransform& panel = CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0.5f, 0.5f}, {x, y}, {250, 70});
            Image* bg = panel.gameObject().AddComponent<Image>();
            bg->shape = Shape::RoundedRectangle;
            bg->cornerRadius = 16;
            RectTransform& icon =
                CreateElement(panel, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {4, 0}, {60, 60});
            Image* ic = icon.gameObject().AddComponent<Image>();
            ic->shape = i % 2 ? Shape::Ring : Shape::Circle;
            ic->fillMethod = FillMethod::Radial;
            // Runs from 0.35 to 0.845, so each icon is partly filled, neither empty nor complete.
            ic->fillAmount = 0.35f + 0.005f * static_cast<float>(i);
            RectTransform& label =
                CreateElement(panel, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {34, 0}, {-72, 0});
            Text* t = label.gameObject().AddComponent<Text>();
            t->fontSize = 18;
            t->alignment = TextAnchor::MiddleLeft;
            t->text = Label(i, 0);
            // Kept in creation order, so the index into texts is also the item number that Label
            // expects.
            texts.push_back(t);
        }
        ui = &world.GetSubsystem<UISystem>();
        ui->BuildDrawList(); // atlas and caches warm
    }
    // 20 characters, the last five the frame's score, so a changing frame changes every label.
    static std::string Label(int i, int frame) {
        // The modulo keeps the score at five digits, from 10000 to 99999. Label(7, 3) gives "Item
        // 1007 pts 10003", 19 characters, and the resize adds one dot, so the glyph count stays
        // the same on every frame.
        std::string s = "Item " + std::to_string(1000 + i) + " pts " + std::to_string(10000 + frame % 90000);
        s.resize(20, '.');
        return s;
    }
    World world;
    UISystem* ui = nullptr;
    std::vector<Text*> texts;
};

// Reads the draw list as last built and builds nothing itself, so it relies on an earlier
// BuildDrawList; the one in Screenful's constructor is enough.
void CountGlyphs(benchmark::State& state, Screenful& s) {
    const DrawList& list = s.ui->drawList();
    state.counters["elements"] = static_cast<double>(s.ui->elementCount() - 1);
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}

void BM_UI_LayoutAndBuild(benchmark::State& state) {
    Screenful s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ui->BuildDrawList().vertices.data());
    CountGlyphs(state, s);
}
BENCHMARK(BM_UI_LayoutAndBuild)->Unit(benchmark::kMicrosecond);

// Every label changes every frame (a counting score everywhere): text layout runs each time.
void BM_UI_LayoutAndBuildAllTextsChanging(benchmark::State& state) {
    Screenful s;
    int frame = 0;
    for (auto _ : state) {
        // Raised before use: the constructor wrote the labels for frame 0, so starting at 1 makes
        // the first iteration change them too. Composing the strings is part of the measured time.
        ++frame;
        for (size_t i = 0; i < s.texts.size(); ++i)
            s.texts[i]->text = Screenful::Label(static_cast<int>(i), frame);
        benchmark::DoNotOptimize(s.ui->BuildDrawList().vertices.data());
    }
    CountGlyphs(state, s);
    // Changes per frame, not the total over the run.
    state.counters["label_changes"] = static_cast<double>(s.texts.size());
}
BENCHMARK(BM_UI_LayoutAndBuildAllTextsChanging)->Unit(benchmark::kMicrosecond);

void BM_UI_LayoutOnly(benchmark::State& state) {
    Screenful s;
    for (auto _ : state)
        s.ui->Layout();
    // The loop only lays out, so these counters describe the draw list from the constructor.
    CountGlyphs(state, s);
}
BENCHMARK(BM_UI_LayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_UI_PointerRaycast(benchmark::State& state) {
    Screenful s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ui->IsPointerOverUIObject({540, 960}));
    CountGlyphs(state, s);
}
BENCHMARK(BM_UI_PointerRaycast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
