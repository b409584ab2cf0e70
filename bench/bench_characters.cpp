// Characters: animated skinned figures, ray casts among ragdolls, the main thread's share of an
// asynchronous cut, and ragdolls settling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <thread>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/slicer/SliceSystem.h"

#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

// Eleven capsule bones joined by cone-twist joints, kinematic as while animated.
GameObject* MakeRagdoll(World& world, const Vector3& at) {
    struct Bone {
        const char* name;
        int parent;
        Vector3 local;
        float radius, height;
    };
    static const Bone kBones[] = {
        {"Hips", -1, {0, 0.95f, 0}, 0.15f, 0.4f},
        {"Spine", 0, {0, 0.15f, 0}, 0.14f, 0.35f},
        {"Chest", 1, {0, 0.25f, 0}, 0.16f, 0.4f},
        {"Head", 2, {0, 0.35f, 0}, 0.12f, 0.3f},
        {"UpperArm.L", 2, {-0.25f, 0.2f, 0}, 0.06f, 0.3f},
        {"LowerArm.L", 4, {0, -0.3f, 0}, 0.05f, 0.28f},
        {"UpperArm.R", 2, {0.25f, 0.2f, 0}, 0.06f, 0.3f},
        {"LowerArm.R", 6, {0, -0.3f, 0}, 0.05f, 0.28f},
        {"UpperLeg.L", 0, {-0.1f, -0.05f, 0}, 0.08f, 0.45f},
        {"LowerLeg.L", 8, {0, -0.44f, 0}, 0.07f, 0.42f},
        {"UpperLeg.R", 0, {0.1f, -0.05f, 0}, 0.08f, 0.45f},
        {"LowerLeg.R", 10, {0, -0.44f, 0}, 0.07f, 0.42f},
    };
    GameObject* root = world.CreateGameObject("Figure");
    root->transform().SetPosition(at);
    std::vector<GameObject*> made;
    for (const Bone& b : kBones) {
        Transform* parent = b.parent < 0 ? &root->transform() : &made[b.parent]->transform();
        GameObject* go = world.CreateGameObject(b.name, parent);
        go->transform().SetLocalPosition(b.local);
        go->SetLayer(9);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = b.radius;
        c->height = b.height;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        if (b.parent >= 0)
            go->AddComponent<CharacterJoint>()->connectedBody = made[b.parent]->GetComponent<Rigidbody>();
        made.push_back(go);
    }
    return root;
}

struct Crowd {
    World world;
    std::vector<GameObject*> figures;
    explicit Crowd(int count) {
        GameObject* floor = world.CreateGameObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
        for (int i = 0; i < count; ++i)
            figures.push_back(MakeRagdoll(world, {-10.0f + (i % 8) * 2.5f, 0, 2.0f + (i / 8) * 2.5f}));
        world.GetSubsystem<PhysicsWorld>().OnFixedStep(0.02f);
    }
};

// A cast through the crowd with nothing moved since the last one: what every later query of a
// frame pays.
void BM_RaycastAmong40Ragdolls(benchmark::State& state) {
    Crowd crowd(40);
    PhysicsWorld& physics = crowd.world.GetSubsystem<PhysicsWorld>();
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        hits += physics.Raycast({0, 1.2f, -5}, {0, 0, 1}, &hit, 100, 1 << 9, QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(hit);
    }
    if (hits != static_cast<int>(state.iterations())) state.SkipWithError("the ray missed the crowd");
    state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}

