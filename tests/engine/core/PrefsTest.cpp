#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/KeyValueStore.h"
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

// Damage found while the game runs, long after the file opened: the page holding the rows is
// overwritten behind the store's back, and its next write finds it.
TEST_F(PrefsTest, APageDamagedDuringTheRunIsKeptAsideAndAFreshStoreHoldsWhatTheGameKnows) {
    PrefsStore store(File());
    Engine::KeyValueStore items(File());
    ASSERT_TRUE(store.SetInt("LEVELKEY", 3));
    ASSERT_TRUE(store.SetString("GAMESETTINGSKEY", R"({"sfx":true,"music":true})"));
    ASSERT_TRUE(items.SaveText("SHOPKEY", "[1,2]"));
    ASSERT_TRUE(store.Flush()) << "the rows are on disk before the damage";
    {
        // Everything into the main file, then the table's pages are overwritten; the header stays.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        const std::string junk(2 * 4096, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        f.close();
        sqlite3_close(raw);
    }
    EXPECT_TRUE(store.SetInt("LEVELKEY", 4));
    EXPECT_TRUE(store.Flush()) << "the write lands in the fresh store";
    auto aside = File();
    aside += ".corrupt-1";
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(Log::Contains("corrupt-1", LogLevel::Error));
    EXPECT_TRUE(store.SetInt("CURRENCYKEY", 150));
    EXPECT_TRUE(store.Flush()) << "and the writes after it";

    // What the game knew, read back from the new file by a store that opens it afresh.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
    auto count = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
        int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    EXPECT_EQ(count("SELECT value FROM prefs WHERE key = 'LEVELKEY'"), 4);
    EXPECT_EQ(count("SELECT value FROM prefs WHERE key = 'CURRENCYKEY'"), 150);
    EXPECT_EQ(count("SELECT count(*) FROM prefs WHERE key = 'GAMESETTINGSKEY'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM kvstore WHERE key = 'SHOPKEY' AND value = '[1,2]'"), 1)
        << "the other table of the file comes along";
    sqlite3_close(raw);
}

// A setter hands its write to the file's writer thread: another connection holding the file's write
// lock does not hold the game up, and the value reaches the disk once the lock is let go.
TEST_F(PrefsTest, ASetterDoesNotWaitForTheDisk) {
    PrefsStore store(File());
    ASSERT_TRUE(store.SetInt("LEVELKEY", 1));
    ASSERT_TRUE(store.Flush());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
    auto onDisk = [&](const char* key) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    };
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(store.SetInt("LEVELKEY", 2)) << "accepted without waiting for the lock";
    EXPECT_EQ(store.GetInt("LEVELKEY"), 2);
    EXPECT_EQ(onDisk("LEVELKEY"), 1) << "nothing reached the file while another connection held it";
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);

    store.SetInt("CURRENCYKEY", 150);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(onDisk("LEVELKEY"), 2);
    EXPECT_EQ(onDisk("CURRENCYKEY"), 150);
    sqlite3_close(raw);
}

// A folder that takes no new file (read-only, or a full disk) in a child process: the progress
// still reads, a change is kept in memory and said so, and the file is left as it was.
TEST_F(PrefsTest, AFolderThatTakesNoWritesStillReadsAndKeepsChangesInMemory) {
    enum class Limit { ReadOnlyFolder, FullDisk };
    for (Limit limit : {Limit::ReadOnlyFolder, Limit::FullDisk}) {
        SCOPED_TRACE(limit == Limit::ReadOnlyFolder ? "read-only folder" : "full disk");
        ::Test::TempDir data;
        const auto file = std::filesystem::path(data.path()) / "prefs.db";
        {
            PrefsStore store(file);
            store.SetInt("LEVELKEY", 3);
        } // closed: no journal files are left beside it
        ::chmod(data.path().c_str(), 0755);
        ::chmod(file.c_str(), 0644);
        pid_t pid = ::fork();
        if (pid == 0) {
            Log::ClearEntries();
            if (limit == Limit::ReadOnlyFolder) {
                ::chmod(data.path().c_str(), 0555);
                if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(10); // root ignores permissions
            } else {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit noGrowth{0, 0}; // no file may grow: every write of new data fails
                ::setrlimit(RLIMIT_FSIZE, &noGrowth);
            }
            PrefsStore store(file);
            if (store.GetInt("LEVELKEY", 1) != 3) ::_exit(11);
            store.SetInt("LEVELKEY", 4);
            if (store.Flush()) ::_exit(12); // it must not claim the disk has it
            if (store.GetInt("LEVELKEY", 1) != 4) ::_exit(13);
            if (!Log::Contains("kept in memory", LogLevel::Warning)) ::_exit(14);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::chmod(data.path().c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10 setuid, 11 not read, 12 claimed written, 13 lost, 14 not said";
        EXPECT_EQ(PrefsStore(file).GetInt("LEVELKEY", 1), 3);
    }
}

} // namespace
