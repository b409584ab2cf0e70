/*
 * Drives the haptic manager against a simulated device that records each vibration it is asked to
 * play, so results are read as entries in that record. Requests arrive as impacts, notifications,
 * engine requests or a feedback step, and all end in the same list. Time moves only when a test
 * steps the world, so cooldown arithmetic is exact to the frame.
 */
#include <gtest/gtest.h>

#include "engine/feedback/FeedbackPlayer.h"
#include "game/services/HapticManager.h"
#include "support/TestWorld.h"

namespace {

using namespace Quillon::Native;

// 10 ms frames: the cooldown edges fall between frames, not on them.
struct HapticRig {
    TestWorld tw{0.01f};
    HapticManager manager{true};
    HapticDesktop& desktop() { return *dynamic_cast<HapticDesktop*>(manager.native()); }
    size_t played() { return desktop().played().size(); }
};

TEST(HapticManager, TheCooldownDropsRequestsDuringAVibrationAndTheFortyFiveMillisecondsAfterIt) {
    HapticRig rig;
    ASSERT_TRUE(rig.manager.HapticOn());
    rig.manager.HapticImpact(HapticImpactType::Heavy); // 80 ms + 45 ms of cooldown
    EXPECT_EQ(rig.played(), 1u);
    // Five frames of 10 ms put the next two requests inside the 80 ms vibration itself.
    rig.tw.Step(5);
    rig.manager.HapticImpact(HapticImpactType::Heavy);               // 50 ms later: dropped
    rig.manager.HapticNotification(HapticNotificationType::Success); // shares the cooldown
    EXPECT_EQ(rig.played(), 1u);
    rig.tw.Step(6); // 110 ms
    rig.manager.HapticImpact(HapticImpactType::Light);
    EXPECT_EQ(rig.played(), 1u) << "still inside the 125 ms";
    // 13 frames make 130 ms, past 80 + 45 = 125. This also shows that a dropped request does not
    // restart the cooldown: the Light one at 110 ms would otherwise block until 110 + 20 + 45 =
    // 175 ms.
    rig.tw.Step(2); // 130 ms
    rig.manager.HapticImpact(HapticImpactType::Heavy);
    ASSERT_EQ(rig.played(), 2u);
    EXPECT_EQ(rig.desktop().played()[0].profile, (HapticProfile{80, 255}));
    EXPECT_FALSE(rig.desktop().played()[0].rumbled) << "no controller here: recorded only";
}

TEST(HapticManager, EachKindPlaysItsFixedProfile) {
    struct Case {
        Engine::HapticRequest request;
        // The first number is the length in milliseconds, the same 80 that the cooldown test
        // counts with for Heavy.
        HapticProfile profile;
    };
    using R = Engine::HapticRequest;
    for (Case c :
         {Case{R::LightImpact, {20, 40}}, Case{R::MediumImpact, {40, 120}}, Case{R::HeavyImpact, {80, 255}},
          Case{R::Success, {100, 120}}, Case{R::Warning, {120, 200}}, Case{R::Error, {180, 220}}}) {
        // A new rig per case, because the cooldown is shared between kinds and would drop the
        // second request of the loop.
        HapticRig rig;
        rig.manager.Request(c.request);
        ASSERT_EQ(rig.played(), 1u);
        EXPECT_EQ(rig.desktop().played()[0].profile, c.profile);
    }
}

TEST(HapticManager, SwitchedOffNothingReachesTheDeviceAndTwoTogglesRestoreTheChoice) {
    HapticRig rig;
    rig.manager.ToggleHaptic();
    EXPECT_FALSE(rig.manager.HapticOn());
    rig.manager.HapticImpact(HapticImpactType::Heavy);
    rig.manager.Request(Engine::HapticRequest::Success);
    EXPECT_EQ(rig.played(), 0u);
    rig.manager.ToggleHaptic();
    EXPECT_TRUE(rig.manager.HapticEnabled());
    // No time has passed since the refused requests, so this one plays only because a request made
    // while switched off starts no cooldown.
    rig.manager.HapticImpact(HapticImpactType::Heavy);
    EXPECT_EQ(rig.played(), 1u);
}

TEST(HapticManager, AnAuthoredFeedbackHapticStepGoesThroughTheSink) {
    HapticRig rig;
    Engine::Haptics::SetSink(&rig.manager);
    auto* fb = rig.tw.CreateWith<Engine::FeedbackPlayer>("Fb");
    Engine::FeedbackStep step;
    step.kind = Engine::FeedbackStepKind::Haptic;
    step.haptic = Engine::HapticRequest::HeavyImpact;
    fb->steps = {step};
    rig.tw.Step();
    fb->Play();
    // Checked without another frame: the step reaches the sink inside Play() itself.
    EXPECT_EQ(rig.played(), 1u);
    // The sink is global while the manager is local to this test, so it must be cleared before the
    // rig goes. The check above is an EXPECT so that a failure still gets here.
    Engine::Haptics::SetSink(nullptr);
}

} // namespace
