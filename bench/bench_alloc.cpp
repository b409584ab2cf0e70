// Heap allocations in a steady frame, counted by replacing the global operator new: a ride along
// the test track (the whole frame with input, the HUD's draw list and the render queue on the null
// device), the level-sized render scene on its own, a static interface screen, and one physics
// step with 300 bodies. allocs_per_frame / allocs_per_step are the figures; the goal is 0. Bullet
// allocates through its own hook (btAlignedAlloc, not operator new): those are counted too, and
// shown apart as bullet_allocs.
//   build/bench/bench/bench_alloc
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocs{0};
// DISCRAIL_ALLOC_TRACE=1 prints the call stack (addresses, for addr2line) of each allocation
// counted in the first measured frame, DISCRAIL_ALLOC_TRACE=all in every one: where to look when a
// count is not 0.
bool g_trace = false;

void Trace() {
    void* frames[12];
    int n = backtrace(frames, 12);
    Dl_info info;
    std::fprintf(stderr, "alloc:");
    for (int i = 1; i < n; ++i)
        if (dladdr(frames[i], &info) && info.dli_fbase)
            std::fprintf(stderr, " %s+%#lx", info.dli_fname,
                         (unsigned long)((char*)frames[i] - (char*)info.dli_fbase));
    std::fprintf(stderr, "\n");
}

void* Allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocs.fetch_add(1, std::memory_order_relaxed);
        if (g_trace) {
            g_trace = false; // Trace itself may allocate
            Trace();
            g_trace = true;
        }
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
std::atomic<uint64_t> g_bulletAllocs{0};
void* BulletAllocate(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocs.fetch_add(1, std::memory_order_relaxed);
        g_bulletAllocs.fetch_add(1, std::memory_order_relaxed);
        if (g_trace) {
            g_trace = false;
            Trace();
            g_trace = true;
        }
    }
    return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }
const bool g_bulletHooked = (btAlignedAllocSetCustom(BulletAllocate, BulletFree), true);
} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace Engine;

