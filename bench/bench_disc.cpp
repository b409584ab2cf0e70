// The disc: the main thread's share of one cut of an enemy, and a frame of play with ten discs in
// flight and twenty ragdoll pieces falling (logic and physics, no drawing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"
#include "engine/slicer/SliceKnife.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/flow/Installers.h"
#include "game/weapon/EnemySlicerFast.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "game/weapon/Weapon.h"

using namespace Engine;
using Vantor::EnemySlice;
using Vantor::EnemyStats;

namespace {

// A level's containers around one world, as the game builds them for a level scene.
struct DiscArena {
    Container global{nullptr, "global"};
    Container level{&global, "level"};
    World world;
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;

    DiscArena() {
        gameInstaller.InstallBindings(global);
        global.Build();
        // Discs live for the whole run here, so the arena keeps its ten in the air.
        levelInstaller.gameConfig.playerVariables.discSurviveTime = 1e6f;
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(world.ActiveScene());
        // A closed box of "Floor" surfaces: floor, ceiling and four walls the discs bounce between.
        Wall({0, -0.5f, 0}, {24, 1, 24});
        Wall({0, 8.5f, 0}, {24, 1, 24});
        Wall({-12.5f, 4, 0}, {1, 10, 24});
        Wall({12.5f, 4, 0}, {1, 10, 24});
        Wall({0, 4, -12.5f}, {24, 10, 1});
        Wall({0, 4, 12.5f}, {24, 10, 1});
    }
    void Wall(Vector3 at, Vector3 size) {
        GameObject* w = world.CreateGameObject("Wall");
        w->SetTag("Floor");
        w->SetLayer(10);
        w->transform().SetPosition(at);
        w->AddComponent<BoxCollider>()->size = size;
    }
};

// Ten discs from the shipped template thrown across the arena, bouncing off its walls, while ten
// cut figures (twenty pieces) fall, tumble and come to rest, dropped again every 150 frames.
void BM_FrameTenDiscsTwentyPieces(benchmark::State& state) {
    DiscArena a;
    World& world = a.world;
    // Discs and pieces do not meet here, so all ten discs stay in flight for the whole run.
    Physics::IgnoreLayerCollision(8, 9);
    GameObject* prefab = Resources::Load<GameObject>(world, "prefabs/weapon/Disc", nullptr);
    if (!prefab) return state.SkipWithError("no disc template");
    std::vector<Vantor::Weapon*> discs;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = world.Instantiate(*prefab, {-8.0f + i * 1.7f, 2 + (i % 3), -6}, Math::Identity);
        auto* w = go->GetComponent<Vantor::Weapon>();
        w->Init(0);
        discs.push_back(w);
    }
    std::vector<GameObject*> figures;
    auto spec = std::make_shared<FigureSpec>();
    for (int i = 0; i < 10; ++i) {
        GameObject* f = world.CreateGameObject("Runner");
        f->SetActive(false);
        f->transform().SetPosition({-7.0f + (i % 5) * 3.5f, 0, (i / 5) * 4.0f});
        f->AddComponent<Figure>()->figure = spec;
        f->AddComponent<Ragdoll>();
        f->AddComponent<FigureSlicer>()->asynchronously = false;
        f->SetActive(true);
        figures.push_back(f);
    }
    world.Step(1.0f / 45);
    for (size_t i = 0; i < discs.size(); ++i) {
        Vector3 dir = Math::Normalized(Vector3(0.3f * float(i % 4) - 0.45f, 0.25f, 1));
        discs[i]->transform().LookAt(discs[i]->transform().position() + dir);
        discs[i]->Shoot(dir, 20);
    }
    // Cut every figure at the waist: two falling ragdoll pieces each.
    std::vector<Ragdoll*> pieces;
    for (GameObject* f : figures)
        f->GetComponent<FigureSlicer>()->Slice(
            Plane({0.2f, 1, 0}, f->transform().position() + Vector3(0, 1, 0)), [&](SliceResult& r) {
                for (GameObject* p : {r.resultNeg.get(), r.resultPos.get()})
                    if (p) pieces.push_back(p->GetComponent<Ragdoll>());
            });
    world.Step(1.0f / 45);
    if (pieces.size() != 20) return state.SkipWithError("the figures did not make twenty pieces");
    std::vector<std::pair<Rigidbody*, std::pair<Vector3, Quaternion>>> rest;
    for (Ragdoll* p : pieces)
        for (Rigidbody* rb : p->Bodies())
            rest.push_back({rb, {rb->transform().position(), rb->transform().rotation()}});
    auto drop = [&] {
        for (auto& [rb, pose] : rest) {
            rb->transform().SetPositionAndRotation(pose.first + Vector3(0, 1.5f, 0), pose.second);
            rb->SetVelocity({0, 0, 0.5f});
        }
    };
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 150 == 0) {
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
        world.Step(1.0f / 45);
    }
    int flying = 0;
    for (Vantor::Weapon* d : discs)
        if (Ref<Vantor::Weapon>(d) && !d->rigidbody()->useGravity) ++flying;
    state.counters["discs_flying"] = flying;
    state.counters["pieces"] = double(pieces.size());
    state.counters["bounces"] = [&] {
        int n = 0;
        for (Vantor::Weapon* d : discs)
            n += d->BounceCount();
        return double(n);
    }();
    state.counters["bodies"] = double(world.GetSubsystem<PhysicsWorld>().bodyCount());
}

