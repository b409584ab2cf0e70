/*
 * Drives a collider through a finish volume, once untagged and once tagged, and counts the
 * level-complete signals that arrive on the bus.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/path/FinishTrigger.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

TEST(FinishVolume, OnlyAFinishTaggedColliderCompletesTheLevel) {
    for (const char* tag : {"Untagged", "Finish"}) {
        // Each tag gets its own container and world, so the counts can't mix.
        Container global{nullptr, "global"};
        Korvel::GameInstaller installer;
        installer.InstallBindings(global);
        global.Build();
        TestWorld tw;
        global.Attach(tw.scene());
        int completes = 0;
        global.Bus()->Subscribe<Korvel::LevelCompleteSignal>(
            &completes, [&](const Korvel::LevelCompleteSignal&) { ++completes; });
        auto* finish = tw.Create("Finish");
        finish->transform().SetPosition({0, 0, 5});
        finish->AddComponent<BoxCollider>()->isTrigger = true;
        finish->AddComponent<Korvel::PathCreator::FinishTrigger>();
        auto* rider = tw.Create("Rider");
        rider->SetTag(tag);
        rider->AddComponent<BoxCollider>();
        auto* body = rider->AddComponent<Rigidbody>();
        body->isKinematic = true;
        // The rider moves 0.2 per step from z 0 to 11.8, right through the finish at z 5. A count
        // of exactly 1 also rules out repeats during the overlap.
        for (int i = 0; i < 60; ++i) {
            rider->transform().SetPosition({0, 0, i * 0.2f});
            tw.Step();
        }
        EXPECT_EQ(completes, std::string(tag) == "Finish" ? 1 : 0) << tag;
        // Locals are destroyed in reverse order, so the container outlives the counter; the
        // subscription that refers to the counter is dropped first.
        global.Bus()->UnsubscribeAll(&completes);
    }
}

} // namespace
