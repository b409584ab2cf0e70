/*
 * Runs a small level to check how the path control turns signals into riding, stopping and
 * completing. The level start sets the follower going, a trigger node halts it, and the completion
 * signal with the same number lets it ride on to the end, where the level completes once. A fail
 * ends all of this. Level wires the containers, path, encounter and rider and records the progress
 * and completion signals that the tests read.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/Installers.h"
#include "game/player/PlayerPathControl.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel;
using namespace Korvel::PathCreator;
using Vantor::EnemiesTrigger;
using Vantor::PathFollower;
using Vantor::PlayerPathControl;

namespace {

// A level in miniature: global and level containers, a straight path with a trigger node at the
// second node, and the rider with its path control.
struct Level {
    // The containers outlive the world, as the game's do: objects unsubscribe while they go.
    Container global{nullptr, "global"};
    // Takes the address of global, so it must be declared after it.
    Container level{&global, "level"};
    TestWorld tw{0.02f};
    GameInstaller gameInstaller;
    LevelInstaller levelInstaller;
    Path* path = nullptr;
    std::vector<Node*> nodes;
    PathFollower* follower = nullptr;
    PlayerPathControl* control = nullptr;
    EnemiesTrigger* encounter = nullptr;
    SignalBus* bus = nullptr;
    std::vector<float> progress;
    int completes = 0;

    Level() {
        gameInstaller.InstallBindings(global);
        global.Build();
        // Written before InstallBindings, so whatever the installer binds from the config already
        // carries the half second.
        levelInstaller.gameConfig.playerVariables.waitTimeBeforeTrigger = 0.5f;
        level.InstallSignalBus();
        levelInstaller.InstallBindings(level);
        level.Build();
        level.Attach(tw.scene());
        bus = level.Bus();
        // The batch stays open until the node trigger, the encounter number and the rider's path
        // and follower are all assigned, so nothing needs to start half wired.
        tw.world().BeginActivationBatch();
        path = tw.CreateWith<Path>("Path");
        auto* block = tw.Create("Block", &path->transform());
        block->AddComponent<Block>();
        for (float z : {0.0f, 5.0f, 10.0f}) {
            auto* n = tw.Create("Node", &block->transform());
            n->transform().SetPosition({0, 0, z});
            nodes.push_back(n->AddComponent<Node>());
        }
        nodes[1]->isTrigger = true;
        nodes[1]->triggerIndex = 7;
        encounter = tw.Create("Trigger", &block->transform())->AddComponent<EnemiesTrigger>();
        encounter->trigger = 7;
        auto* rider = tw.Create("Rider");
        follower = rider->AddComponent<PathFollower>();
        follower->path = path;
        control = rider->AddComponent<PlayerPathControl>();
        control->_pathFollower = follower;
        tw.world().EndActivationBatch();
        path->CreatePath();
        bus->Subscribe<ProgressUpdateSignal>(
            this, [this](const ProgressUpdateSignal& s) { progress.push_back(s.Progress); });
        bus->Subscribe<LevelCompleteSignal>(this, [this](const LevelCompleteSignal&) { ++completes; });
    }
    // The handlers capture this, so they must leave the bus before the members they write to are
    // destroyed.
    ~Level() { bus->UnsubscribeAll(this); }
};

TEST(RideControl, StopsAtTriggerUntilItsEncounterCompletesThenFinishesOnce) {
    Level l;
    l.tw.Step(3);
    EXPECT_FALSE(l.follower->follow) << "idle until the level starts";
    // back() needs at least one progress signal to have arrived while the rider was still idle.
    EXPECT_EQ(l.progress.back(), 0.0f);
    l.bus->Fire(LevelStartSignal{});
    EXPECT_TRUE(l.follower->follow);
    ASSERT_TRUE(l.tw.StepUntil([&] { return l.encounter->IsActive(); }, 200));
    EXPECT_FALSE(l.follower->follow);
    EXPECT_EQ(l.control->CurrentTrigger(), 7);
    // The encounter holds no enemies, so it is already complete when it becomes active; what keeps
    // the rider standing is the wait alone.
    EXPECT_TRUE(Log::Contains("Trigger Complete", LogLevel::Info));
    float stoppedAt = l.follower->transform().position().z;
    // 0.45 s stays just below the configured 0.5 s, and the further 0.1 s below passes it.
    l.tw.StepSeconds(0.45f);
    EXPECT_EQ(l.follower->transform().position().z, stoppedAt) << "waits waitTimeBeforeTrigger";
    l.tw.StepSeconds(0.1f);
    EXPECT_TRUE(l.follower->follow);
    l.tw.StepSeconds(3.0f);
    EXPECT_EQ(l.completes, 1);
    for (float p : l.progress)
        EXPECT_LT(p, 1.0f);

    // A late completion of the same encounter (its last shot gone after the end) rides nowhere.
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{7});
    EXPECT_FALSE(l.follower->follow);
    l.follower->loop = true; // nor does passing the end again
    // Follow is forced on with loop set, so the rider really passes the end again and completes
    // would reach 2 without a guard.
    l.follower->follow = true;
    l.tw.StepSeconds(3.0f);
    EXPECT_EQ(l.completes, 1) << "a level completes once";
}

TEST(RideControl, OnlyTheMatchingCompletionReleasesTheRider) {
    Level l;
    l.encounter->trigger = 99; // nobody answers trigger 7
    l.bus->Fire(LevelStartSignal{});
    // The trigger node at z 5 is reached in about half a second, so the rider has long been
    // standing there when the completions are fired.
    l.tw.StepSeconds(1.5f);
    ASSERT_FALSE(l.follower->follow);
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{3});
    l.tw.Step(5);
    EXPECT_FALSE(l.follower->follow);
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{7});
    // No frame is stepped after the matching signal: the release happens inside Fire.
    EXPECT_TRUE(l.follower->follow);
}

TEST(RideControl, AfterAFailNothingMoreFires) {
    Level l;
    l.encounter->trigger = 99;
    l.bus->Fire(LevelStartSignal{});
    l.tw.StepSeconds(1.5f);
    l.bus->Fire(LevelFailSignal{});
    EXPECT_TRUE(l.control->LevelFailed());
    EXPECT_EQ(l.follower->moveSpeed, 0.0f);
    // This completion matches the trigger the rider stands at and would release it if the level
    // had not failed.
    l.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{7});
    EXPECT_FALSE(l.follower->follow);
    l.follower->follow = true; // even a forced ride to the end completes nothing
    // The fail set the speed to 0. Without restoring it the rider would never reach the end, and
    // the check for zero completes would prove nothing.
    l.follower->moveSpeed = 10.0f;
    l.tw.StepSeconds(3.0f);
    EXPECT_EQ(l.completes, 0);
}

TEST(RideControl, WithoutStopOnTriggerTheRiderRidesThrough) {
    Level l;
    l.control->stopOnTrigger = false;
    // Nobody completes trigger 7 here, so reaching the end shows that the rider never waited for
    // it.
    l.encounter->trigger = 99;
    l.bus->Fire(LevelStartSignal{});
    l.tw.StepSeconds(3.0f);
    EXPECT_EQ(l.completes, 1);
}

} // namespace
