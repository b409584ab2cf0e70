/*
 * Tests work that a component schedules for later: named delayed calls and coroutine routines.
 * Each test builds a world with a fixed frame length, starts work on a Host, steps the world and
 * checks counters or a log that the callbacks write to. Time advances only through those steps, so
 * expected results follow from counting frames. Owner and work are tied together, so destroying
 * the owner must also drop what it scheduled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduling.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Adds no behaviour; it gives the tests a component that can own calls and routines.
class Host : public Component {
    DR_COMPONENT(Host)
};

// 0.02 s frames keep the arithmetic exact enough to reason about.
constexpr float kStep = 0.02f;

TEST(DelayedCalls, FireOnceAfterDelayAndCancelByName) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    int a = 0, b = 0;
    h->Invoke("A", 0.1f, [&] { ++a; });
    h->Invoke("B", 0.1f, [&] { ++b; });
    EXPECT_TRUE(h->IsInvoking("A"));
    h->CancelInvoke("B");
    EXPECT_FALSE(h->IsInvoking("B"));
    EXPECT_TRUE(h->IsInvoking());
    // Four frames make 0.08 s, short of the 0.1 s delay, and two more make 0.12 s. Skipping the
    // check at exactly five frames keeps float rounding out of the result.
    tw.Step(4);
    EXPECT_EQ(a, 0);
    tw.Step(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    tw.Step(20);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(h->IsInvoking("A"));
}

TEST(DelayedCalls, RepeatingCallsKeepTheirPeriodUntilCancelled) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    std::vector<float> times;
    h->InvokeRepeating("Tick", 0.1f, 0.2f, [&] { times.push_back(Time::time()); });
    tw.StepSeconds(0.75f);
    ASSERT_EQ(times.size(), 4u); // 0.1, 0.3, 0.5, 0.7
    // A call can fire only on a frame boundary, so it may be off by up to one frame of 0.02 s; the
    // extra 0.001 absorbs rounding. Measuring against the ideal times also catches drift that
    // would build up from period to period.
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], 0.1f + 0.2f * i, 0.021f);
    h->CancelInvoke("Tick");
    tw.StepSeconds(1.0f);
    EXPECT_EQ(times.size(), 4u);
}

TEST(DelayedCalls, DieWithTheirComponentAndMayCancelThemselves) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    auto* keeper = tw.CreateWith<Host>("k");
    int fired = 0, selfCancelled = 0;
    h->Invoke("Late", 0.5f, [&] { ++fired; });
    // With no delay and a short period this would fire about ten times in the second below, so a
    // count of one shows that cancelling from inside the callback takes effect.
    keeper->InvokeRepeating("Once", 0.0f, 0.1f, [&] {
        ++selfCancelled;
        keeper->CancelInvoke("Once");
    });
    Destroy(&h->gameObject());
    tw.StepSeconds(1.0f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(selfCancelled, 1);
    // Looks at the queue itself: a cancelled or orphaned entry must be removed, not merely skipped
    // when its time comes.
    EXPECT_EQ(tw.world().invokes().pending(), 0u);
}

TEST(DelayedCalls, ScaledTimeDrivesThem) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    int fired = 0;
    Time::SetTimeScale(0.5f);
    h->Invoke("X", 0.5f, [&] { ++fired; });
    tw.Step(45); // 0.9 s of real time is 0.45 s of game time
    EXPECT_EQ(fired, 0);
    // 55 frames at half speed come to 0.55 s of game time, past the 0.5 s delay.
    tw.Step(10);
    EXPECT_EQ(fired, 1);
}

// The parameters are references held in the coroutine's frame, so the log must live for as long as
// the routine can resume.
Routine Waits(std::vector<std::string>& log, float scaled, float real) {
    log.push_back("begin");
    co_await NextFrame{};
    log.push_back("frame");
    co_await WaitForSeconds{scaled};
    log.push_back("scaled");
    co_await WaitForSecondsRealtime{real};
    log.push_back("real");
}

TEST(Routines, FirstStepRunsInsideStartAndWaitsFollowTheirClock) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    std::vector<std::string> log;
    Time::SetTimeScale(0.5f);
    h->StartRoutine(Waits(log, 0.5f, 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    tw.Step();
    EXPECT_EQ(log.back(), "frame");
    // Taken right after "frame" was logged, since the scaled wait begins in that same resume.
    double realAtScaledWait = tw.world().time().realtime;
    tw.StepUntil([&] { return log.back() == "scaled"; });
    // 0.5 s of game time at scale 0.5 took 1 s of real time.
    EXPECT_NEAR(tw.world().time().realtime - realAtScaledWait, 1.0, 0.03);
    double realAtRealWait = tw.world().time().realtime;
    tw.StepUntil([&] { return log.back() == "real"; });
    // The realtime wait ignores the time scale, so 0.5 s stays 0.5 s. The tolerance of 0.03 allows
    // for one frame of overshoot.
    EXPECT_NEAR(tw.world().time().realtime - realAtRealWait, 0.5, 0.03);
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner-start");
    co_await NextFrame{};
    log.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer-start");
    // Awaiting starts the inner routine at once, within the same call, and suspends this one until
    // the inner routine ends.
    co_await Inner(log);
    log.push_back("outer-end");
}

// Counts before it suspends, so the count is one as soon as it starts and grows by one per resumed
// frame. It has no end of its own and must be stopped from outside.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST(Routines, NestedRoutineResumesItsCaller) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    std::vector<std::string> log;
    h->StartRoutine(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer-start", "inner-start"}));
    // One step finishes both: the caller resumes in the frame in which the inner routine ends,
    // with no extra frame of delay.
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST(Routines, StopDestroyAndDeactivationEndThem) {
    TestWorld tw(kStep);
    auto* a = tw.CreateWith<Host>("a");
    auto* b = tw.CreateWith<Host>("b");
    auto* c = tw.CreateWith<Host>("c");
    int ta = 0, tb = 0, tc = 0;
    RoutineId id = a->StartRoutine(Forever(ta));
    b->StartRoutine(Forever(tb));
    c->StartRoutine(Forever(tc));
    tw.Step(3);
    // One tick from the start plus three from the steps.
    EXPECT_EQ(ta, 4);
    a->StopRoutine(id);
    Destroy(&b->gameObject());
    // Deactivation ends the routine before the next frame, whereas the destroyed object still gets
    // one more resume, hence 4 ticks for this one and 5 for the other.
    c->gameObject().SetActive(false);
    tw.Step(5);
    EXPECT_EQ(ta, 4);
    EXPECT_EQ(tb, 5) << "b still resumed in the frame it was destroyed";
    EXPECT_EQ(tc, 4);
    EXPECT_EQ(tw.world().routines().active(), 0u);
    // An inactive object refuses new routines with a warning.
    EXPECT_FALSE(c->StartRoutine(Forever(tc)));
    EXPECT_TRUE(Log::Contains("inactive", LogLevel::Warning));
}

Routine UntilFlag(bool& flag, int& done) {
    // The lambda captures the flag by reference, so each poll sees its current value; a copy would
    // stay false and the routine would never continue.
    co_await WaitUntil{[&] { return flag; }};
    ++done;
}

TEST(Routines, WaitUntilPolledEachFrame) {
    TestWorld tw(kStep);
    auto* h = tw.CreateWith<Host>("h");
    bool flag = false;
    int done = 0;
    h->StartRoutine(UntilFlag(flag, done));
    tw.Step(3);
    EXPECT_EQ(done, 0);
    // Set between frames, so the poll in the very next step sees it and the routine runs on within
    // that step.
    flag = true;
    tw.Step();
    EXPECT_EQ(done, 1);
}

} // namespace
