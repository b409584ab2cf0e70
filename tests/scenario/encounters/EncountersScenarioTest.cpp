// The encounter test level played headless through the real game: the rider stops at each
// encounter, its enemies wake, and what the player does (or does not do) decides the level.
#include <gtest/gtest.h>

#include <functional>

#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/weapon/EnemySlicerFast.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;

namespace {

constexpr const char* kScene = "scenes/test/encounters.json";

class EncounterLevel {
public:
    EncounterLevel() {
        DataFolder::Set(data.path());
        // Every cut lands in the frame after it, however busy the machine is.
        world.GetSubsystem<SliceSystem>().SetLockstep(true);
        auto& root = world.GetSubsystem<Korvel::GameRoot>();
        root.BuildGlobal();
        Scene* scene = Korvel::LoadLevelScene(world, kScene);
        EXPECT_NE(scene, nullptr) << world.GetSubsystem<SceneManager>().lastError().Message();
        world.Step(kStep);
        SignalBus& bus = root.bus();
        bus.Subscribe<Korvel::LevelFailSignal>(this,
                                               [this](const Korvel::LevelFailSignal&) { failed = true; });
        bus.Subscribe<Korvel::LevelCompleteSignal>(
            this, [this](const Korvel::LevelCompleteSignal&) { completed = true; });
        bus.Subscribe<Korvel::ProgressUpdateSignal>(
            this, [this](const Korvel::ProgressUpdateSignal& s) { progress = s.Progress; });
        if (scene) {
            level = root.LevelContainer(*scene)->Bus();
            levelScene = scene->handle();
        }
        level->Subscribe<GameSignals::EnemiesTriggerCompleteSignal>(
            this, [this](const GameSignals::EnemiesTriggerCompleteSignal&) { ++encountersDone; });
        level->Subscribe<GameSignals::PlayerGetsHitSignal>(
            this, [this](const GameSignals::PlayerGetsHitSignal&) { ++hits; });
        level->Subscribe<GameSignals::EnemyKilledSignal>(
            this, [this](const GameSignals::EnemyKilledSignal& s) {
                kills += 1;
                cuts += s.KillType == GameSignals::KillType::Slice;
            });
        encounters = world.ActiveScene().FindObjectsOfType<EnemiesTrigger>();
        Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    }
    ~EncounterLevel() {
        world.GetSubsystem<Korvel::GameRoot>().bus().UnsubscribeAll(this);
        // A failed level restarts at once: its bus went with the old scene, subscriptions and all.
        if (level && world.ActiveScene().handle() == levelScene) level->UnsubscribeAll(this);
    }

    // Steps until the level ends or `seconds` pass, calling `onArrive` once for each encounter the
    // rider reaches, `wait` seconds after it wakes.
    void Play(float seconds, float wait, const std::function<void(EnemiesTrigger&)>& onArrive) {
        std::vector<std::pair<EnemiesTrigger*, float>> seen;
        for (float t = 0; t < seconds && !failed && !completed; t += kStep) {
            world.Step(kStep);
            // The level that ended may already be replaced by its restart.
            if (failed || completed) break;
            for (EnemiesTrigger* e : encounters) {
                if (!e->IsActive()) continue;
                auto it = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == e; });
                if (it == seen.end()) {
                    seen.push_back({e, t});
                    ++arrived;
                } else if (it->second >= 0 && t - it->second >= wait) {
                    it->second = -1;
                    if (onArrive) onArrive(*e);
                }
            }
        }
    }

    // What the disc would do: asks the game's character slicer for a cut through every other
    // enemy (the pieces then take the death), knocks the rest over, and drops every shot in flight.
    void KillEverything(EnemiesTrigger& encounter) {
        int i = 0;
        for (auto& ref : std::vector<Ref<Enemy>>(encounter.Enemies().begin(), encounter.Enemies().end())) {
            Enemy* e = ref.get();
            if (!e) continue;
            EnemyCharacter* c = e->GetEnemyCharacter();
            auto* slicer = c ? c->GetComponent<EnemySlicerFast>() : nullptr;
            if (slicer && i++ % 2 == 0) {
                Vector3 at = c->transform().position() + Vector3(0, 1.0f, 0);
                slicer->Slice(Plane(glm::normalize(Vector3(0.2f, 1, 0)), at), 0, nullptr);
            } else {
                e->ForceDead(30, Vector3(0, 1, 1));
            }
        }
        DropShots();
    }
    void DropShots() {
        for (EnemyShootable* s : world.ActiveScene().FindObjectsOfType<EnemyShootable>())
            if (s->IsActive()) s->Deactivate();
    }

    static constexpr float kStep = 1.0f / 45.0f;
    TempDir data;
    World world;
    SignalBus* level = nullptr;
    uint64_t levelScene = 0;
    std::vector<EnemiesTrigger*> encounters;
    bool failed = false, completed = false;
    float progress = 0;
    int encountersDone = 0, hits = 0, kills = 0, cuts = 0, arrived = 0;
};

TEST(EncounterLevel, ARunnerLeftAloneFailsTheLevel) {
    EncounterLevel l;
    ASSERT_EQ(l.encounters.size(), 5u);
    l.Play(20, 0, nullptr);
    EXPECT_TRUE(l.failed);
    EXPECT_EQ(l.arrived, 1) << "at the first encounter";
    EXPECT_EQ(l.hits, 1) << "the runner reached the rider";
    EXPECT_EQ(l.encountersDone, 0);
}

TEST(EncounterLevel, AShotLeftAloneFailsTheLevel) {
    EncounterLevel l;
    bool shotSeen = false;
    l.Play(40, 1.2f, [&](EnemiesTrigger& e) {
        if (l.arrived == 1) return l.KillEverything(e);
        // The second encounter: only the hoverer goes; the shooter's shot flies on.
        for (auto& ref : e.Enemies())
            if (ref && !dynamic_cast<EnemyShooter*>(ref.get())) ref->ForceDead(10, Vector3(0, 1, 0));
        shotSeen = !l.world.ActiveScene().FindObjectsOfType<EnemyShootable>().empty();
    });
    EXPECT_TRUE(shotSeen) << "the shooter had fired";
    EXPECT_TRUE(l.failed);
    EXPECT_EQ(l.arrived, 2);
    EXPECT_EQ(l.encountersDone, 1);
    EXPECT_EQ(l.hits, 1) << "its shot reached the rider";
}

TEST(EncounterLevel, KillingEveryEnemyCompletesEachEncounterAndTheRiderRidesToTheEnd) {
    EncounterLevel l;
    l.Play(120, 1.2f, [&](EnemiesTrigger& e) { l.KillEverything(e); });
    EXPECT_FALSE(l.failed) << "hits " << l.hits;
    EXPECT_TRUE(l.completed);
    EXPECT_EQ(l.arrived, 5);
    EXPECT_EQ(l.encountersDone, 5);
    EXPECT_EQ(l.kills, 13);
    EXPECT_GE(l.cuts, 5) << "half of them were cut";
    EXPECT_GT(l.progress, 0.95f);
}

} // namespace
