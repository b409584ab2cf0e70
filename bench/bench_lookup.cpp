// Finding components across every loaded scene: into a list the caller keeps (no allocation once
// it has grown), against gathering one list per root and joining them (a vector per root per call).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"

using namespace Engine;

namespace {

class Marker : public Component {
    DR_COMPONENT(Marker)
};

// `scenes` scenes of `roots` roots, each root with two children, a marker on every third object.
struct Worlds {
    World world;
    size_t markers = 0;
    Worlds(int scenes, int roots) {
        for (int s = 0; s < scenes; ++s) {
            Scene& scene = s == 0 ? world.ActiveScene() : world.CreateScene("extra", s);
            int n = 0;
            for (int r = 0; r < roots; ++r) {
                GameObject* root = scene.CreateGameObject("root");
                GameObject* a = scene.CreateGameObject("a", &root->transform());
                GameObject* b = scene.CreateGameObject("b", &a->transform());
                for (GameObject* go : {root, a, b})
                    if (n++ % 3 == 0) {
                        go->AddComponent<Marker>();
                        ++markers;
                    }
            }
        }
    }
};

void BM_FindObjectsOfTypeIntoKeptList(benchmark::State& state) {
    Worlds w(3, int(state.range(0)));
    std::vector<Marker*> found;
    for (auto _ : state) {
        w.world.FindObjectsOfType(found);
        benchmark::DoNotOptimize(found.data());
    }
    if (found.size() != w.markers) state.SkipWithError("missed markers");
    state.counters["found"] = double(found.size());
}
BENCHMARK(BM_FindObjectsOfTypeIntoKeptList)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FindObjectsOfTypeListPerRoot(benchmark::State& state) {
    Worlds w(3, int(state.range(0)));
    size_t count = 0;
    for (auto _ : state) {
        std::vector<Marker*> found;
        for (const auto& scene : w.world.Scenes())
            for (GameObject* r : scene->GetRootGameObjects())
                for (Marker* m : r->GetComponentsInChildren<Marker>())
                    found.push_back(m);
        count = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    if (count != w.markers) state.SkipWithError("missed markers");
    state.counters["found"] = double(count);
}
BENCHMARK(BM_FindObjectsOfTypeListPerRoot)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
