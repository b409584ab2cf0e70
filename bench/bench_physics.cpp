// Physics step time for 300 bodies: a pile of boxes and balls falling on a floor among trigger
// volumes, re-dropped every few seconds so the bodies keep moving and touching.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

// Builds the pile once, then lets the timed loop step it and drop it again. The world holds the
// objects; bodies and starts are parallel lists, so bodies[i] goes back to starts[i] on a redrop.
// The ccd flag changes only the bodies' collision mode, which keeps the two runs comparable.
struct Scene300 {
    World world;
    std::vector<Rigidbody*> bodies;
    std::vector<Vector3> starts;

    explicit Scene300(bool ccd) {
        GameObject* floor = world.CreateGameObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        for (int i = 0; i < 20; ++i) {
            // Zones stand 1 apart from x = -9.5 to 9.5, so the middle ten line up with the ten
            // columns of bodies.
            GameObject* zone = world.CreateGameObject("Zone");
            zone->transform().SetPosition({-9.5f + i, 1, 0});
            auto* c = zone->AddComponent<BoxCollider>();
            c->size = {0.5f, 2, 10};
            c->isTrigger = true;
        }
        for (int i = 0; i < 300; ++i) {
            GameObject* go = world.CreateGameObject("Body");
            // A 10 x 10 grid in three layers: i = 257 gives column 7, row 5, layer 2, hence (2.5,
            // 3.4, 0.5). The spacing exceeds every body's size, so none overlap at the start.
            Vector3 p(-4.5f + (i % 10), 1.0f + (i / 100) * 1.2f, -4.5f + (i / 10) % 10);
            go->transform().SetPosition(p);
            if (i % 2)
                go->AddComponent<SphereCollider>()->radius = 0.4f;
            else
                go->AddComponent<BoxCollider>()->size = {0.7f, 0.7f, 0.7f};
            auto* rb = go->AddComponent<Rigidbody>();
            if (ccd) rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
            bodies.push_back(rb);
            starts.push_back(p);
        }
        // This first step runs before timing starts.
        world.GetSubsystem<PhysicsWorld>().OnFixedStep(0.02f);
    }

    void Redrop() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->transform().SetPositionAndRotation(starts[i], Math::Identity);
            // Without clearing both velocities, a body would carry its old motion into the new
            // drop.
            bodies[i]->SetVelocity({0, 0, 0});
            bodies[i]->SetAngularVelocity({0, 0, 0});
        }
    }
};

void RunSteps(benchmark::State& state, bool ccd) {
    Scene300 scene(ccd);
    PhysicsWorld& physics = scene.world.GetSubsystem<PhysicsWorld>();
    int steps = 0;
    double pairs = 0;
    for (auto _ : state) {
        // 150 steps of 0.02 s make 3 simulated seconds between drops; the reset itself is not
        // timed.
        if (++steps % 150 == 0) {
            state.PauseTiming();
            scene.Redrop();
            state.ResumeTiming();
        }
        physics.OnFixedStep(0.02f);
        pairs += static_cast<double>(physics.touchingPairCount());
    }
    state.counters["bodies"] = static_cast<double>(physics.bodyCount());
    // The mean over every step: the pile falls, settles and is dropped again.
    state.counters["pairs"] = pairs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_PhysicsStep300(benchmark::State& state) { RunSteps(state, false); }
void BM_PhysicsStep300Continuous(benchmark::State& state) { RunSteps(state, true); }

} // namespace

BENCHMARK(BM_PhysicsStep300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep300Continuous)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
