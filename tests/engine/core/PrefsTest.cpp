#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DataFolder.h"
#include "support/TestWorld.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Prefs;
using Engine::PrefsStore;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearEntries();
    }
    std::filesystem::path File() const { return std::filesystem::path(dir.path()) / "prefs.db"; }
    ::Test::TempDir dir;
};

TEST_F(PrefsTest, ValuesSurviveReopeningAndReadBackOnlyAsTheirOwnType) {
    {
        PrefsStore store(File());
        EXPECT_TRUE(store.SetInt("LEVELKEY", 7));
        EXPECT_TRUE(store.SetFloat("GIFTPROGRESSKEY", 0.35f));
        EXPECT_TRUE(store.SetString("GAMESETTINGSKEY", R"({"sfx":true,"music":true})"));
        EXPECT_TRUE(store.SetString("it's; DROP TABLE prefs; --", "quote ' and \" kept"));
    }
    PrefsStore store(File());
    EXPECT_EQ(store.GetInt("LEVELKEY", 1), 7);
    EXPECT_EQ(store.GetFloat("GIFTPROGRESSKEY"), 0.35f);
    EXPECT_EQ(store.GetString("GAMESETTINGSKEY"), R"({"sfx":true,"music":true})");
    EXPECT_EQ(store.GetString("it's; DROP TABLE prefs; --"), "quote ' and \" kept");

    struct Case {
        const char* what;
        bool hasKey;
        int32_t asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults asked for: int -1, float -2, string "d".
    const std::pair<const char*, Case> cases[] = {
        {"LEVELKEY", {"int", true, 7, -2.f, "d"}},
        {"GIFTPROGRESSKEY", {"float", true, -1, 0.35f, "d"}},
        {"GAMESETTINGSKEY", {"string", true, -1, -2.f, R"({"sfx":true,"music":true})"}},
        {"MISSING", {"missing", false, -1, -2.f, "d"}},
    };
    for (const auto& [key, c] : cases) {
        EXPECT_EQ(store.HasKey(key), c.hasKey) << c.what;
        EXPECT_EQ(store.GetInt(key, -1), c.asInt) << c.what;
        EXPECT_EQ(store.GetFloat(key, -2.f), c.asFloat) << c.what;
        EXPECT_EQ(store.GetString(key, "d"), c.asString) << c.what;
    }
}

TEST_F(PrefsTest, OverwriteDeleteAndDeleteAll) {
    PrefsStore store(File());
    store.SetInt("A", 1);
    store.SetFloat("A", 2.5f); // a key holds one value of one type
    store.SetInt("B", 2);
    EXPECT_EQ(store.GetFloat("A"), 2.5f);
    EXPECT_EQ(store.GetInt("A", -1), -1);
    store.DeleteKey("A");
    EXPECT_FALSE(store.HasKey("A"));
    EXPECT_TRUE(store.HasKey("B"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("B"));
    PrefsStore reopened(File());
    EXPECT_FALSE(reopened.HasKey("B"));
}

TEST_F(PrefsTest, TheGameStoreLivesInTheDataFolder) {
    Engine::DataFolder::Set(dir.path());
    Prefs::SetInt("CURRENCYKEY", 150);
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_EQ(PrefsStore(File()).GetInt("CURRENCYKEY"), 150);

    ::Test::TempDir other;
    Engine::DataFolder::Set(other.path());
    EXPECT_FALSE(Prefs::HasKey("CURRENCYKEY")) << "a new data folder is a new store";
    Prefs::Close();
}

TEST_F(PrefsTest, AFileThatIsNotADatabaseIsKeptAsideAndAFreshStoreStarts) {
    {
        std::ofstream junk(File(), std::ios::binary);
        junk << "this is the player's file, not a database, and it is sixty-odd bytes long........";
    }
    PrefsStore store(File());
    EXPECT_TRUE(store.SetInt("LEVELKEY", 3));
    EXPECT_EQ(store.GetInt("LEVELKEY"), 3);
    auto aside = File();
    aside += ".corrupt-1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    std::ifstream in(aside);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept.rfind("this is the player's file", 0), 0u);
    EXPECT_TRUE(Log::Contains("prefs.db", LogLevel::Error));
}

} // namespace
