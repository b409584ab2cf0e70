// CPU cost of the level's interface per frame: the shipped level canvas with its HUD and one end
// screen open (the win screen or the lose screen), laid out and turned into the draw list. The
// counting variants change what a counting frame changes: the HUD score, the progress bar, and on
// the win screen the score panel's number and kill count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/content/ContentCache.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "game/scoring/EndScreens.h"
#include "game/scoring/FinalScoreUI.h"
#include "game/ui/GameUI.h"

using namespace Engine;

namespace {

struct LevelCanvas {
    explicit LevelCanvas(bool win) {
        Screen::SetSize(1080, 1920);
        ContentError error;
        GameObject* prefab = world.GetSubsystem<ContentCache>().LoadPrefab("prefabs/ui/LevelCanvas", error);
        if (!prefab) {
            std::fprintf(stderr, "%s\n", error.Message().c_str());
            std::abort();
        }
        GameObject* canvas = world.Instantiate(*prefab);
        hud = canvas->GetComponentInChildren<Korvel::GameUI>(true);
        hud->gameView->Show(true);
        if (win) {
            auto* screen = canvas->GetComponentInChildren<Korvel::WinUI>(true);
            screen->view->Show(true);
            panel = canvas->GetComponentInChildren<Korvel::FinalScoreUI>(true);
        } else {
            canvas->GetComponentInChildren<Korvel::LoseUI>(true)->view->Show(true);
        }
        // The pre-game screen and the tutorial hint are gone once a level has ended.
        for (auto* v : canvas->GetComponentsInChildren<UI::View>(true))
            if (v->gameObject().name() == "PreGame" || v->gameObject().name() == "Tutorial") v->Hide(true);
        world.Step(1.0f / 45.0f);
        ui = &world.GetSubsystem<UI::UISystem>();
        ui->BuildDrawList();
    }
    void Count(int frame) {
        hud->SetScore(100 + frame % 900);
        hud->progressor->SetValue(static_cast<float>(frame % 100) / 100.0f, true);
        if (!panel) return;
        panel->SetCurrentScore(100 + frame % 900);
        panel->SetEntityScore(frame % 12);
    }
    World world;
    UI::UISystem* ui = nullptr;
    Korvel::GameUI* hud = nullptr;
    Korvel::FinalScoreUI* panel = nullptr;
};

void Report(benchmark::State& state, LevelCanvas& c) {
    const UI::DrawList& list = c.ui->drawList();
    state.counters["elements"] = static_cast<double>(c.ui->elementCount());
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
    state.counters["commands"] = static_cast<double>(list.commands.size());
}

void BM_Screens_HudAndEndScreen(benchmark::State& state) {
    LevelCanvas c(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.ui->BuildDrawList().vertices.data());
    Report(state, c);
}
BENCHMARK(BM_Screens_HudAndEndScreen)->Arg(1)->Arg(0)->ArgName("win")->Unit(benchmark::kMicrosecond);

void BM_Screens_HudAndEndScreenCounting(benchmark::State& state) {
    LevelCanvas c(state.range(0) == 1);
    int frame = 0;
    for (auto _ : state) {
        c.Count(++frame);
        benchmark::DoNotOptimize(c.ui->BuildDrawList().vertices.data());
    }
    Report(state, c);
}
BENCHMARK(BM_Screens_HudAndEndScreenCounting)->Arg(1)->Arg(0)->ArgName("win")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
