// The debug options against the real game: the composition root, the shipped level scenes, the
// preferences store and JSON save files in a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/BuildNumberContainer.h"
#include "game/flow/GameRoot.h"
#include "game/framework/DebugOptions.h"
#include "game/items/ItemsStorage.h"
#include "game/persistence/SaveSystemJson.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace {

using Engine::OptionEntry;
using Quillon::Lite::DebugOptions;
namespace fs = std::filesystem;

// The options object is a process-wide singleton, while the world and data folder are new for each
// test. A test that changes an option or hands in a dependency must therefore undo it, or later
// tests start from the wrong state. The destructor body closes the preferences before the members,
// and with them the folder, are destroyed.
class DebugOptionsTest : public ::testing::Test {
protected:
    DebugOptionsTest() { Engine::DataFolder::Set(data.path()); }
    ~DebugOptionsTest() override { Engine::Prefs::Close(); }
    // Called by the tests that need the running game. The others leave it out on purpose, to see
    // how the options behave without one.
    Korvel::GameRoot& Build() {
        auto& root = tw.world().GetSubsystem<Korvel::GameRoot>();
        root.BuildGlobal();
        return root;
    }
    DebugOptions& options = DebugOptions::Current();
    ::Test::TempDir data; // outlives the world, which may still write player data as it goes
    ::Test::TestWorld tw;
};

TEST_F(DebugOptionsTest, TheRegistryListsEveryOptionWithItsKindAndCategoryInOrder) {
    struct Want {
        const char* name;
        OptionEntry::Kind kind;
        const char* category;
        bool readOnly;
    };
    const std::vector<Want> want = {
        {"VersionNumber", OptionEntry::Kind::Text, DebugOptions::kBuildCategory, true},
        {"BuildNumber", OptionEntry::Kind::Int, DebugOptions::kBuildCategory, true},
        {"TargetFrameRate", OptionEntry::Kind::Int, "Run", false},
        {"ShowLogs", OptionEntry::Kind::Bool, "Run", false},
        {"SkipLevels", OptionEntry::Kind::Int, "Vantor", false},
        {"SkipByLevels", OptionEntry::Kind::Action, "Vantor", false},
        {"UnlockAllSkins", OptionEntry::Kind::Action, "Korvel.Items", false},
        {"RemoveAllSavedData", OptionEntry::Kind::Action, "Framework Lite Utils", false},
    };
    const auto& entries = options.registry().entries();
    // Stops the test on a size mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(entries[i].name, want[i].name);
        EXPECT_EQ(entries[i].kind, want[i].kind);
        EXPECT_EQ(entries[i].category, want[i].category);
        EXPECT_EQ(entries[i].readOnly(), want[i].readOnly);
    }
    // Eight options give five categories: repeated names are merged and the order is that of first
    // appearance.
    EXPECT_EQ(options.registry().categories(),
              (std::vector<std::string>{"Build", "Run", "Vantor", "Korvel.Items", "Framework Lite Utils"}));

    // A new option is one call, and reads back through the registry.
    Engine::OptionRegistry extra;
    int value = 3;
    // The option holds a getter and a setter instead of a copy of the value. `setInt(9)` therefore
    // changes the local variable from 3 to 9, and `getInt` reads it back from there.
    extra.AddInt(
        "Test", "Value", [&] { return value; }, [&](int v) { value = v; });
    extra.Find("Value")->setInt(9);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(extra.Find("Value")->getInt(), 9);
    // An unknown name gives null. The other tests dereference the result of `Find` directly and so
    // depend on the names in the table above.
    EXPECT_EQ(extra.Find("Missing"), nullptr);
}

TEST_F(DebugOptionsTest, BuildIdentityComesFromTheBuildAndTheFrameRateOverrideReachesTime) {
    Build();
    auto& r = options.registry();
    EXPECT_EQ(r.Find("BuildNumber")->getInt(),
              Quillon::Lite::BuildNumberContainer::Instance()->BuildNumber());
    EXPECT_EQ(r.Find("BuildNumber")->getInt(), 1) << "content/Quillon/BuildNumber.json";
    EXPECT_FALSE(r.Find("VersionNumber")->getText().empty());
    EXPECT_EQ(r.Find("VersionNumber")->getText(), options.VersionNumber());

    // 45 is the rate expected before any override, so this check fails if another test left its
    // own rate behind.
    EXPECT_EQ(options.TargetFrameRate(), 45);
    r.Find("TargetFrameRate")->setInt(24);
    EXPECT_EQ(Engine::Time::targetFrameRate(), 24);
    EXPECT_EQ(r.Find("TargetFrameRate")->getInt(), 24);
    // Puts the rate back, because the options object outlives this test.
    options.SetTargetFrameRate(45);
}

