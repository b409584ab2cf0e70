/*
 * Checks the order in which a signal bus calls its handlers, how subscriptions end, and what is
 * logged when a signal has no subscriber or was never declared. The fixture declares three signals
 * with their policies before each test; handlers then append to one shared trace, so a single
 * comparison shows both who was called and when. A signal must be declared before it is subscribed
 * to or fired, on the bus itself or on the parent it forwards to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/SignalBus.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::SignalBus;
using Policy = Engine::SignalBus::Policy;

struct Completed {};
struct Stats {
    int kills = 0;
};
struct Next {};
struct Undeclared {};

// Every entry is the tag followed by the signal, as in "first:stats1", so several recorders can
// share one trace and still be told apart.
struct Recorder {
    std::vector<std::string>* trace;
    std::string tag;
    void OnCompleted() { trace->push_back(tag + ":completed"); }
    void OnStats(const Stats& s) { trace->push_back(tag + ":stats" + std::to_string(s.kills)); }
    void OnNext() { trace->push_back(tag + ":next"); }
};

class SignalBusTest : public ::testing::Test {
protected:
    // Some tests cause warnings and errors deliberately; the console is kept quiet, and the log is
    // emptied because they count its entries. Undeclared is left out of the declarations, which
    // the policy tests depend on.
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearEntries();
        bus.Declare<Completed>(Policy::Required);
        bus.Declare<Stats>(Policy::Optional);
        bus.Declare<Next>(Policy::Required);
    }
    SignalBus bus;
    std::vector<std::string> trace;
};

// A handler that fires from inside a handler sees that signal dispatched completely before the
// outer fire moves on; back-to-back fires (complete, then next) run every completion handler,
// nested ones included, before any next-level handler.
TEST_F(SignalBusTest, NestedFiresCompleteBeforeTheNextHandlerAndBeforeTheNextFire) {
    Recorder stats{&trace, "tracker"}, payout{&trace, "payout"}, loader{&trace, "loader"},
        analytics{&trace, "analytics"};
    struct Tracker {
        SignalBus* bus;
        std::vector<std::string>* trace;
        void OnCompleted() {
            // Entries on both sides of the nested fire show that Stats reached its handler before
            // Fire returned, not after this handler ended.
            trace->push_back("tracker:completed");
            bus->Fire(Stats{7});
            trace->push_back("tracker:after-stats");
        }
    } tracker{&bus, &trace};
    // The signal type is spelled out where the handler takes no argument; OnStats has a parameter
    // from which it can be deduced. Subscription order is call order, so the tracker comes before
    // the payout.
    bus.Subscribe<Completed>(&tracker, &Tracker::OnCompleted);
    bus.Subscribe(&analytics, &Recorder::OnStats);
    bus.Subscribe<Completed>(&payout, &Recorder::OnCompleted);
    bus.Subscribe<Next>(&loader, &Recorder::OnNext);

    bus.Fire<Completed>();
    bus.Fire<Next>();

    EXPECT_EQ(trace, (std::vector<std::string>{"tracker:completed", "analytics:stats7", "tracker:after-stats",
                                               "payout:completed", "loader:next"}));
}

TEST_F(SignalBusTest, HandlerListChangesDuringDispatchNeitherCrashNorSkip) {
    Recorder a{&trace, "a"}, b{&trace, "b"}, c{&trace, "c"}, late{&trace, "late"};
    struct Mutator {
        SignalBus* bus;
        Recorder* removeMe;
        Recorder* addMe;
        void OnCompleted() {
            // Runs while the bus is going through a, mutator, b, c. Two entries vanish and one is
            // added at this point, yet c must still be reached, b must not be called, and late
            // must wait for the next fire.
            bus->Unsubscribe<Completed>(this, &Mutator::OnCompleted); // itself
            bus->Unsubscribe<Completed>(removeMe, &Recorder::OnCompleted);
            bus->Subscribe<Completed>(addMe, &Recorder::OnCompleted);
        }
    } mutator{&bus, &b, &late};
    bus.Subscribe<Completed>(&a, &Recorder::OnCompleted);
    bus.Subscribe<Completed>(&mutator, &Mutator::OnCompleted);
    bus.Subscribe<Completed>(&b, &Recorder::OnCompleted);
    bus.Subscribe<Completed>(&c, &Recorder::OnCompleted);

    bus.Fire<Completed>();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:completed", "c:completed"}))
        << "removed: skipped; added: waits";

    trace.clear();
    // The mutator removed itself in the first round, so late is not subscribed a second time and
    // appears once.
    bus.Fire<Completed>();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:completed", "c:completed", "late:completed"}));
}

TEST_F(SignalBusTest, UnsubscribeRemovesExactlyThatObjectsHandler) {
    // Both objects use the same method, and first listens to three signals: removal has to match
    // the object and the signal together.
    Recorder first{&trace, "first"}, second{&trace, "second"};
    bus.Subscribe<Completed>(&first, &Recorder::OnCompleted);
    bus.Subscribe<Completed>(&second, &Recorder::OnCompleted);
    bus.Subscribe<Next>(&first, &Recorder::OnNext);
    bus.Subscribe(&first, &Recorder::OnStats);

    bus.Unsubscribe<Completed>(&first, &Recorder::OnCompleted);
    bus.Fire<Completed>();
    bus.Fire<Next>();
    bus.Fire(Stats{1});

    EXPECT_EQ(trace, (std::vector<std::string>{"second:completed", "first:next", "first:stats1"}));
}

TEST_F(SignalBusTest, CallableSubscriptionsGoByTokenOrByOwner) {
    int owner = 0, hits = 0;
    auto token = bus.Subscribe<Stats>(
        &owner, std::function<void(const Stats&)>([&](const Stats& s) { hits += s.kills; }));
    bus.Subscribe<Stats>(&owner, std::function<void(const Stats&)>([&](const Stats&) { hits += 100; }));
    // The first fire adds 1 + 100 = 101. With the token's handler gone the second adds 100, making
    // 201, and after UnsubscribeAll the third adds nothing.
    bus.Fire(Stats{1});
    bus.Unsubscribe(token);
    bus.Fire(Stats{1});
    bus.UnsubscribeAll(&owner);
    bus.Fire(Stats{1});
    EXPECT_EQ(hits, 201);
}

struct PolicyCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to; the bus is therefore
    // passed in.
    void (*fire)(SignalBus&);
    bool warning;
    bool error;
};

TEST_F(SignalBusTest, PolicyReports) {
    const PolicyCase cases[] = {
        {"required, no subscriber", [](SignalBus& b) { b.Fire<Completed>(); }, true, false},
        {"optional, no subscriber", [](SignalBus& b) { b.Fire(Stats{}); }, false, false},
        {"undeclared fire", [](SignalBus& b) { b.Fire<Undeclared>(); }, false, true},
        {"undeclared subscribe",
         [](SignalBus& b) {
             // Static, so the address stays valid when Undeclared is fired again after the loop.
             // Its trace pointer is null, so OnNext must not be reached.
             static Recorder r;
             b.Subscribe<Undeclared>(&r, &Recorder::OnNext);
         },
         false, true},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the exact counts of 1 or 0 belong to that case alone.
        Log::ClearEntries();
        c.fire(bus);
        EXPECT_EQ(Log::Count(LogLevel::Warning), c.warning ? 1u : 0u) << c.name;
        EXPECT_EQ(Log::Count(LogLevel::Error), c.error ? 1u : 0u) << c.name;
    }
    Log::ClearEntries();
    bus.Fire<Completed>();
    EXPECT_TRUE(Log::Contains("Completed", LogLevel::Warning)) << "the warning names the class";
    bus.Fire<Undeclared>();
    EXPECT_TRUE(Log::Contains("Undeclared", LogLevel::Error)) << "the error names the class";
}

TEST_F(SignalBusTest, ChildBusForwardsWhatItHasNotDeclaredAndTakesItsOwnDeclarationsAlong) {
    struct LevelOnly {};
    Recorder global{&trace, "global"};
    bus.Subscribe<Next>(&global, &Recorder::OnNext);
    {
        SignalBus level(&bus);
        level.Declare<LevelOnly>(Policy::Optional);
        // Serves as the counter and, through its address, as the owner of the subscription.
        int levelHits = 0;
        level.Subscribe<LevelOnly>(
            &levelHits, std::function<void(const LevelOnly&)>([&](const LevelOnly&) { ++levelHits; }));
        level.Fire<Next>(); // forwarded to the global subscribers
        level.Fire<LevelOnly>();
        EXPECT_EQ(levelHits, 1);
        EXPECT_FALSE(bus.IsDeclared<LevelOnly>());
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"global:next"}));
    Log::ClearEntries();
    // The declaration was made on the child and ended with it, so for the parent this is an
    // undeclared signal.
    bus.Fire<LevelOnly>();
    EXPECT_TRUE(Log::Contains("LevelOnly", LogLevel::Error));
}

} // namespace
