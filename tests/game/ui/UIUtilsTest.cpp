#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "game/ui/UIUtils.h"
#include "support/TestWorld.h"

namespace {

using Korvel::UIUtils;

TEST(UIUtils, ShortNumbersSwitchUnitAtTheirBoundaries) {
    struct Case {
        int32_t num;
        const char* text;
    };
    for (Case c :
         {Case{0, "0"}, Case{999, "999"}, Case{1000, "1.0K"}, Case{1550, "1.5K"}, Case{999999, "1000.0K"},
          Case{1000000, "1.0M"}, Case{2500000, "2.5M"}, Case{999999999, "1.0B"}, Case{1000000000, "1.0B"},
          Case{2147483647, "2.1B"}, Case{-5, "-5"}})
        EXPECT_EQ(UIUtils::MakeKmb(c.num), c.text) << c.num;
}

// A component to run the count on, as a display would.
class Host : public Engine::Component {
    DR_COMPONENT(Host)
};
REGISTER_COMPONENT(Host) {}

TEST(UIUtils, TheCountRisesStepByStepToExactlyItsEndAndCompletesOnceAfterItsDuration) {
    TestWorld tw;
    Host* host = tw.CreateWith<Host>("Host");
    std::vector<int32_t> seen;
    int completes = 0;
    host->StartRoutine(UIUtils::IncrementScore(
        0, 10, 0.25f, [&](int32_t v) { seen.push_back(v); }, [&] { ++completes; }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0) << "the first update comes at once with the start value";
    int frames = 0;
    while (completes == 0 && frames < 100) {
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(completes, 1);
    // 0.25 s at 1/45 s a frame is 12 frames (11.25 rounded up).
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(seen.back(), 10);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1], seen[i]);
    tw.Step(5);
    EXPECT_EQ(completes, 1);

    // No duration: the end value and the completion inside the start call.
    seen.clear();
    host->StartRoutine(UIUtils::IncrementScore(
        3, 7, 0, [&](int32_t v) { seen.push_back(v); }, [&] { ++completes; }));
    EXPECT_EQ(seen, std::vector<int32_t>{7});
    EXPECT_EQ(completes, 2);

    // Downwards, and a host that goes away stops its count without completing it.
    seen.clear();
    host->StartRoutine(UIUtils::IncrementScore(
        100, 0, 1, [&](int32_t v) { seen.push_back(v); }, [&] { ++completes; }));
    tw.Step(3);
    EXPECT_GT(seen.back(), 0);
    Engine::Destroy(host->gameObject());
    tw.Step(60);
    EXPECT_EQ(completes, 2);
}

} // namespace
