// Instantiating a prefab of ten primitive parts (boxes, spheres, capsules... with a shared material
// file and inline materials) 1,000 times: the copies share the parts' meshes and materials, so the
// counters meshesBuilt and materialsMade stay 0 per 1,000 copies, and all copies together hold one
// mesh per distinct shape (9: two parts are the same capsule) and one material per distinct
// material (5). The first copy, made before the timing, builds each distinct shape once.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/bench_prefab
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace Engine;

std::string TenParts() {
    const char* parts[] = {
        R"("kind": "Box", "size": [1, 2, 1], "materials": ["materials/Body"])",
        R"("kind": "Sphere", "radius": 0.4, "materials": [{"shader": "Toon", "colors": {"_Color": "#E8C547"}}])",
        R"("kind": "Capsule", "radius": 0.2, "height": 1, "materials": ["materials/Body"])",
        R"("kind": "Capsule", "radius": 0.2, "height": 1, "materials": ["materials/Body"])",
        R"("kind": "Cylinder", "radius": 0.3, "height": 0.2, "materials": [{"shader": "Unlit"}])",
        R"("kind": "Torus", "radius": 0.5, "minorRadius": 0.1, "materials": ["materials/Body"])",
        R"("kind": "Box", "size": [0.3, 0.3, 0.3])",
        R"("kind": "Plane", "size": [2, 1, 2], "materials": ["materials/Body"])",
        R"("kind": "Quad", "size": [1, 1, 1], "materials": [{"shader": "Sprite"}])",
        R"("kind": "Sphere", "radius": 0.1, "segments": 8, "rings": 6, "materials": ["materials/Body"])",
    };
    std::string children;
    for (int i = 0; i < 10; ++i)
        children += std::string(i ? ", " : "") + R"({"name": "Part)" + std::to_string(i) +
                    R"(", "components": [{"type": "PrimitiveMesh", "fields": {)" + parts[i] + "}}]}";
    return R"({"name": "Figure", "children": [)" + children + "]}";
}

class Folder {
public:
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "discrail-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        std::filesystem::create_directories(root / "prefabs");
        std::filesystem::create_directories(root / "materials");
        std::ofstream(root / "materials/Body.json")
            << R"({"shader": "Toon", "colors": {"_Color": "#3366FF"}})";
        std::ofstream(root / "prefabs/Figure.json") << TenParts();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

void BM_InstantiateTenPartPrefab1000(benchmark::State& state) {
    Log::SetConsole(false);
    Folder folder;
    World world;
    world.GetSubsystem<ContentCache>().SetRoot(folder.root);
    world.SetActiveScene(world.CreateScene("Bench"));
    GameObject* prefab = Resources::Load<GameObject>(world, "prefabs/Figure", nullptr);
    if (!prefab) {
        state.SkipWithError("the prefab did not load");
        return;
    }
    world.DestroyImmediate(world.Instantiate(*prefab)); // builds each distinct shape once
    uint64_t meshes = 0, materials = 0, drawn = 0;
    std::set<const void*> distinctMeshes, distinctMaterials;
    std::vector<GameObject*> copies;
    copies.reserve(1000);
    for (auto _ : state) {
        uint64_t meshesBefore = MeshBuilder::BuiltCount(), materialsBefore = Material::CreatedCount();
        for (int i = 0; i < 1000; ++i)
            copies.push_back(world.Instantiate(*prefab, Vector3(float(i), 0, 0), Math::Identity));
        meshes += MeshBuilder::BuiltCount() - meshesBefore;
        materials += Material::CreatedCount() - materialsBefore;
        state.PauseTiming();
        // Every part really carries its mesh and material: the copies were built, not left empty.
        for (auto* c : copies)
            for (int k = 0; k < c->transform().childCount(); ++k) {
                auto* r = c->transform().GetChild(k)->gameObject().GetComponent<MeshRenderer>();
                drawn += r && r->mesh() && r->sharedMaterial();
                if (r) {
                    distinctMeshes.insert(r->mesh().get());
                    distinctMaterials.insert(r->sharedMaterial().get());
                }
            }
        for (auto* c : copies)
            world.DestroyImmediate(c);
        copies.clear();
        state.ResumeTiming();
    }
    double runs = double(state.iterations());
    state.counters["meshesBuilt"] = double(meshes) / runs;
    state.counters["materialsMade"] = double(materials) / runs;
    state.counters["partsDrawn"] = double(drawn) / runs;
    // Over every copy of every run: one mesh per distinct shape, one material per distinct spec.
    state.counters["distinctMeshes"] = double(distinctMeshes.size());
    state.counters["distinctMaterials"] = double(distinctMaterials.size());
    if (drawn != 10000 * state.iterations()) state.SkipWithError("some parts had no mesh or material");
}
BENCHMARK(BM_InstantiateTenPartPrefab1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
