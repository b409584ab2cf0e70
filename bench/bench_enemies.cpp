// The heaviest encounter: twelve enemies of every kind, awake (runners running, hoverers drifting,
// shooters turning, everyone animated with their kinematic ragdoll bodies following the bones)
// and six shots in flight. One frame of logic, physics and animation, without drawing.
#include <benchmark/benchmark.h>

#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/flow/Installers.h"
#include "game/player/Player.h"

using namespace Engine;
using namespace Vantor;

namespace {

constexpr float kStep = 1.0f / 45.0f;

struct HeavyEncounter {
    Container global{nullptr, "global"};
    Container level{&global, "level"};
    Korvel::GameInstaller gameInstaller;
    Korvel::LevelInstaller levelInstaller;
    World world;
    EnemiesTrigger* trigger = nullptr;
    std::vector<EnemyShooter*> shooters;
    std::vector<EnemyShootable*> shots;
    int enemies = 0;

    HeavyEncounter() {
        gameInstaller.InstallBindings(global);
        global.Build();
        levelInstaller.gameConfig.playerVariables.accessoryPick = 1;
        level.InstallSignalBus();
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(world.ActiveScene());
        world.BeginActivationBatch();
        trigger = world.CreateGameObject("Trigger")->AddComponent<EnemiesTrigger>();
        trigger->trigger = 1;
        // Far down the track, so runners run and shots fly for the whole measurement.
        GameObject* rider = world.CreateGameObject("Player");
        rider->transform().SetPosition({0, 0, -400});
        auto* player = rider->AddComponent<Player>();
        GameObject* head = world.CreateGameObject("Head", &rider->transform());
        head->transform().SetLocalPosition({0, 1.6f, 0});
        player->playerHead = &head->transform();
        const char* kinds[] = {"Runner",  "Taunter", "Hoverer", "Shielded", "Shooter",  "Runner",
                               "Taunter", "Hoverer", "Shooter", "Runner",   "Shielded", "Shooter"};
        for (int i = 0; i < 12; ++i) {
            ContentError error;
            GameObject* prefab = Resources::Load<GameObject>(
                world, std::string("prefabs/enemies/") + kinds[i] + ".json", &error);
            if (!prefab) throw std::runtime_error(error.Message());
            GameObject* go = world.Instantiate(*prefab, Vector3(-5.5f + i, 0, 14 + (i % 3) * 2.0f),
                                               Math::Euler(0, 180, 0), &trigger->transform());
            if (auto* s = go->GetComponent<EnemyShooter>()) {
                s->shootAfterActivation = 1e6f; // its shots are made below, six and no more
                shooters.push_back(s);
            }
            if (auto* m = go->GetComponent<EnemyMover>()) m->moveSpeed = 0.5f;
            ++enemies;
        }
        world.EndActivationBatch();
        world.Step(kStep);
        level.Bus()->Fire(Korvel::GameSignals::SplineTriggerSignal{1});
        for (int i = 0; i < 6; ++i) {
            EnemyShooter* s = shooters[i % shooters.size()];
            s->WeaponRange()->RangedAttack(trigger, 0.5f, 15, true, s);
        }
        world.Step(kStep);
        for (EnemyShootable* shot : world.ActiveScene().FindObjectsOfType<EnemyShootable>())
            if (shot->IsActive()) shots.push_back(shot);
    }
};

void BM_HeaviestEncounterFrame(benchmark::State& state) {
    HeavyEncounter e;
    if (e.shots.size() != 6 || e.trigger->Enemies().size() != 12) {
        state.SkipWithError("the encounter is not what the benchmark says");
        return;
    }
    for (int i = 0; i < 45; ++i) // settle past the first frames' one-off work
        e.world.Step(kStep);
    Vector3 before = e.shots[0]->transform().position();
    for (auto _ : state)
        e.world.Step(kStep);
    state.counters["enemies"] = double(e.trigger->Enemies().size());
    state.counters["shots_flying"] = double(e.trigger->ShootableCount());
    state.counters["shot_moved"] = double(glm::distance(before, e.shots[0]->transform().position()));
}
// A fixed count of frames, so that every run covers the same stretch of the encounter.
BENCHMARK(BM_HeaviestEncounterFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
