// Cost of one tween phase with many running tweens: transform moves (the common case), bare float
// tweens (the machinery alone), punches, and sequences of four moves each. Every tween loops for
// ever so the count stays fixed while the benchmark runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace Engine;

namespace {
// Passed as both arguments of OnTweens and to World::Step, so each timed frame advances the tweens
// by the same amount however long it really took.
constexpr float Dt = 1.0f / 45.0f;

// Shared timing loop. Callers build the world and its tweens first, so creation stays outside the
// measured time.
void RunFrames(benchmark::State& state, TweenManager& manager, int tweens) {
    for (auto _ : state)
        manager.OnTweens(Dt, Dt);
    state.counters["tweens"] = static_cast<double>(tweens);
    // The count is iterations times tweens; kIsRate divides it by the measured time and kInvert
    // flips the result into seconds per tween. 100 frames of 10,000 tweens in 0.1 s give 0.0000001
    // s, which is 100 ns.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenPhase_Move(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = world.CreateGameObject("t");
        // Durations run from 1.0 to 1.6 s in seven steps, so the tweens do not all reach a loop
        // end on the same frame.
        Tween::Move(go->transform(), Vector3(static_cast<float>(i % 100), 1, 2), 1.0f + (i % 7) * 0.1f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    }
    RunFrames(state, world.GetSubsystem<TweenManager>(), n);
}
BENCHMARK(BM_TweenPhase_Move)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TweenPhase_Float(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    // Sized once, before the tweens are made: the lambdas below keep raw pointers to its elements,
    // so growing it afterwards would leave them dangling.
    std::vector<float> values(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 1.0f + (i % 7) * 0.1f)
            .SetLoops(-1, LoopType::Restart)
            .SetEase(Ease::OutQuad);
    }
    RunFrames(state, world.GetSubsystem<TweenManager>(), n);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_TweenPhase_Float)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TweenPhase_Punch(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = world.CreateGameObject("p");
        // At 1/45 s a frame, a 0.5 s punch loops about every 22 frames, so loop restarts are a
        // regular part of what is timed.
        Tween::PunchScale(go->transform(), Vector3(0.3f), 0.5f).SetLoops(-1);
    }
    RunFrames(state, world.GetSubsystem<TweenManager>(), n);
}
BENCHMARK(BM_TweenPhase_Punch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 2,500 sequences of four chained moves: 10,000 tweens driven through their sequences.
void BM_TweenPhase_Sequences(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    // n counts tweens, not sequences: 10000 / 4 gives 2,500. Keep the argument a multiple of 4,
    // since RunFrames divides by n.
    for (int i = 0; i < n / 4; ++i) {
        Transform& t = world.CreateGameObject("s")->transform();
        Sequence s = Sequence::Create();
        s.Append(Tween::MoveX(t, 1, 0.25f))
            .Append(Tween::MoveY(t, 1, 0.25f))
            .Join(Tween::Scale(t, 2, 0.25f))
            .Append(Tween::MoveX(t, 0, 0.25f))
            .AppendCallback([] {})
            .SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, world.GetSubsystem<TweenManager>(), n);
}
BENCHMARK(BM_TweenPhase_Sequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame of the world with 10,000 moving objects, for the share tweens take of it.
void BM_WorldFrame_10kMoves(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = world.CreateGameObject("t");
        Tween::LocalMove(go->transform(), Vector3(1, 2, 3), 2).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        world.Step(Dt);
    // No time per tween here, because Step runs the whole frame and not the tween phase alone.
    state.counters["tweens"] = static_cast<double>(n);
}
BENCHMARK(BM_WorldFrame_10kMoves)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
