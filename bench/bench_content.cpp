// Load time of a generated 2,000-object scene: half plain objects with an authored component, half
// from prefab instances with overrides, every component holding a reference into the scene.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/bench_content
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"

namespace BenchContent {

using namespace Engine;

enum class Mood { Calm, Angry };
// These strings are the spellings the JSON uses for a mood: both the plain markers and the prefab
// overrides written by Scene() say "Angry".
DR_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry})

class Marker : public Component {
    DR_COMPONENT(Marker)
public:
    float speed = 1;
    Vector3 offset{0};
    Mood mood = Mood::Calm;
    std::vector<int> path;
    Ref<GameObject> target;
};

// The keys here are the names under "fields" in the generated JSON, so a renamed key has to change
// in Scene() and in the Unit prefab text as well.
REGISTER_COMPONENT(Marker) {
    fields.Add("speed", &Marker::speed)
        .Add("offset", &Marker::offset)
        .Add("mood", &Marker::mood)
        .Add("path", &Marker::path)
        .Add("target", &Marker::target);
}

class ContentFolder {
public:
    ContentFolder() {
        // mkdtemp overwrites the six X characters in place, so the path needs a writable string,
        // and root is taken from it only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "discrail-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        // An ofstream does not create missing folders, so both must exist before the first Write
        // into them.
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        // The order sets the build indices the benchmarks pass to LoadScene: 0 is Base, 1 is Big,
        // 2 is Plain.
        Write("build.json", R"({"scenes": ["scenes/Base.json", "scenes/Big.json", "scenes/Plain.json"]})");
        Write("scenes/Base.json", R"({"objects": [{"name": "base"}]})");
        // Four objects per prefab instance.
        Write("prefabs/Unit.json", R"({"id": 1, "name": "Unit", "components": [
            {"type": "Marker", "id": 2, "fields": {"speed": 2, "target": 3}}],
            "children": [{"id": 3, "name": "Body", "children": [{"name": "Head"}, {"name": "Hand",
            "components": [{"type": "Marker", "fields": {"target": 1}}]}]}]})");
        Write("scenes/Big.json", Scene(2000, true));
        Write("scenes/Plain.json", Scene(2000, false));
    }
    ~ContentFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Groups of four: a root with three children, or a prefab instance when `prefabs` says so.
    static std::string Scene(int objects, bool prefabs) {
        std::string s = R"({"objects": [)";
        // The division truncates, so a count that is not a multiple of four is rounded down; 2000
        // gives 500 groups.
        for (int g = 0; g < objects / 4; ++g) {
            if (g) s += ",\n";
            // Ids run 1, 11, 21 and so on, so no two groups share one.
            int id = g * 10 + 1;
            // Groups stand on a grid 50 wide: group 123 gets x = 23 and z = 2.
            std::string pos = "[" + std::to_string(g % 50) + ", 0, " + std::to_string(g / 50) + "]";
            // Odd groups become prefab instances, 250 of the 500. The override's target 2 is the
            // id of the root's Marker inside Unit.json, not an id in this scene.
            if (prefabs && g % 2 == 1) {
                s += R"({"prefab": "prefabs/Unit", "id": )" + std::to_string(id) +
                     R"(, "transform": {"position": )" + pos +
                     R"(}, "overrides": [{"target": 2, "fields": {"speed": 5, "mood": "Angry"}}]})";
                continue;
            }
            // One text serves the root and its three children, so all four markers refer to the
            // group's root by its id.
            std::string marker =
                R"({"type": "Marker", "fields": {"speed": 3.5, "offset": [1, 2, 3], "mood": "Angry",)"
                R"( "path": [1, 2, 3, 4], "target": )" +
                std::to_string(id) + "}}";
            s += R"({"id": )" + std::to_string(id) + R"(, "name": "Group", "transform": {"position": )" +
                 pos + R"(, "rotation": [0, 45, 0]}, "components": [)" + marker + R"(], "children": [)";
            for (int c = 0; c < 3; ++c)
                s += std::string(c ? ", " : "") + R"({"name": "Part", "components": [)" + marker + "]}";
            s += "]}";
        }
        return s + "]}";
    }

    // The temporary stream is closed at the end of the statement, so the text has left its buffer
    // before Write returns.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    std::filesystem::path root;
};

// Additive load of the scene alone; the previous copy is dropped outside the timing.
void LoadAdditive(benchmark::State& state, int buildIndex) {
    Log::SetConsole(false);
    // Declared before the world, so it is destroyed after it: the files outlive everything that
    // loads from them.
    ContentFolder folder;
    World world;
    world.GetSubsystem<ContentCache>().SetRoot(folder.root);
    auto& scenes = world.GetSubsystem<SceneManager>();
    // Base stays loaded throughout, so the world still has a scene each time the additive copy is
    // unloaded.
    scenes.LoadScene(0);
    size_t objects = 0;
    for (auto _ : state) {
        Scene* scene = scenes.LoadScene(buildIndex, LoadSceneMode::Additive);
        if (!scene) {
            state.SkipWithError(scenes.lastError().Message().c_str());
            break;
        }
        // Read before the unload below, after which the scene must not be used.
        objects = scene->objectCount();
        state.PauseTiming();
        world.UnloadScene(*scene);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_LoadScene2000WithPrefabs(benchmark::State& state) { LoadAdditive(state, 1); }
void BM_LoadScene2000Plain(benchmark::State& state) { LoadAdditive(state, 2); }

// A single load: the previous 2,000 objects are destroyed and the new ones built and woken.
void BM_ReplaceScene2000(benchmark::State& state) {
    Log::SetConsole(false);
    ContentFolder folder;
    World world;
    world.GetSubsystem<ContentCache>().SetRoot(folder.root);
    auto& scenes = world.GetSubsystem<SceneManager>();
    // This untimed load gives even the first timed iteration a full scene to replace.
    scenes.LoadScene(1);
    for (auto _ : state) {
        if (!scenes.LoadScene(1)) {
            state.SkipWithError(scenes.lastError().Message().c_str());
            break;
        }
    }
}

BENCHMARK(BM_LoadScene2000WithPrefabs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene2000Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceScene2000)->Unit(benchmark::kMillisecond);

} // namespace BenchContent

BENCHMARK_MAIN();
