/*
 * Checks which signals the global and the level container declare, what happens when nobody
 * listens, and in what order handlers run. The fixture builds a global container from
 * `GameInstaller` and fires on its bus; level tests put a second container on top with the global
 * one as parent. Dispatch is synchronous: `Fire` returns after the handlers ran, including those
 * of signals fired from inside a handler. The bus reports problems through the log, so the tests
 * read warnings and errors there and clear old entries first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/di/Container.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "game/services/RateGame.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;
using Engine::Log;
using Engine::LogLevel;

// Stand-ins with the subscriptions the flow relies on: the stats tracker fires its statistics
// from inside its completion handler, the manager pays out, the loader moves on.
struct Trace {
    std::vector<std::string> lines;
};
struct StatsTracker {
    Engine::SignalBus* bus;
    Trace* t;
    void OnLevelComplete() {
        t->lines.push_back("tracker: complete");
        // This nested `Fire` happens while `LevelCompleteSignal` is still being delivered. The 3
        // is the kill total that `Manager` writes to the trace.
        bus->Fire(LevelStatsSignal{3, 1, 1, 0, 4});
    }
};
struct Manager {
    Trace* t;
    void LevelComplete() { t->lines.push_back("manager: payout"); }
    void OnLevelStats(const LevelStatsSignal& s) {
        t->lines.push_back("manager: stats " + std::to_string(s.TotalKillCounter));
    }
};
struct Loader {
    Trace* t;
    void LevelComplete() { t->lines.push_back("loader: next"); }
};

class SignalCatalogueTest : public ::testing::Test {
protected:
    // Bindings have to be in place before `Build`, and the bus is fetched from the built
    // container. Clearing the log last keeps entries from this setup out of the counts in the
    // tests.
    void SetUp() override {
        installer.InstallBindings(global);
        global.Build();
        bus = global.Bus();
        Log::ClearEntries();
    }
    ::Test::TestWorld tw;
    // Declared after the test world, so it is destroyed before it.
    Engine::Container global{nullptr, "global"};
    GameInstaller installer;
    Engine::SignalBus* bus = nullptr;
};

TEST_F(SignalCatalogueTest, LoseScreenRewardPathRunsEveryCompletionHandlerBeforeAnyNextLevelHandler) {
    Trace t;
    StatsTracker tracker{bus, &t};
    Manager manager{&t};
    Loader loader{&t};
    // The loader subscribes first but must run last, which shows that its place comes from the
    // order of the two `Fire` calls below and not from the order of subscription.
    bus->Subscribe<LevelLoadNextSignal>(&loader, &Loader::LevelComplete);
    bus->Subscribe<LevelCompleteSignal>(&tracker, &StatsTracker::OnLevelComplete);
    bus->Subscribe(&manager, &Manager::OnLevelStats);
    bus->Subscribe<LevelCompleteSignal>(&manager, &Manager::LevelComplete);

    // What the lose screen does when its rewarded video was watched.
    bus->Fire(LevelCompleteSignal{});
    bus->Fire(LevelLoadNextSignal{});

    // The statistics line stands between the two completion handlers: the tracker's nested signal
    // is delivered in full before the manager gets its payout call.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"tracker: complete", "manager: stats 3", "manager: payout",
                                                 "loader: next"}));
}

TEST_F(SignalCatalogueTest, GlobalDeclarationsCarryTheirPolicies) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing. It
        // lets one loop fire signals of different types.
        void (*fire)(Engine::SignalBus&);
        // True when firing without a listener must log a warning that names the signal; false when
        // it must stay silent.
        bool required;
    };
    // The six signals that drive a level from load to finish need a listener. The other twelve are
    // notifications that may go unheard.
    const Case cases[] = {
        {"LevelLoadSignal", [](Engine::SignalBus& b) { b.Fire<LevelLoadSignal>(); }, true},
        {"LevelStartSignal", [](Engine::SignalBus& b) { b.Fire<LevelStartSignal>(); }, true},
        {"LevelCompleteSignal", [](Engine::SignalBus& b) { b.Fire<LevelCompleteSignal>(); }, true},
        {"LevelFailSignal", [](Engine::SignalBus& b) { b.Fire<LevelFailSignal>(); }, true},
        {"LevelLoadNextSignal", [](Engine::SignalBus& b) { b.Fire<LevelLoadNextSignal>(); }, true},
        {"LevelLoadSameSignal", [](Engine::SignalBus& b) { b.Fire<LevelLoadSameSignal>(); }, true},
        {"ProgressUpdateSignal", [](Engine::SignalBus& b) { b.Fire<ProgressUpdateSignal>(); }, false},
        {"GameMessageSignal", [](Engine::SignalBus& b) { b.Fire<GameMessageSignal>(); }, false},
        {"GamePopupSignal", [](Engine::SignalBus& b) { b.Fire<GamePopupSignal>(); }, false},
        {"ScoreUpdateSignal", [](Engine::SignalBus& b) { b.Fire<ScoreUpdateSignal>(); }, false},
        {"CurrencyUpdateSignal", [](Engine::SignalBus& b) { b.Fire<CurrencyUpdateSignal>(); }, false},
        {"EntityUpdateSignal", [](Engine::SignalBus& b) { b.Fire<EntityUpdateSignal>(); }, false},
        {"GameGestureSignal", [](Engine::SignalBus& b) { b.Fire<GameGestureSignal>(); }, false},
        {"CurrencyAddPopupSignal", [](Engine::SignalBus& b) { b.Fire<CurrencyAddPopupSignal>(); }, false},
        {"CrossedWinSignal", [](Engine::SignalBus& b) { b.Fire<CrossedWinSignal>(); }, false},
        {"ShopItemUnlockSignal", [](Engine::SignalBus& b) { b.Fire<ShopItemUnlockSignal>(); }, false},
        {"RewardItemClaimSignal", [](Engine::SignalBus& b) { b.Fire<RewardItemClaimSignal>(); }, false},
        {"LevelStatsSignal", [](Engine::SignalBus& b) { b.Fire<LevelStatsSignal>(); }, false},
    };
    // The rating prompt of the global part listens to completions; the policies show on a bus
    // where nothing listens.
    global.Resolve<RateGame>()->Dispose();
    for (const auto& c : cases) {
        Log::ClearEntries();
        c.fire(*bus);
        // An undeclared signal would be logged as an error, so a count of zero shows that the
        // declaration exists whatever its policy.
        EXPECT_EQ(Log::Count(LogLevel::Error), 0u) << c.name << " is declared";
        EXPECT_EQ(Log::Contains(c.name, LogLevel::Warning), c.required) << c.name;
    }
}

TEST_F(SignalCatalogueTest, LevelSignalsExistOnlyWithTheLevelContainer) {
    int kills = 0;
    {
        // The inner block limits the life of the level container. Its end takes the level
        // declarations away again, which the last two lines of the test rely on.
        Engine::Container level(&global, "level");
        LevelInstaller levelInstaller;
        levelInstaller.InstallBindings(level);
        Items::ItemsInstaller().InstallBindings(global);
        // The address of `kills` serves as the subscriber's identity, since a lambda has no object
        // of its own to subscribe with.
        level.Bus()->Subscribe<GameSignals::EnemyKilledSignal>(
            &kills, std::function<void(const GameSignals::EnemyKilledSignal&)>([&](const auto& s) {
                EXPECT_EQ(s.KillType, GameSignals::KillType::Ragdoll);
                ++kills;
            }));
        level.Bus()->Fire(
            GameSignals::EnemyKilledSignal{nullptr, GameSignals::KillType::Ragdoll, {1, 2, 3}, true});
        level.Bus()->Fire(GameSignals::PlayerGetsHitSignal{});                          // optional: silent
        level.Bus()->Fire(Items::ItemsInstaller::ItemSignals::ActiveItemChanged{1, 2}); // forwarded up
        // Covers the three signals fired above at once: none was undeclared, and none asked for a
        // listener it did not have.
        EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
    }
    EXPECT_EQ(kills, 1);
    // The same signal that was delivered a moment ago is now fired on the global bus, where it is
    // unknown. The log entry carries the fully qualified type name.
    bus->Fire(GameSignals::EnemyKilledSignal{});
    EXPECT_TRUE(Log::Contains("Korvel::GameSignals::EnemyKilledSignal", LogLevel::Error));
}

// A level consumer gets its level's settings and the run's progress store, which is the same
// object from one level scene to the next; the store had its bus before anyone could use it.
class LevelConsumer : public Engine::Component {
    DR_COMPONENT(LevelConsumer)
public:
    GameConfig* config = nullptr;
    StorageManager* storage = nullptr;
    GameSettings* settings = nullptr;
    // Has to run inside `AddComponent`, because the test reads the pointers directly after that
    // call.
    void Inject(Engine::Injector& in) override {
        config = in.Resolve<GameConfig>();
        storage = in.Resolve<StorageManager>();
        settings = in.Resolve<GameSettings>();
    }
};

TEST_F(SignalCatalogueTest, EachLevelGetsItsOwnContainerAndTheSameGlobalServices) {
    ::Test::TempDir data;
    Engine::DataFolder::Set(data.path());
    int scoreUpdates = 0;
    // Subscribed once on the global bus, outside the loop, so it hears the store during both
    // levels.
    bus->Subscribe<ScoreUpdateSignal>(&scoreUpdates, std::function<void(const ScoreUpdateSignal&)>(
                                                         [&](const ScoreUpdateSignal&) { ++scoreUpdates; }));
    std::vector<StorageManager*> storages;
    for (int load = 0; load < 2; ++load) {
        Engine::Scene& scene = tw.world().CreateScene("1", 1);
        Engine::Container level(&global, "level");
        LevelInstaller levelInstaller;
        // Gives each level a different value, 30 and then 31, so a configuration left over from
        // the first level would be noticed. It is set before the bindings are installed.
        levelInstaller.gameConfig.playerVariables.discSpeed = 30.0f + float(load);
        levelInstaller.InstallBindings(level);
        // The container is attached to the scene and built before the consumer is added, so that
        // the new component can be injected from it.
        level.Attach(scene);
        level.Build();
        auto* consumer = scene.CreateGameObject("consumer")->AddComponent<LevelConsumer>();
        ASSERT_NE(consumer->config, nullptr);
        EXPECT_EQ(consumer->config->playerVariables.discSpeed, 30.0f + float(load));
        storages.push_back(consumer->storage);
        consumer->storage->SetCurrentScore(load + 1);
        // Destroys the consumer along with its scene. The saved storage pointer stays valid
        // because the store belongs to the global container.
        tw.world().UnloadScene(scene);
    }
    EXPECT_EQ(storages[0], global.Resolve<StorageManager>());
    EXPECT_EQ(storages[1], storages[0]);
    // One update per `SetCurrentScore` call, with 1 and then 2. Both arrive on the global bus, so
    // the store did not change buses with the level.
    EXPECT_EQ(scoreUpdates, 2);
    // The temporary folder is local to this test and goes away when it returns, so the preferences
    // are closed while the folder still exists.
    Engine::Prefs::Close();
}

} // namespace
