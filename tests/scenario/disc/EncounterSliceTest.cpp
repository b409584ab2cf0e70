// An encounter played headless through the real input path: the level starts at a tap, the rider
// stops at the encounter, and taps at the screen positions of the enemies throw discs that cut
// them in two. Each kill raises its signals in the game's order (the perfect callout when the
// weak spot was hit, the hit with its combo, the kill), the encounter completes, and the rider
// rides on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Signals.h"
#include "game/player/PathFollower.h"
#include "game/weapon/EnemySlicerFast.h"
#include "support/TestWorld.h"

using namespace Engine;
using Korvel::GameSignals;

namespace {

const char* kScene = "scenes/test/disc_encounter.json";

struct Event {
    std::string what;
    const Vantor::Enemy* enemy = nullptr;
};

TEST(DiscEncounter, TapsAtTheEnemiesSliceThemInSignalOrderAndTheRiderRidesOn) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    // Every cut lands in the frame after it, however busy the machine is.
    world.GetSubsystem<SliceSystem>().SetLockstep(true);
    auto& root = world.GetSubsystem<Korvel::GameRoot>();
    root.BuildGlobal();
    Scene* scene = world.GetSubsystem<SceneManager>().LoadSceneFile(kScene);
    ASSERT_NE(scene, nullptr);
    const float dt = 1.0f / 45.0f;
    world.Step(dt);
    Container* level = root.LevelContainer(*scene);
    ASSERT_NE(level, nullptr);
    SignalBus& bus = *level->Bus();
    std::vector<Event> events;
    int reached = 0, completed = 0, failed = 0;
    bus.Subscribe<GameSignals::EnemySlicedPerfectSignal>(&events,
                                                         [&](const GameSignals::EnemySlicedPerfectSignal& s) {
                                                             events.push_back({"perfect", s.Enemy});
                                                         });
    bus.Subscribe<GameSignals::WeaponHitSignal>(&events, [&](const GameSignals::WeaponHitSignal& s) {
        events.push_back({"hit", s.Enemy});
    });
    bus.Subscribe<GameSignals::EnemyKilledSignal>(&events, [&](const GameSignals::EnemyKilledSignal& s) {
        events.push_back({s.KillType == GameSignals::KillType::Slice ? "killed" : "knocked", s.Enemy});
    });
    bus.Subscribe<GameSignals::SplineTriggerSignal>(
        &events, [&](const GameSignals::SplineTriggerSignal&) { ++reached; });
    bus.Subscribe<GameSignals::EnemiesTriggerCompleteSignal>(
        &events, [&](const GameSignals::EnemiesTriggerCompleteSignal&) { ++completed; });
    bus.Subscribe<Korvel::LevelFailSignal>(&events, [&](const Korvel::LevelFailSignal&) { ++failed; });
    // The cut runs on a worker: each frame leaves it a little real time.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };

    // The first tap starts the level; the rider rides to the encounter and stops there.
    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.5f});
    for (int i = 0; i < 45 * 20 && reached == 0; ++i)
        step(1);
    ASSERT_GT(reached, 0) << "the rider never reached the encounter";
    step(20);
    auto enemies = world.FindObjectsOfType<Vantor::Enemy>();
    ASSERT_FALSE(enemies.empty());
    std::vector<Ref<Vantor::Enemy>> targets(enemies.begin(), enemies.end());

    // One tap per living enemy at a time, at its chest, until none is left.
    for (int attempt = 0; attempt < 12 && failed == 0; ++attempt) {
        Vantor::Enemy* next = nullptr;
        for (auto& e : targets)
            if (e && !e->IsDead()) next = next ? next : e.get();
        if (!next) break;
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        Vector3 chest = next->transform().position() + Vector3(0, 1.1f, 0);
        Vector3 screen = camera->WorldToScreenPoint(chest);
        Input::SimulateTap({screen.x, screen.y});
        step(45);
    }
    EXPECT_EQ(failed, 0);
    for (auto& e : targets) {
        ASSERT_TRUE(e) << "a dead enemy goes only ten seconds after its death";
        EXPECT_TRUE(e->IsDead()) << e->name();
    }

    // Each enemy's signals, in the order they came: [perfect] hit killed, back to back.
    for (auto& e : targets) {
        std::vector<std::string> own;
        size_t first = events.size(), last = 0;
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].enemy == e.get()) {
                own.push_back(events[i].what);
                first = std::min(first, i);
                last = i;
            }
        if (!own.empty() && own.front() == "perfect") own.erase(own.begin());
        EXPECT_EQ(own, (std::vector<std::string>{"hit", "killed"})) << e->name();
        EXPECT_LE(last - first, 2u) << "one kill's signals come together";
    }

    // The encounter completes a second after its last enemy, and the ride goes on.
    for (int i = 0; i < 45 * 3 && completed == 0; ++i)
        step(1);
    EXPECT_GT(completed, 0);
    auto* rider = world.FindObjectOfType<Vantor::PathFollower>();
    ASSERT_NE(rider, nullptr);
    float z = rider->transform().position().z;
    step(45);
    EXPECT_GT(rider->transform().position().z, z + 1.0f);
    bus.UnsubscribeAll(&events);
}

} // namespace