TEST_F(DebugOptionsTest, ShowLogsReadsAndWritesThePreference) {
    const OptionEntry& showLogs = *options.registry().Find("ShowLogs");
    // The next read creates the key, so its absence has to be established first.
    ASSERT_FALSE(Engine::Prefs::HasKey("SHOWLOGS"));
    // A fresh install answers off and stores the answer.
    EXPECT_FALSE(showLogs.getBool());
    ASSERT_TRUE(Engine::Prefs::HasKey("SHOWLOGS"));
    // The fallback of -1 separates a stored 0 from a missing key, which would otherwise look the
    // same.
    EXPECT_EQ(Engine::Prefs::GetInt("SHOWLOGS", -1), 0);
    showLogs.setBool(true);
    EXPECT_EQ(Engine::Prefs::GetInt("SHOWLOGS"), 1);
    EXPECT_TRUE(showLogs.getBool());
    showLogs.setBool(false);
    EXPECT_EQ(Engine::Prefs::GetInt("SHOWLOGS", -1), 0);
    // Only exactly 1 is on.
    Engine::Prefs::SetInt("SHOWLOGS", 2);
    EXPECT_FALSE(showLogs.getBool());
}

TEST_F(DebugOptionsTest, SkipRaisesTheStoredLevelAndLoadsTheNextLevelThroughTheLevelFlow) {
    Korvel::GameRoot& root = Build();
    auto& scenes = tw.world().GetSubsystem<Engine::SceneManager>();
    Korvel::StorageManager& storage = *root.storageManager();
    // With the default skip of 60 the sum is 5 + 59 + 1 = 65. The second skip, with 2, gives 65 +
    // 1 + 1 = 67.
    storage.SetCurrentLevel(5);
    ASSERT_NE(scenes.LoadScene(1), nullptr);
    tw.Step();
    // The handle identifies the loaded scene, so a change shows that the next level has replaced
    // it, whatever its name.
    uint64_t before = scenes.GetActiveScene().handle();

    options.registry().Find("SkipByLevels")->action();
    // The stored level moves by SkipLevels - 1 at once; the level signal then adds the last one.
    ASSERT_TRUE(tw.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
    tw.Step(5);
    EXPECT_EQ(storage.CurrentLevel(), 65);
    EXPECT_TRUE(Korvel::GameRoot::IsLevelScene(scenes.GetActiveScene())) << scenes.GetActiveScene().name();

    // A shorter skip is the one-line setter away.
    options.registry().Find("SkipLevels")->setInt(2);
    before = scenes.GetActiveScene().handle();
    // Calls the method directly, where the first skip went through the registry's action; both
    // must take the same path.
    options.SkipByLevels();
    ASSERT_TRUE(tw.StepUntil([&] { return scenes.GetActiveScene().handle() != before; }, 300));
    EXPECT_EQ(storage.CurrentLevel(), 67);
    // Restores the default skip on the shared options object.
    options.SetSkipLevels(60);
}

TEST_F(DebugOptionsTest, EraseRemovesTheSaveFileAndItsDigestAndLeavesThePreferencesAlone) {
    Korvel::GameRoot& root = Build();
    Engine::Prefs::SetInt("LEVELKEY", 7);
    // The game's own save system (no digest), and a digested one handed in instead.
    auto& game = *root.global().TryResolve<Quillon::Lite::ISaveSystem>();
    Quillon::Lite::SaveSystemJson digested("Digested", true, [](bool) {});
    // Both elements need the same pointer type for the braced list, hence the cast. The body then
    // runs the same steps with and without a digest file.
    for (Quillon::Lite::ISaveSystem* save : {&game, static_cast<Quillon::Lite::ISaveSystem*>(&digested)}) {
        auto* json = dynamic_cast<Quillon::Lite::SaveSystemJson*>(save);
        ASSERT_NE(json, nullptr);
        SCOPED_TRACE(json->Path().string());
        DebugOptions::AddFrameworkLiteDependencies(save);
        // `Force` writes at once, which the file check below depends on. The stored value is
        // false, so the later checks ask whether the key exists and not what it holds.
        save->SetValue("HAPTICS_ON", false, Quillon::Lite::SaveMode::Force);
        ASSERT_TRUE(fs::exists(json->Path()));
        const fs::path digest = json->Path().string() + "_hash";
        // Works in both directions: the digested system must have written the second file and the
        // game's own must not have.
        EXPECT_EQ(fs::exists(digest), save == &digested);

        options.registry().Find("RemoveAllSavedData")->action();
        EXPECT_FALSE(fs::exists(json->Path()));
        EXPECT_FALSE(fs::exists(digest));
        // Deleting the files is not enough. Values kept in memory would be written back by the
        // save that follows, so the key has to be gone from there too.
        EXPECT_FALSE(save->HasKey("HAPTICS_ON"));
        // What is saved next starts from nothing.
        save->SaveData(Quillon::Lite::SaveMode::Force);
        EXPECT_FALSE(save->HasKey("HAPTICS_ON"));
    }
    // The options were last given the address of `digested`, which is a local, so they must let go
    // of it before the test ends.
    DebugOptions::ForgetDependencies();
    EXPECT_TRUE(fs::exists(fs::path(data.path()) / "prefs.db"));
    // The preferences live in a separate store, `prefs.db`, and the 7 written at the start
    // survives both erasures.
    EXPECT_EQ(Engine::Prefs::GetInt("LEVELKEY"), 7);
}

// The skin configuration's unlock reaches the player's item store of the running game.
TEST_F(DebugOptionsTest, UnlockAllSkinsUnlocksEverySkinOfTheLiveItemStoreOnly) {
    // Run before the game is built, so there is no item store to unlock and the action answers
    // with a warning.
    options.registry().Find("UnlockAllSkins")->action();
    EXPECT_TRUE(Engine::Log::Contains("no item store is alive", Engine::LogLevel::Warning));

    Build();
    Korvel::Items::ItemsStorage* storage = nullptr;
    for (const auto& scene : tw.world().Scenes())
        if (!storage) storage = scene->FindObjectOfType<Korvel::Items::ItemsStorage>();
    ASSERT_NE(storage, nullptr) << "the global part holds the item store";
    // Reads the data from the store again on every call, so the second count reflects what the
    // action changed. Each locked item adds one.
    auto locked = [&] {
        int n = 0;
        for (const auto& d : storage->LoadItemsData())
            n += d.itemLocked;
        return n;
    };
    // Without at least one locked skin the final check for zero would pass even if the action did
    // nothing.
    ASSERT_GT(locked(), 0) << "a fresh player owns only the first skins";
    options.registry().Find("UnlockAllSkins")->action();
    EXPECT_EQ(locked(), 0);
}

TEST_F(DebugOptionsTest, WithoutTheGameOrASaveSystemTheActionsSayWhyAndChangeNothing) {
    // Drops whatever an earlier test may have handed to the shared options object.
    DebugOptions::ForgetDependencies();
    Engine::Prefs::SetInt("LEVELKEY", 5);
    options.SkipByLevels();
    EXPECT_TRUE(Engine::Log::Contains("GameManager is null!", Engine::LogLevel::Warning));
    // The skip has to give up before it touches the stored level, so the 5 written above is still
    // there.
    EXPECT_EQ(Engine::Prefs::GetInt("LEVELKEY"), 5);
    options.RemoveAllSavedData();
    EXPECT_TRUE(Engine::Log::Contains("Save system not found", Engine::LogLevel::Warning));
    // The same message was already logged by the skip above. Without clearing, the last check
    // would pass on that old entry.
    Engine::Log::ClearEntries();
    DebugOptions::AddGameDependencies(nullptr);
    EXPECT_TRUE(Engine::Log::Contains("GameManager is null!", Engine::LogLevel::Warning));
}

} // namespace
