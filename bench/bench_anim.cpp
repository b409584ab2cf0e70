// One animation phase for 60 figures over the shared skeleton (20 transforms each): the shipped
// shielded controller (a full-body base layer and a masked shield-arm layer) with a cross-fade in
// progress on the base layer, and the same load through clip players (two layers, a fade under
// way). A global operator new hook counts allocations inside the timed frames: evaluation must
// make none, and the benchmark fails when it does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};
} // namespace

// The replacements pair malloc with free; GCC cannot see that through the inlined operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace Engine;

namespace {
constexpr float Dt = 1.0f / 45.0f;
constexpr int Figures = 60;

const char* const Bones[] = {"Hips",
                             "Hips/Spine",
                             "Hips/Spine/Chest",
                             "Hips/Spine/Chest/Neck",
                             "Hips/Spine/Chest/Neck/Head",
                             "Hips/Spine/Chest/Shoulder.L",
                             "Hips/Spine/Chest/Shoulder.L/UpperArm.L",
                             "Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L",
                             "Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L",
                             "Hips/Spine/Chest/Shoulder.R",
                             "Hips/Spine/Chest/Shoulder.R/UpperArm.R",
                             "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R",
                             "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R",
                             "Hips/UpperLeg.L",
                             "Hips/UpperLeg.L/LowerLeg.L",
                             "Hips/UpperLeg.L/LowerLeg.L/Foot.L",
                             "Hips/UpperLeg.R",
                             "Hips/UpperLeg.R/LowerLeg.R",
                             "Hips/UpperLeg.R/LowerLeg.R/Foot.R"};

GameObject* Figure(World& world, int i) {
    GameObject* root = world.CreateGameObject("Figure " + std::to_string(i));
    root->transform().SetPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
    for (const char* path : Bones) {
        std::string p = path;
        auto slash = p.rfind('/');
        Transform* parent =
            slash == std::string::npos ? &root->transform() : root->transform().Find(p.substr(0, slash));
        GameObject* bone =
            world.CreateGameObject(p.substr(slash == std::string::npos ? 0 : slash + 1), parent);
        bone->transform().SetLocalPosition({0, p == "Hips" ? 1.0f : -0.3f, 0});
    }
    return root;
}

// Runs the animation phase; the first frames bind, the timed ones must not allocate.
void RunPhase(benchmark::State& state, World& world, const std::vector<Transform*>& probes) {
    auto& system = world.GetSubsystem<AnimationSystem>();
    for (int i = 0; i < 3; ++i)
        system.OnAnimation(Dt, Dt);
    Vector3 before = probes.front()->localEulerAngles();
    // The hook itself counts (a replaced operator new that nobody calls would prove nothing).
    g_allocations = 0;
    g_counting = true;
    delete new std::string(64, 'x');
    g_counting = false;
    if (g_allocations == 0) state.SkipWithError("the allocation hook counts nothing");
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state)
        system.OnAnimation(Dt, Dt);
    g_counting = false;
    // The bones really move: the probe's pose is not what it was before the timed frames.
    if (probes.front()->localEulerAngles() == before) state.SkipWithError("the bones did not move");
    size_t allocations = g_allocations;
    state.counters["figures"] = static_cast<double>(system.driverCount());
    state.counters["bones"] = static_cast<double>(system.driverCount() * std::size(Bones));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["us_per_figure"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Figures,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (allocations > 0) state.SkipWithError("evaluation allocated on the heap");
}

void BM_AnimatorPhase_60Figures(benchmark::State& state) {
    World world;
    auto controller = Anim::LoadController(world, "anim/controllers/shielded", nullptr);
    if (!controller) {
        state.SkipWithError("no shipped controller");
        return;
    }
    std::vector<Transform*> probes;
    for (int i = 0; i < Figures; ++i) {
        GameObject* f = Figure(world, i);
        auto* a = f->AddComponent<Animator>();
        a->SetController(controller);
        a->Play("Idle", 0, static_cast<float>(i) / Figures);
        // A cross-fade that lasts the whole run, so every frame blends two states on the base layer.
        a->CrossFade("Walk", 1e6f, 0);
        probes.push_back(f->transform().Find("Hips/Spine/Chest/Neck/Head"));
    }
    RunPhase(state, world, probes);
}
BENCHMARK(BM_AnimatorPhase_60Figures)->Unit(benchmark::kMicrosecond);

void BM_ClipPlayerPhase_60Figures(benchmark::State& state) {
    World world;
    auto idle = Anim::LoadClip(world, "anim/characters/idle", nullptr);
    auto walk = Anim::LoadClip(world, "anim/characters/walk", nullptr);
    auto hold = Anim::LoadClip(world, "anim/characters/shield_idle", nullptr);
    if (!idle || !walk || !hold) {
        state.SkipWithError("no shipped clips");
        return;
    }
    std::vector<Transform*> probes;
    for (int i = 0; i < Figures; ++i) {
        GameObject* f = Figure(world, i);
        auto* p = f->AddComponent<ClipPlayer>();
        p->SetLayerMask(1, {"Hips/Spine/Chest/Shoulder.L"});
        p->Play(idle)->SetNormalizedTime(static_cast<float>(i) / Figures);
        p->Play(walk, 1e6f); // fading in for the whole run
        p->Play(hold, 0, 1);
        probes.push_back(f->transform().Find("Hips/Spine/Chest/Neck/Head"));
    }
    RunPhase(state, world, probes);
}
BENCHMARK(BM_ClipPlayerPhase_60Figures)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