// One figure is posed between casts, as an animated enemy is every frame.
void BM_RaycastAmong40RagdollsOneMoved(benchmark::State& state) {
    Crowd crowd(40);
    PhysicsWorld& physics = crowd.world.GetSubsystem<PhysicsWorld>();
    Transform& arm = *crowd.figures[3]->transform().Find("Hips/Spine/Chest/UpperArm.L");
    RaycastHit hit;
    float angle = 0;
    for (auto _ : state) {
        angle += 1;
        arm.SetLocalRotation(Math::Euler(angle, 0, 0));
        physics.Raycast({0, 1.2f, -5}, {0, 0, 1}, &hit, 100, 1 << 9, QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(hit);
    }
}

// Figures as the game builds them: a skinned body, a ragdoll from the humanoid data, running.
GameObject* MakeFigure(World& world, const Vector3& at, bool animated, float cellSize = 0.05f) {
    // One spec (and so one shared mesh) per surface step.
    static std::map<float, std::shared_ptr<FigureSpec>> specs;
    auto& spec = specs[cellSize];
    if (!spec) {
        spec = std::make_shared<FigureSpec>();
        spec->cellSize = cellSize;
    }
    GameObject* go = world.CreateGameObject("Runner");
    go->SetActive(false); // the figure builds when it wakes: give it its spec first
    go->transform().SetPosition(at);
    go->AddComponent<Figure>()->figure = spec;
    if (animated) {
        auto* animator = go->AddComponent<Animator>();
        animator->SetController(Anim::LoadController(world, "anim/controllers/runner.json", nullptr));
        animator->Play("Walk");
    }
    go->AddComponent<Ragdoll>();
    go->SetActive(true);
    return go;
}

// 60 running figures: the animators sample and blend their clips and write the bones, then each
// body computes its bone matrices (what the GPU skins with), as a frame does before drawing.
void BM_Animate60SkinnedFigures(benchmark::State& state) {
    World world;
    std::vector<Animator*> animators;
    std::vector<SkinnedMeshRenderer*> bodies;
    for (int i = 0; i < 60; ++i) {
        GameObject* f = MakeFigure(world, {(i % 10) * 1.5f, 0, (i / 10) * 1.5f}, true);
        animators.push_back(f->GetComponent<Animator>());
        bodies.push_back(f->GetComponent<Figure>()->body());
    }
    world.Step(1.0f / 60);
    std::vector<Matrix4> palette;
    Transform* leg = animators[0]->transform().Find("Hips/UpperLeg.L");
    Quaternion before = leg->localRotation();
    int64_t bones = 0;
    for (auto _ : state) {
        for (Animator* a : animators)
            a->Evaluate(1.0f / 60);
        for (SkinnedMeshRenderer* b : bodies) {
            b->ComputeBoneMatrices(palette);
            bones += int64_t(palette.size());
        }
        benchmark::DoNotOptimize(palette.data());
    }
    if (leg->localRotation() == before) state.SkipWithError("the clips did not move the bones");
    state.counters["bones/frame"] = double(bones) / double(state.iterations());
}

// The same with the vertices skinned on the CPU as well (the fallback, and what a baked pose
// costs): for comparison only.
void BM_Animate60FiguresCpuSkinned(benchmark::State& state) {
    World world;
    std::vector<Animator*> animators;
    std::vector<SkinnedMeshRenderer*> bodies;
    for (int i = 0; i < 60; ++i) {
        GameObject* f = MakeFigure(world, {(i % 10) * 1.5f, 0, (i / 10) * 1.5f}, true);
        animators.push_back(f->GetComponent<Animator>());
        bodies.push_back(f->GetComponent<Figure>()->body());
    }
    world.Step(1.0f / 60);
    std::vector<Mesh> poses(bodies.size());
    for (auto _ : state) {
        for (Animator* a : animators)
            a->Evaluate(1.0f / 60);
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->BakeMesh(poses[i]);
        benchmark::DoNotOptimize(poses[0].positions.data());
    }
    state.counters["vertices/figure"] = double(poses[0].vertexCount());
}

void BM_RaycastAmong40FigureRagdolls(benchmark::State& state) {
    World world;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
    for (int i = 0; i < 40; ++i)
        MakeFigure(world, {-10.0f + (i % 8) * 2.5f, 0, 2.0f + (i / 8) * 2.5f}, false);
    PhysicsWorld& physics = world.GetSubsystem<PhysicsWorld>();
    world.Step(1.0f / 45);
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        // Ragdoll parts are triggers while animated: the cast that looks for them says so.
        hits +=
            physics.Raycast({0, 1.35f, -5}, {0, 0, 1}, &hit, 100, 1 << 9, QueryTriggerInteraction::Collide);
        benchmark::DoNotOptimize(hit);
    }
    if (hits != static_cast<int>(state.iterations())) state.SkipWithError("the ray missed the crowd");
    state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}

