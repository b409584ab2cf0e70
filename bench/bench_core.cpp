// Frame overhead of the core loop: many live objects with per-frame hooks, and many pending
// delayed calls of which only a few fall due each frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Scheduling.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

class Spinner : public Component {
    DR_COMPONENT(Spinner)
public:
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

class Idle : public Component {
    DR_COMPONENT(Idle)
};

void BM_FrameWithObjectsAndInvokes(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int invokes = static_cast<int>(state.range(1));
    World world;
    std::vector<Component*> hosts;
    for (int i = 0; i < objects; ++i) {
        auto* go = world.CreateGameObject("obj");
        hosts.push_back(go->AddComponent<Spinner>());
    }
    int fired = 0;
    auto* holder = world.CreateGameObject("holder")->AddComponent<Idle>();
    // One falls due per game second, so nearly all stay pending while the benchmark runs.
    for (int i = 0; i < invokes; ++i) {
        Component* owner = hosts.empty() ? holder : hosts[static_cast<size_t>(i) % hosts.size()];
        owner->Invoke("Later", 1.0f + static_cast<float>(i), [&fired] { ++fired; });
    }
    world.Step(1.0f / 45.0f);
    for (auto _ : state)
        world.Step(1.0f / 45.0f);
    state.counters["objects"] = objects;
    state.counters["pending_invokes"] = static_cast<double>(world.invokes().pending());
}
BENCHMARK(BM_FrameWithObjectsAndInvokes)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({0, 100000})
    ->Args({10000, 100000})
    ->Iterations(2000) // 44 s of game time: the pending calls stay pending
    ->Unit(benchmark::kMicrosecond);

void BM_CancelByNameAmongMany(benchmark::State& state) {
    World world;
    auto* c = world.CreateGameObject("h")->AddComponent<Idle>();
    for (int i = 0; i < 100000; ++i)
        world.CreateGameObject("o")->AddComponent<Idle>()->Invoke("X", 100.0f, [] {});
    for (auto _ : state) {
        c->Invoke("Mine", 1.0f, [] {});
        c->CancelInvoke("Mine");
    }
}
BENCHMARK(BM_CancelByNameAmongMany)->Unit(benchmark::kNanosecond);

void BM_InstantiateTenPartTemplate(benchmark::State& state) {
    World world;
    auto* tmpl = world.CreateGameObject("tmpl");
    for (int i = 0; i < 9; ++i)
        world.CreateGameObject("part", &tmpl->transform())->AddComponent<Idle>();
    for (auto _ : state) {
        auto* go = world.Instantiate(*tmpl);
        world.Destroy(go);
        world.Step(1.0f / 45.0f);
    }
}
BENCHMARK(BM_InstantiateTenPartTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
