// The mesh cutter side by side with CGAL's plane clip and with a streaming lower bound (one pass
// that classifies every vertex and routes every triangle and its vertex data to one side without
// splitting anything), on the same meshes and planes. Allocations are counted by replacing the
// global operator new in this executable only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <thread>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include "../tests/engine/slicer/SliceMeshes.h"
#include "engine/core/World.h"
#include "engine/slicer/ISliceableMeshSource.h"
#include "engine/slicer/MeshCutter.h"
#include "engine/slicer/SliceSystem.h"

static std::atomic<uint64_t> g_allocations{0};

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Engine;

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

struct Subject {
    Mesh mesh;
    CgalMesh welded;
    std::vector<Plane> planes;
};

CgalMesh Welded(const Mesh& m) {
    CgalMesh out;
    std::map<SliceMeshes::WeldedKey, CgalMesh::Vertex_index> ids;
    std::vector<CgalMesh::Vertex_index> map;
    for (auto& p : m.positions) {
        SliceMeshes::WeldedKey k{p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z};
        auto it = ids.find(k);
        if (it == ids.end()) it = ids.emplace(k, out.add_vertex(Kernel::Point_3(p.x, p.y, p.z))).first;
        map.push_back(it->second);
    }
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
            out.add_face(map[sub[i]], map[sub[i + 1]], map[sub[i + 2]]);
    return out;
}

// Planes through the middle half of the mesh, in every direction; the same list for every contender.
std::vector<Plane> Planes(const Mesh& m) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-1, 1);
    Bounds b = m.bounds();
    std::vector<Plane> out;
    while (out.size() < 16) {
        Vector3 n(u(rng), u(rng), u(rng));
        if (glm::length(n) < 0.2f) continue;
        out.emplace_back(n, b.center + Vector3(u(rng), u(rng), u(rng)) * b.extents * 0.4f);
    }
    return out;
}

// Planes across y (the axis of the cylinders, the gear, the tube and the slab's holes), tilted a
// little, through the middle half of the height: every one cuts every wall and makes the whole
// cross-section the cap.
std::vector<Plane> AcrossPlanes(const Mesh& m) {
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> u(-1, 1);
    Bounds b = m.bounds();
    float tilt = 0.2f * b.extents.y / std::max(b.extents.x, b.extents.z);
    std::vector<Plane> out;
    while (out.size() < 16)
        out.emplace_back(Vector3(u(rng) * tilt, 1, u(rng) * tilt),
                         b.center + Vector3(0, u(rng) * b.extents.y * 0.4f, 0));
    return out;
}

struct Kind {
    const char* name;
    Mesh (*make)();
    bool across; // cap-size subjects, cut across their axis
};

// The cap-size table: cylinders whose cut has this many cap points (two per side quad), a gear with half its
// cap corners reflex, a tube whose cap has a hole, and a slab with 100 holes beside the same slab without
// them.
const Kind kKinds[] = {
    {"character part 2k", [] { return SliceMeshes::Limb(0.15f, 0.6f, 24, 42); }, false},
    {"closed 20k", [] { return SliceMeshes::Sphere(1, 100, 101); }, false},
    {"closed 200k", [] { return SliceMeshes::Torus(1, 0.4f, 500, 200); }, false},
    {"cylinder cap 128", [] { return SliceMeshes::Cylinder(1, 2, 64); }, true},
    {"cylinder cap 512", [] { return SliceMeshes::Cylinder(1, 2, 256); }, true},
    {"cylinder cap 2048", [] { return SliceMeshes::Cylinder(1, 2, 1024); }, true},
    {"cylinder cap 4096", [] { return SliceMeshes::Cylinder(1, 2, 2048); }, true},
    {"cylinder cap 8192", [] { return SliceMeshes::Cylinder(1, 2, 4096); }, true},
    {"gear cap 512, half reflex", [] { return SliceMeshes::Prism(SliceMeshes::GearOutline(64, 0.8f, 1), 2); },
     true},
    {"tube cap 4096 with hole", [] { return SliceMeshes::Tube(1, 0.6f, 2, 1024); }, true},
    {"slab 100 holes", [] { return SliceMeshes::Slab(10, 2, 16); }, true},
    {"slab no holes", [] { return SliceMeshes::Slab(10, 2, 0); }, true},
};
constexpr int kCgalKinds = 3; // CGAL is measured on the first three only

Subject& Get(int which) {
    static std::map<int, Subject> cache;
    auto it = cache.find(which);
    if (it != cache.end()) return it->second;
    Subject s;
    s.mesh = kKinds[which].make();
    if (which < kCgalKinds) s.welded = Welded(s.mesh);
    s.planes = kKinds[which].across ? AcrossPlanes(s.mesh) : Planes(s.mesh);
    return cache.emplace(which, std::move(s)).first->second;
}

void Label(benchmark::State& state, const Subject& s) {
    state.SetLabel(std::string(kKinds[state.range(0)].name) + ", " + std::to_string(s.mesh.triangleCount()) +
                   " tris");
}