// The main thread's share of an asynchronous cut of a 2,000-triangle skinned figure: asking for
// the cut (the mesh snapshot and the plane), then taking the finished result off the queue and
// putting both pieces in the scene. The cut itself runs on a worker, outside the timing. Cuts
// follow each other within a second here, as they do in play, so the worker is still looking at
// its queue; the WorkerAsleep row makes every request wake it, the cost of a first cut after a
// quiet spell.
void AsyncCutMainThread(benchmark::State& state, bool workerAsleep) {
    World world;
    auto& slicer = world.GetSubsystem<SliceSystem>();
    if (workerAsleep) slicer.SetWorkerLinger(std::chrono::seconds(0));
    size_t triangles = 0;
    int pieces = 0;
    double request = 0, delivery = 0;
    for (auto _ : state) {
        GameObject* f = MakeFigure(world, {0, 0, 0}, false, 0.055f);
        auto* cut = f->AddComponent<FigureSlicer>();
        world.Step(1.0f / 45);
        triangles = f->GetComponent<Figure>()->body()->sharedMesh()->triangleCount();
        SliceResult result;
        auto t0 = std::chrono::steady_clock::now();
        cut->Slice(Plane(Vector3(0, 1, 0), -1.05f), [&](SliceResult& r) { result = r; });
        auto t1 = std::chrono::steady_clock::now();
        request += std::chrono::duration<double>(t1 - t0).count();
        while (slicer.pendingCount() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            auto t2 = std::chrono::steady_clock::now();
            slicer.Poll();
            auto t3 = std::chrono::steady_clock::now();
            t1 += t3 - t2;
            delivery += std::chrono::duration<double>(t3 - t2).count();
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (result.sliced) ++pieces;
        for (GameObject* p : {result.resultNeg.get(), result.resultPos.get()})
            if (p) world.DestroyImmediate(p);
        if (Ref<GameObject>(f)) world.DestroyImmediate(f);
    }
    if (pieces != static_cast<int>(state.iterations())) state.SkipWithError("a cut did not make two pieces");
    state.counters["triangles"] = double(triangles);
    state.counters["request_us"] = request * 1e6 / double(state.iterations());
    state.counters["delivery_us"] = delivery * 1e6 / double(state.iterations());
}

void BM_AsyncCutMainThread(benchmark::State& state) { AsyncCutMainThread(state, false); }
void BM_AsyncCutMainThreadWorkerAsleep(benchmark::State& state) { AsyncCutMainThread(state, true); }

// Twenty ragdolls dropped on a floor and left to settle: one physics step, dropped again every
// three seconds so they keep falling, tumbling and coming to rest.
void BM_TwentyRagdollsSettlingStep(benchmark::State& state) {
    World world;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
    std::vector<Ragdoll*> dolls;
    for (int i = 0; i < 20; ++i)
        dolls.push_back(
            MakeFigure(world, {(i % 5) * 2.0f, 0, (i / 5) * 2.0f}, false)->GetComponent<Ragdoll>());
    world.Step(1.0f / 45);
    PhysicsWorld& physics = world.GetSubsystem<PhysicsWorld>();
    // Rest poses of every body, for the drops.
    std::vector<std::pair<Rigidbody*, std::pair<Vector3, Quaternion>>> rest;
    for (Ragdoll* d : dolls)
        for (Rigidbody* rb : d->Bodies())
            rest.push_back({rb, {rb->transform().position(), rb->transform().rotation()}});
    auto drop = [&] {
        for (Ragdoll* d : dolls)
            d->SetAnimated();
        for (auto& [rb, pose] : rest)
            rb->transform().SetPositionAndRotation(pose.first, pose.second);
        physics.OnFixedStep(0.02f);
        for (size_t i = 0; i < dolls.size(); ++i)
            dolls[i]->ConvertToRagdoll({0.3f * float(i % 3), 0, 1.0f}, {0, 0.5f, 0});
    };
    drop();
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 150 == 0) {
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
        physics.OnFixedStep(0.02f);
    }
    state.counters["bodies"] = double(physics.bodyCount());
    state.counters["joints"] = double(world.ActiveScene().FindObjectsOfType<CharacterJoint>().size());
}

} // namespace

BENCHMARK(BM_Animate60SkinnedFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Animate60FiguresCpuSkinned)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastAmong40FigureRagdolls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsyncCutMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsyncCutMainThreadWorkerAsleep)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Three whole drops (150 steps each), so that every run averages the same mix of falling, tumbling
// and lying still, whatever the machine's speed.
BENCHMARK(BM_TwentyRagdollsSettlingStep)->Unit(benchmark::kMicrosecond)->Iterations(450);
BENCHMARK(BM_RaycastAmong40Ragdolls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastAmong40RagdollsOneMoved)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
