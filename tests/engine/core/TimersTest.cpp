/*
 * Runs one-shot timers in a small test world and checks on which frame their callbacks run and in
 * what order. Timer::Once takes no world argument, so each test builds its TestWorld first, starts
 * timers, then advances with Step. The returned handles report whether a timer is still waiting
 * and can cancel it, even after it has gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Timers.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Frames of 0.1 s of real time; the timer's moment is counted in frames.
int FrameItFires(TestWorld& tw, float seconds, float timeScale) {
    tw.world().time().timeScale = timeScale;
    // Stays -1 when the callback has not run within 40 frames. The lambda captures by reference,
    // so it reads the frame number current when it runs: a 1 s delay at 0.1 s a frame gives 10.
    int fired = -1;
    int frame = 0;
    Timer::Once(seconds, [&] { fired = frame; });
    for (frame = 1; frame <= 40 && fired < 0; ++frame)
        tw.Step();
    return fired;
}

TEST(RealtimeTimers, FireOnRealTimeWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.0f, 0.25f, 4.0f}) {
        SCOPED_TRACE(scale);
        TestWorld tw(0.1f);
        EXPECT_EQ(FrameItFires(tw, 1.0f, scale), 10);
    }
    // A long hitch caps game time, not real time.
    TestWorld tw(2.0f);
    bool fired = false;
    Timer::Once(1.5f, [&] { fired = true; });
    tw.Step();
    EXPECT_TRUE(fired);
    EXPECT_LT(tw.world().time().time, 1.0);
}

TEST(RealtimeTimers, FireInDueOrderAndCancelledOrOrphanedOnesNever) {
    TestWorld tw(0.1f);
    std::vector<int> order;
    auto* owner = tw.Create("owner");
    TimerHandle later = Timer::Once(0.3f, [&] { order.push_back(3); });
    // Equal delays must keep the order in which the timers were started, hence 21 before 22 below.
    TimerHandle tieA = Timer::Once(0.2f, [&] { order.push_back(21); });
    TimerHandle tieB = Timer::Once(0.2f, [&] { order.push_back(22); });
    TimerHandle cancelled = Timer::Once(0.1f, [&] { order.push_back(-1); });
    TimerHandle orphan = Timer::Once(
        0.1f, [&] { order.push_back(-2); }, owner);
    Timer::Once(0.0f, [&] {
        order.push_back(0);
        // Started by a callback: waits for a later frame even with no delay.
        Timer::Once(0.0f, [&] { order.push_back(100); });
    });
    EXPECT_TRUE(cancelled.IsPending());
    cancelled.Cancel();
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsPending());
    tw.world().Destroy(owner);

    tw.Step(); // 0.1 s
    EXPECT_EQ(order, (std::vector<int>{0}));
    EXPECT_FALSE(orphan.IsPending()) << "its owner was being destroyed";
    tw.Step(); // 0.2 s
    EXPECT_EQ(order, (std::vector<int>{0, 100, 21, 22}));
    EXPECT_FALSE(tieA.IsPending());
    EXPECT_TRUE(later.IsPending());
    tw.Step(3);
    EXPECT_EQ(order, (std::vector<int>{0, 100, 21, 22, 3}));
    // Cancelled and orphaned timers must leave the queue too, not merely stay silent.
    EXPECT_EQ(tw.world().GetSubsystem<RealtimeTimers>().pending(), 0u);

    TimerHandle none;
    none.Cancel();
    EXPECT_FALSE(none.IsPending());
}

TEST(RealtimeTimers, AHandleOutlivingItsWorldIsHarmless) {
    TimerHandle h;
    {
        TestWorld tw;
        h = Timer::Once(5, [] {});
        EXPECT_TRUE(h.IsPending());
    }
    EXPECT_FALSE(h.IsPending());
    h.Cancel();
}

} // namespace