void BM_Slicer(benchmark::State& state) {
    Subject& s = Get(int(state.range(0)));
    MeshCutter cutter;
    Mesh neg, pos;
    size_t k = 0;
    // Warm up once per plane so the arenas and outputs reach their steady size.
    for (auto& p : s.planes)
        cutter.Cut(s.mesh, p, neg, pos);
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        CutOutcome r = cutter.Cut(s.mesh, s.planes[k++ % s.planes.size()], neg, pos);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(neg.positions.data());
    }
    state.counters["allocs/cut"] = double(g_allocations.load() - before) / double(state.iterations());
    state.counters["cap points"] = double(cutter.stats().capPoints);
    state.counters["cap holes"] = double(cutter.stats().capHoles);
    Label(state, s);
}

// Classify and route only: what any cut must at least do with the same data.
void BM_StreamingLowerBound(benchmark::State& state) {
    Subject& s = Get(int(state.range(0)));
    const Mesh& m = s.mesh;
    const size_t V = m.positions.size();
    std::vector<float> dist(V);
    std::vector<uint8_t> side(V);
    std::vector<uint32_t> mapN(V), mapP(V), oldN, oldP;
    Mesh out[2];
    size_t k = 0;
    for (auto _ : state) {
        const Plane& pl = s.planes[k++ % s.planes.size()];
        for (size_t v = 0; v < V; ++v) {
            float d = glm::dot(pl.normal, m.positions[v]) + pl.distance;
            dist[v] = d;
            side[v] = d < 0 ? 0 : 1;
            mapN[v] = mapP[v] = ~0u;
        }
        oldN.clear();
        oldP.clear();
        for (auto& o : out) {
            o.submeshes.resize(m.submeshes.size());
            for (auto& sm : o.submeshes)
                sm.clear();
        }
        for (size_t si = 0; si < m.submeshes.size(); ++si) {
            const auto& src = m.submeshes[si];
            for (size_t i = 0; i + 2 < src.size(); i += 3) {
                int h = side[src[i]];
                auto& map = h ? mapP : mapN;
                auto& old = h ? oldP : oldN;
                auto& dst = out[h].submeshes[si];
                for (int c = 0; c < 3; ++c) {
                    uint32_t v = src[i + c];
                    if (map[v] == ~0u) {
                        map[v] = uint32_t(old.size());
                        old.push_back(v);
                    }
                    dst.push_back(map[v]);
                }
            }
        }
        for (int h = 0; h < 2; ++h) {
            auto& old = h ? oldP : oldN;
            Mesh& o = out[h];
            o.positions.resize(old.size());
            o.normals.resize(old.size());
            o.uvs.resize(old.size());
            o.boneWeights.resize(m.hasBoneWeights() ? old.size() : 0);
            for (size_t i = 0; i < old.size(); ++i)
                o.positions[i] = m.positions[old[i]];
            for (size_t i = 0; i < old.size(); ++i)
                o.normals[i] = m.normals[old[i]];
            for (size_t i = 0; i < old.size(); ++i)
                o.uvs[i] = m.uvs[old[i]];
            if (m.hasBoneWeights())
                for (size_t i = 0; i < old.size(); ++i)
                    o.boneWeights[i] = m.boneWeights[old[i]];
        }
        benchmark::DoNotOptimize(out[0].positions.data());
        benchmark::DoNotOptimize(out[1].positions.data());
    }
    Label(state, s);
}

// Both halves: clip keeps the negative side, so clip a copy by the plane and another by its opposite.
void BM_CgalClip(benchmark::State& state) {
    Subject& s = Get(int(state.range(0)));
    size_t k = 0;
    for (auto _ : state) {
        const Plane& pl = s.planes[k++ % s.planes.size()];
        state.PauseTiming();
        CgalMesh a = s.welded, b = s.welded;
        state.ResumeTiming();
        Kernel::Plane_3 plane(pl.normal.x, pl.normal.y, pl.normal.z, pl.distance);
        PMP::clip(a, plane, CGAL::parameters::clip_volume(true));
        PMP::clip(b, plane.opposite(), CGAL::parameters::clip_volume(true));
        benchmark::DoNotOptimize(a.number_of_faces() + b.number_of_faces());
        state.PauseTiming();
        a.clear();
        b.clear();
        state.ResumeTiming();
    }
    Label(state, s);
}

// ---- the asynchronous path, main thread against worker ----

class BenchRenderer final : public Component, public ISliceableMeshSource {
    DR_COMPONENT(BenchRenderer)
public:
    MeshPtr mesh;
    int slots = 1;
    MeshPtr GetSharedMesh() const override { return mesh; }
    void SetMesh(MeshPtr m) override { mesh = std::move(m); }
    int MaterialSlotCount() const override { return slots; }
    void AddCutSurfaceSlot() override { ++slots; }
};

class BenchPart final : public Component {
    DR_COMPONENT(BenchPart)
public:
    float mass = 1; // stands in for a body part's collider and body
};

