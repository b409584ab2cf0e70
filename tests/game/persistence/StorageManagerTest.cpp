/*
 * Checks that the player's progress survives in the preferences file and that changes are
 * announced on the signal bus. The fixture points the process-wide data folder at a temporary one,
 * hands the bus to the storage and counts the signals of three types. What reached the disk is
 * seen through a second store on the same file, or by closing Prefs and reading through a new
 * manager.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/di/SignalBus.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace {

using Engine::Prefs;
using Korvel::StorageManager;

class StorageManagerTest : public ::testing::Test {
protected:
    // The folder is set before anything touches the storage, and the signals are declared before
    // anyone subscribes. Each counter's address serves as its subscriber's identity.
    void SetUp() override {
        Engine::DataFolder::Set(dir.path());
        Korvel::GameInstaller::DeclareSignals(bus);
        storage.SetSignalBus(&bus);
        bus.Subscribe<Korvel::ScoreUpdateSignal>(
            &scoreFires,
            std::function<void(const Korvel::ScoreUpdateSignal&)>([this](const auto&) { ++scoreFires; }));
        bus.Subscribe<Korvel::EntityUpdateSignal>(
            &entityFires,
            std::function<void(const Korvel::EntityUpdateSignal&)>([this](const auto&) { ++entityFires; }));
        bus.Subscribe<Korvel::CurrencyUpdateSignal>(&currencyFires,
                                                    std::function<void(const Korvel::CurrencyUpdateSignal&)>(
                                                        [this](const auto&) { ++currencyFires; }));
    }
    // Prefs is shared by the process, so it is closed to keep this folder's file from staying open
    // into the next test.
    void TearDown() override { Prefs::Close(); }

    ::Test::TempDir dir;
    // Declared before storage so that it is destroyed after it; storage keeps a pointer to it.
    Engine::SignalBus bus;
    StorageManager storage;
    int scoreFires = 0, entityFires = 0, currencyFires = 0;
};

TEST_F(StorageManagerTest, FreshInstallReadsDefaultsAndCreatesTheNumericKeys) {
    EXPECT_EQ(storage.CurrentLevel(), 1);
    EXPECT_EQ(storage.Currency(), 0);
    EXPECT_EQ(storage.HighScore(), 1);
    EXPECT_EQ(storage.GiftProgress(), 0.0f);
    EXPECT_FALSE(storage.GameSettingsAvailable());
    EXPECT_FALSE(storage.LoadGameSettings().has_value());

    // The default of -1 tells a missing key from a stored 0 or 1. Reading created the numeric
    // keys, but asking for settings created none.
    Engine::PrefsStore onDisk(std::filesystem::path(dir.path()) / "prefs.db");
    EXPECT_EQ(onDisk.GetInt("LEVELKEY", -1), 1);
    EXPECT_EQ(onDisk.GetInt("CURRENCYKEY", -1), 0);
    EXPECT_EQ(onDisk.GetInt("HIGHSCOREKEY", -1), 1);
    EXPECT_TRUE(onDisk.HasKey("GIFTPROGRESSKEY"));
    EXPECT_FALSE(onDisk.HasKey("GAMESETTINGSKEY"));
}

TEST_F(StorageManagerTest, ProgressPersistsAndTheCurrencySetterFiresNothing) {
    storage.SetCurrentLevel(4);
    storage.SetCurrency(250);
    storage.SetGiftProgress(0.5f);
    storage.SaveGameSettings(R"({"sfx":true,"music":true})");
    EXPECT_EQ(currencyFires, 0);
    Prefs::Close();
    StorageManager next;
    EXPECT_EQ(next.CurrentLevel(), 4);
    EXPECT_EQ(next.Currency(), 250);
    EXPECT_EQ(next.GiftProgress(), 0.5f);
    EXPECT_EQ(next.LoadGameSettings().value_or(""), R"({"sfx":true,"music":true})");
}

TEST_F(StorageManagerTest, TheHighScoreOnlyRisesAndEveryScoreSetFiresOnce) {
    storage.SetCurrentScore(5);
    EXPECT_EQ(storage.HighScore(), 5);
    EXPECT_EQ(scoreFires, 1);
    storage.SetCurrentScore(0);
    storage.SetCurrentScore(3);
    EXPECT_EQ(storage.HighScore(), 5);
    EXPECT_EQ(storage.CurrentScore(), 3);
    // Scores below the record announce themselves too.
    EXPECT_EQ(scoreFires, 3);
}

TEST_F(StorageManagerTest, CurrentEntityIsClampedToTheTotal) {
    struct Case {
        int total, set, stored;
    };
    // The total must be set first, since it is the upper bound. The last case changes neither
    // number and still fires twice.
    const Case cases[] = {{10, 11, 10}, {10, -1, 0}, {10, 4, 4}, {0, 3, 0}, {0, -3, 0}};
    for (const auto& c : cases) {
        entityFires = 0;
        storage.SetTotalEntities(c.total);
        storage.SetCurrentEntity(c.set);
        EXPECT_EQ(storage.CurrentEntity(), c.stored) << c.total << " " << c.set;
        EXPECT_EQ(storage.TotalEntities(), c.total);
        EXPECT_EQ(entityFires, 2) << "one for the total, one for the count";
    }
}

} // namespace
