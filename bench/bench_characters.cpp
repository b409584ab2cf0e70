// Characters: ray casts among many ragdolls.
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_RaycastAmong40Ragdolls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastAmong40RagdollsOneMoved)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