// All the main thread spends on one cut of an enemy, from the blade's contact to both ragdoll
// pieces live: the cut request (the plane across the blade's motion, the gate, the snapshot of
// the figure's skinned mesh), then, once the worker has cut, taking the result off the queue (the
// pieces built, turned into ragdolls with the figure's motion, the character's death and its
// signals). The cut itself runs on a worker, outside the timing.
void BM_ThrowToCutMainThread(benchmark::State& state) {
    DiscArena a;
    World& world = a.world;
    auto& slicer = world.GetSubsystem<SliceSystem>();
    GameObject* enemyPrefab = Resources::Load<GameObject>(world, "prefabs/enemies/Taunter", nullptr);
    GameObject* discPrefab = Resources::Load<GameObject>(world, "prefabs/weapon/Disc", nullptr);
    if (!enemyPrefab || !discPrefab) return state.SkipWithError("no enemy or disc template");
    const std::vector<GameObject*> kept = world.ActiveScene().GetRootGameObjects();
    int kills = 0;
    double request = 0, delivery = 0;
    int combo = 0;
    for (auto _ : state) {
        // A fresh disc for every cut, as every throw is: one disc's list of the enemies it cut
        // (its combo) would otherwise grow over the whole run and make each kill dearer.
        GameObject* disc = world.Instantiate(*discPrefab, {0, 1.1f, -1}, Math::Identity);
        auto* knife = disc->GetComponent<SliceKnife>();
        auto* weapon = disc->GetComponent<Vantor::Weapon>();
        GameObject* root = world.Instantiate(*enemyPrefab, {0, 0, 0}, Math::Euler(0, 180, 0));
        auto* enemy = root->GetComponent<Vantor::Enemy>();
        enemy->Init();
        world.Step(1.0f / 45);
        auto* cut = root->GetComponentInChildren<Vantor::EnemySlicerFast>();
        // The blade a frame after its contact with a part: moving along +z, blade across it.
        knife->SetEnabled(true);
        disc->transform().SetPosition({0, 1.1f, -0.3f});
        knife->Update();
        disc->transform().SetPosition({0, 1.1f, 0.15f});
        knife->Update();
        auto t0 = std::chrono::steady_clock::now();
        // What the disc's contact records on the enemy: where and which way it was cut, and that
        // this disc is the killer (its combo and the hit signal come from that).
        if (EnemySlice* slice = enemy->GetEnemySlice()) {
            slice->SetSlicePosition(knife->CurrentPosition());
            slice->SetSliceDirection({0, 0, 1});
        }
        if (EnemyStats* stats = enemy->GetEnemyStats()) stats->UpdateBounceCount(weapon, 0);
        Plane plane(Math::Normalized(glm::cross(knife->MoveDirection(), knife->BladeDirection())),
                    knife->CurrentPosition());
        cut->Slice(plane, knife->SliceID, nullptr);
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
        if (enemy && enemy->IsDead()) ++kills;
        state.PauseTiming();
        combo = std::max(combo, int(weapon->EnemiesSliced().size()));
        // Everything the cut left (pieces, and the weapon and hat knocked off into the scene)
        // goes, so every cut meets the same scene.
        const std::vector<GameObject*> roots = world.ActiveScene().GetRootGameObjects();
        for (GameObject* left : roots)
            if (std::find(kept.begin(), kept.end(), left) == kept.end()) world.DestroyImmediate(left);
        world.Step(1.0f / 45);
        state.ResumeTiming();
    }
    if (kills != static_cast<int>(state.iterations())) state.SkipWithError("a cut did not kill the enemy");
    state.counters["request_us"] = request * 1e6 / double(state.iterations());
    state.counters["delivery_us"] = delivery * 1e6 / double(state.iterations());
    state.counters["max_combo"] = double(combo);
    state.counters["roots_left"] = double(world.ActiveScene().GetRootGameObjects().size() - kept.size());
}

} // namespace

BENCHMARK(BM_ThrowToCutMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTenDiscsTwentyPieces)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