// The worker's hook tells the benchmark, through the request's own data, that the cut is done.
class BenchSlicer final : public ObjectSlicerBase {
    DR_COMPONENT(BenchSlicer)
public:
    std::shared_ptr<std::atomic<bool>> done;
    std::vector<Component*> parts;
    std::unique_ptr<SliceRequestData> PrepareData(const Plane& plane) override {
        return MakeRequestData(plane, parts, done);
    }
    void OnSliceFinishedWorkerThread(bool, std::any& data) override {
        std::any_cast<std::shared_ptr<std::atomic<bool>>&>(data)->store(true);
    }
};

// A 15-part figure of about 2,000 triangles: a part per bone, each with its mesh and a body.
GameObject* Figure(World& world) {
    static const std::shared_ptr<const Mesh> part =
        std::make_shared<Mesh>(SliceMeshes::Limb(0.06f, 0.25f, 8, 9));
    GameObject* root = world.CreateGameObject("figure");
    auto* slicer = root->AddComponent<BenchSlicer>();
    std::vector<Transform*> bones{&root->transform()};
    for (int i = 0; i < 15; ++i) {
        // A chain up the body with limbs hanging off it: parents are earlier parts.
        Transform* parent = bones[i < 4 ? i : (i < 10 ? 3 : 1)];
        GameObject* go = world.CreateGameObject("part" + std::to_string(i), parent);
        go->transform().SetLocalPosition(
            {0.05f * float(i % 3) - 0.05f, i < 4 ? 0.3f : -0.2f, 0.02f * float(i % 2)});
        go->AddComponent<BenchRenderer>()->mesh = std::const_pointer_cast<Mesh>(part);
        slicer->parts.push_back(go->AddComponent<BenchPart>());
        bones.push_back(&go->transform());
    }
    return root;
}

const Plane kFigurePlane(glm::normalize(Vector3(0.1f, 1, 0.05f)), Vector3(0, 0.75f, 0));

// Main-thread time of one asynchronous cut: the request, then the frame that delivers it (both
// pieces built and live, the figure destroyed at its end). The worker's time is left out.
void BM_AsyncCutMainThread(benchmark::State& state) {
    World world;
    world.GetSubsystem<SliceSystem>().SetWorkerCount(1);
    world.Step(1.0f / 45);
    size_t pieces = 0;
    double requestTime = 0, deliverTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* fig = Figure(world);
        auto* slicer = fig->GetComponent<BenchSlicer>();
        slicer->done = std::make_shared<std::atomic<bool>>(false);
        auto done = slicer->done;
        Ref<GameObject> neg, pos;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        slicer->Slice(kFigurePlane, [&](SliceResult& r) {
            neg = r.resultNeg;
            pos = r.resultPos;
        });
        requestTime +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        while (!done->load())
            std::this_thread::yield();
        while (world.GetSubsystem<SliceSystem>().pendingCount() > 0 && !neg) {
            // The request is marked done just after the hook returns.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            state.ResumeTiming();
            auto t1 = std::chrono::steady_clock::now();
            world.Step(1.0f / 45);
            deliverTime +=
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count();
            state.PauseTiming();
        }
        pieces += (neg ? 1 : 0) + (pos ? 1 : 0);
        if (neg) world.DestroyImmediate(neg.get());
        if (pos) world.DestroyImmediate(pos.get());
        world.Step(1.0f / 45);
        state.ResumeTiming();
    }
    state.counters["pieces/cut"] = double(pieces) / double(state.iterations());
    state.counters["request us"] = requestTime / double(state.iterations());
    state.counters["delivery us"] = deliverTime / double(state.iterations());
}

// One copy of the figure, and its destruction at the end of a frame: what delivery spends twice
// on copies and once on the original.
void BM_FigureCopyAndDestroy(benchmark::State& state) {
    World world;
    GameObject* fig = Figure(world);
    world.Step(1.0f / 45);
    double copyTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GameObject* copy = world.Instantiate(*fig, nullptr, false);
        copyTime += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        world.Destroy(copy);
        world.Step(1.0f / 45);
    }
    state.counters["copy us"] = copyTime / double(state.iterations());
}

// An empty frame of the same world, to read the above against.
void BM_EmptyFrame(benchmark::State& state) {
    World world;
    world.Step(1.0f / 45);
    for (auto _ : state)
        world.Step(1.0f / 45);
}

// The cut the asynchronous path moves to the worker, for the same figure and plane.
void BM_FigureCutOnWorker(benchmark::State& state) {
    World world;
    GameObject* fig = Figure(world);
    world.Step(1.0f / 45);
    StaticObjectComponentManager manager(*fig, kFigurePlane, {});
    MeshCutter cutter;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.Cut(cutter));
}

} // namespace

BENCHMARK(BM_AsyncCutMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FigureCopyAndDestroy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FigureCutOnWorker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slicer)->DenseRange(0, int(std::size(kKinds)) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamingLowerBound)->DenseRange(0, int(std::size(kKinds)) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CgalClip)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