namespace {

// Counts the allocations of `work` over the timed iterations only.
template <typename F>
void CountAllocations(benchmark::State& state, const char* counter, F&& work) {
    uint64_t total = 0, bullet = 0;
    bool first = true;
    for (auto _ : state) {
        g_allocs.store(0);
        g_bulletAllocs.store(0);
        const char* trace = std::getenv("DISCRAIL_ALLOC_TRACE");
        g_trace = trace && (first || std::string_view(trace) == "all");
        g_counting.store(true);
        work();
        g_counting.store(false);
        g_trace = false;
        first = false;
        total += g_allocs.load();
        bullet += g_bulletAllocs.load();
    }
    state.counters[counter] = double(total) / double(state.iterations());
    state.counters["bullet_allocs"] = double(bullet) / double(state.iterations());
}

// The ride runs on the test track, a level scene whose stops hold no enemies: level 1 stops for
// its first runner two seconds in, and with nobody throwing the level fails and loads again, which
// is not a steady frame.
void BM_AllocRideTestTrack(benchmark::State& state) {
    Log::SetConsole(false);
    Screen::SetSize(540, 960);
    World world;
    auto& root = world.GetSubsystem<Korvel::GameRoot>();
    root.BuildGlobal();
    if (!world.GetSubsystem<SceneManager>().LoadSceneFile("scenes/test/track.json")) {
        state.SkipWithError("the test track scene did not load");
        return;
    }
    const float step = 1.0f / 45;
    world.Step(step);
    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    for (int i = 0; i < 90; ++i) // the ride under way, caches and queues at their size
        world.Step(step);
    int frames = 0, fails = 0;
    root.bus().Subscribe<Korvel::LevelFailSignal>(&state, [&](const Korvel::LevelFailSignal&) { ++fails; });
    CountAllocations(state, "allocs_per_frame", [&] {
        // Ride on but never off the end: stay within the first stretch of track.
        world.Step(step);
        ++frames;
    });
    root.bus().UnsubscribeAll(&state);
    state.counters["frames"] = frames;
    // A failed level in the measured frames would make it no steady ride.
    state.counters["fails"] = fails;
}
BENCHMARK(BM_AllocRideTestTrack)->Iterations(300);

void BM_AllocRenderQueue(benchmark::State& state) {
    Log::SetConsole(false);
    Screen::SetSize(540, 960);
    World world;
    GameObject* cam = world.CreateGameObject("Camera");
    cam->transform().SetPosition({0, 4, -6});
    cam->transform().LookAt({0, 1, 12});
    cam->AddComponent<Camera>();
    world.CreateGameObject("Sun")->AddComponent<Light>();
    CharacterOptions co;
    for (int i = 0; i < 20; ++i)
        BuildCharacter(world, co).root->transform().SetPosition({(i % 5 - 2.0f) * 1.4f, 0, 4.0f + i / 5});
    MeshPtr box = MeshBuilder::Box({1, 1, 1});
    auto mat = Material::Create("Toon");
    mat->SetFloat("_Outline", 0.02f);
    for (int i = 0; i < 100; ++i) {
        GameObject* p = world.CreateGameObject("Prop");
        p->transform().SetPosition({(i % 10 - 4.5f) * 1.6f, 0, 2 + (i / 10) * 3.0f});
        p->AddComponent<MeshRenderer>(box, mat);
    }
    GameObject* sparks = world.CreateGameObject("Sparks");
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->rateOverTime = 120;
    ps->startLifetime = {1, 1.5f};
    for (int i = 0; i < 180; ++i) // particles up to their steady count
        world.Step(1.0f / 60);
    CountAllocations(state, "allocs_per_frame", [&] { world.Step(1.0f / 60); });
}
BENCHMARK(BM_AllocRenderQueue)->Iterations(300);

void BM_AllocUiStatic(benchmark::State& state) {
    Screen::SetSize(1080, 1920);
    World world;
    UI::Canvas& canvas = UI::CreateCanvas(world);
    for (int i = 0; i < 40; ++i) {
        UI::RectTransform& e = UI::CreateElement(canvas.rectTransform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0.5f, 0.5f}, {0, float(i * 40 - 800)}, {400, 36});
        e.gameObject().AddComponent<UI::Image>()->shape = UI::Shape::RoundedRectangle;
        UI::RectTransform& l = UI::CreateElement(e, "Label");
        l.Stretch();
        // Longer than a string keeps inline, so a copy of the text would show.
        l.gameObject().AddComponent<UI::Text>()->text = "Label " + std::to_string(i) + " of the screen";
    }
    auto& ui = world.GetSubsystem<UI::UISystem>();
    for (int i = 0; i < 5; ++i)
        ui.BuildDrawList();
    CountAllocations(state, "allocs_per_frame",
                     [&] { benchmark::DoNotOptimize(ui.BuildDrawList().vertices.data()); });
}
BENCHMARK(BM_AllocUiStatic)->Iterations(300);

void BM_AllocPhysicsStep300(benchmark::State& state) {
    World world;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    for (int i = 0; i < 20; ++i) {
        GameObject* zone = world.CreateGameObject("Zone");
        zone->transform().SetPosition({-9.5f + i, 1, 0});
        auto* c = zone->AddComponent<BoxCollider>();
        c->size = {0.5f, 2, 10};
        c->isTrigger = true;
    }
    for (int i = 0; i < 300; ++i) {
        GameObject* go = world.CreateGameObject("Body");
        go->transform().SetPosition({-4.5f + (i % 10), 1.0f + (i / 100) * 1.2f, -4.5f + (i / 10) % 10});
        if (i % 2)
            go->AddComponent<SphereCollider>()->radius = 0.4f;
        else
            go->AddComponent<BoxCollider>()->size = {0.7f, 0.7f, 0.7f};
        go->AddComponent<Rigidbody>();
    }
    PhysicsWorld& physics = world.GetSubsystem<PhysicsWorld>();
    for (int i = 0; i < 50; ++i) // falling and touching: contacts and pairs at their size
        physics.OnFixedStep(0.02f);
    CountAllocations(state, "allocs_per_step", [&] { physics.OnFixedStep(0.02f); });
    state.counters["pairs"] = double(physics.touchingPairCount());
}
BENCHMARK(BM_AllocPhysicsStep300)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
