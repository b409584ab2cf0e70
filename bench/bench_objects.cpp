// One frame of a busy encounter: three ropes holding weights, the debris of two exploded barrels
// and the nine discs of a gate in flight, stepped as the game steps it (logic, physics with its
// soft-body ropes, delayed calls and tweens; no drawing). The discs are thrown again, the barrels
// blown up again and the weights hung again every second, so each measured frame carries the full
// load. Goal: at most 1.1 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rope/Rope.h"
#include "game/flow/Installers.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Ropes.h"
#include "game/weapon/Weapon.h"

using namespace Engine;
using namespace Vantor;

namespace {

constexpr float kFrame = 1.0f / 45.0f;

struct BusyEncounter {
    // A level's containers around the world, as the game builds them for a level scene.
    Container global{nullptr, "global"};
    Container level{&global, "level"};
    World world;
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    GameObject* discPrefab = nullptr;
    GameObject* barrelPrefab = nullptr;
    GameObject* ropePrefab = nullptr;
    std::vector<Ref<GameObject>> live;
    int discs = 0, ropeElements = 0, debrisBodies = 0;

    BusyEncounter() {
        gameInstaller.InstallBindings(global);
        global.Build();
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(world.ActiveScene());
        Physics::ResetSettings();
        discPrefab = Resources::Load<GameObject>(world, "prefabs/weapon/Disc", nullptr);
        barrelPrefab = Resources::Load<GameObject>(world, "prefabs/objects/Barrel", nullptr);
        ropePrefab = Resources::Load<GameObject>(world, "prefabs/objects/RopeWeight", nullptr);
        GameObject* floor = world.CreateGameObject("Floor");
        floor->SetTag("Floor");
        floor->transform().SetPosition({0, -0.2f, 10});
        floor->AddComponent<BoxCollider>()->size = {12, 0.4f, 40};
        Reset();
    }

    void Reset() {
        for (auto& go : live)
            if (go) world.DestroyImmediate(go.get());
        live.clear();
        discs = ropeElements = debrisBodies = 0;
        for (int i = 0; i < 3; ++i) {
            GameObject* rope =
                world.Instantiate(*ropePrefab, Vector3(-3.0f + 3.0f * i, 0, 14), Math::Identity);
            live.emplace_back(rope);
        }
        world.Step(kFrame); // RopeParent frees the parts
        for (auto* r : world.FindObjectsOfType<RopeConnectedObject>())
            live.emplace_back(&r->gameObject());
        for (auto* r : world.FindObjectsOfType<RopeSolver>())
            live.emplace_back(&r->gameObject());
        for (auto* r : world.FindObjectsOfType<Rope>())
            ropeElements += static_cast<int>(r->elements().size());
        for (int i = 0; i < 2; ++i) {
            GameObject* barrel =
                world.Instantiate(*barrelPrefab, Vector3(-2.0f + 4.0f * i, 0, 8), Math::Identity);
            barrel->GetComponent<ExplosiveObject>()->DoAction();
        }
        world.Step(kFrame);
        for (auto* d : world.FindObjectsOfType<ExplodingObject>()) {
            live.emplace_back(&d->gameObject());
            debrisBodies += static_cast<int>(d->brokenPieces.size());
        }
        // A gate's nine discs: the arriving one and eight copies fanned about it.
        std::vector<Vector3> fan = DiscMultiplier::FanOut(Math::Forward, 9, 10.0f);
        fan.insert(fan.begin(), Math::Forward);
        for (const Vector3& d : fan) {
            GameObject* disc = world.Instantiate(*discPrefab, Vector3(0, 1, 0), Math::Identity);
            auto* weapon = disc->GetComponent<Weapon>();
            weapon->Init(0);
            weapon->Shoot(d, 20.0f);
            live.emplace_back(disc);
            ++discs;
        }
    }
};

void BM_ObjectsBusyFrame(benchmark::State& state) {
    BusyEncounter scene;
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 45 == 0) {
            state.PauseTiming();
            scene.Reset();
            state.ResumeTiming();
        }
        scene.world.Step(kFrame);
    }
    state.counters["discs"] = scene.discs;
    state.counters["ropeElements"] = scene.ropeElements;
    state.counters["debrisBodies"] = scene.debrisBodies;
    state.counters["bodies"] = static_cast<double>(scene.world.GetSubsystem<PhysicsWorld>().bodyCount());
    int torn = 0;
    for (auto* r : scene.world.FindObjectsOfType<Rope>())
        for (const auto& e : r->elements())
            torn += e.torn;
    // The discs fly under the weights: the ropes hold through every measured frame.
    state.counters["tornElements"] = torn;
}

} // namespace

BENCHMARK(BM_ObjectsBusyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
