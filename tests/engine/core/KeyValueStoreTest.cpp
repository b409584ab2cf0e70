/*
 * Checks that typed values saved under a key come back equal after the file is reopened, and that
 * text which does not fit the requested type gives the caller's default and a logged error. Each
 * test works on one prefs.db in its own temporary directory. The log is shared, so it is cleared
 * before each test and again wherever an error must belong to one particular load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/TestWorld.h"

namespace {

using Engine::KeyValueStore;
using Engine::Log;
using Engine::LogLevel;

struct Record {
    int typeId = 0;
    int itemId = 0;
    bool locked = true;
    // Lets whole vectors of records be compared with EXPECT_EQ, field by field.
    bool operator==(const Record&) const = default;
};
// Generates the JSON conversions from this list of fields. A field added to the struct but not
// here would be neither written nor read, and would come back with its default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, typeId, itemId, locked)

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearEntries();
    }
    std::filesystem::path File() const { return std::filesystem::path(dir.path()) / "prefs.db"; }
    ::Test::TempDir dir;
};

TEST_F(KeyValueStoreTest, TypedValuesRoundTripAcrossReopenBesideThePreferences) {
    const std::vector<Record> records{{0, 0, false}, {0, 1, true}, {1, 0, false}};
    {
        // The inner scope closes both stores before the file is opened again, so the values read
        // below come from the file and not from an object still in memory.
        KeyValueStore store(File());
        EXPECT_FALSE(store.KeyExists("SHOPKEY"));
        EXPECT_TRUE(store.Save("SHOPKEY", records));
        EXPECT_TRUE(store.Save("name", std::string("disc")));
        Engine::PrefsStore prefs(File());
        prefs.SetInt("ACTIVE_ITEM", 2);
    }
    KeyValueStore store(File());
    EXPECT_TRUE(store.KeyExists("SHOPKEY"));
    EXPECT_EQ(store.Load<std::vector<Record>>("SHOPKEY", {}), records);
    EXPECT_EQ(store.Load<std::string>("name", ""), "disc");
    EXPECT_EQ(Engine::PrefsStore(File()).GetInt("ACTIVE_ITEM"), 2) << "both tables share prefs.db";
    store.DeleteKey("name");
    EXPECT_FALSE(store.KeyExists("name"));
}

TEST_F(KeyValueStoreTest, TextOfAnotherShapeGivesTheDefaultAndNamesTheKey) {
    KeyValueStore store(File());
    // This is valid JSON of the wrong shape, an object where a list is wanted. SaveText stores it
    // as it stands, which Save with a typed value could not produce.
    store.SaveText("SHOPKEY", R"({"not":"a list"})");
    const std::vector<Record> fallback{{9, 9, true}};
    EXPECT_EQ(store.Load<std::vector<Record>>("SHOPKEY", fallback), fallback);
    EXPECT_TRUE(Log::Contains("SHOPKEY", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("prefs.db", LogLevel::Error));
    store.SaveText("broken", "{not json");
    EXPECT_EQ(store.Load<int>("broken", 4), 4);
    EXPECT_TRUE(store.KeyExists("SHOPKEY")) << "nothing is thrown away";
}

TEST_F(KeyValueStoreTest, NumbersAreNeverNarrowedInsideContainersOrRecords) {
    KeyValueStore store(File());
    // The defaults hold values that none of the texts contain, so a partly read list cannot pass
    // for the default.
    const std::vector<int> ints{-1};
    const std::vector<Record> records{{9, 9, true}};
    struct Case {
        const char* text;
        bool readsAsInts; // else the records
    };
    // Two kinds of number are refused: those outside the range, such as 1.6e22, or -3000000000
    // against int's lowest -2147483648, and those with a fraction, such as 2.5. One bad element
    // refuses the whole value: "[1,-3000000000]" gives {-1}, not a list that starts with 1.
    for (Case c : {Case{"[1.6e22,2,3]", true}, Case{"[2.5]", true}, Case{"[1,-3000000000]", true},
                   Case{R"([{"typeId":1e30,"itemId":0,"locked":true}])", false},
                   Case{R"([{"typeId":0.5,"itemId":0,"locked":true}])", false}}) {
        SCOPED_TRACE(c.text);
        // All cases use the same key, so an error left from the previous one would satisfy the
        // check below.
        Log::ClearEntries();
        store.SaveText("k", c.text);
        if (c.readsAsInts)
            EXPECT_EQ(store.Load<std::vector<int>>("k", ints), ints);
        else
            EXPECT_EQ(store.Load<std::vector<Record>>("k", records), records);
        EXPECT_TRUE(Log::Contains("'k'", LogLevel::Error));
    }
    // Whole numbers are accepted for float, at any depth, and an empty list stays an empty entry.
    store.SaveText("k", R"({"a":[[1,2]],"b":[]})");
    using Grid = std::map<std::string, std::vector<std::vector<float>>>;
    EXPECT_EQ(store.Load<Grid>("k", {}), (Grid{{"a", {{1, 2}}}, {"b", {}}}));
    // 1e39 is above float's largest value, about 3.4e38, so the entire grid falls back to the
    // empty default although the 1 beside it fits.
    store.SaveText("k", R"({"a":[[1,1e39]]})");
    EXPECT_EQ(store.Load<Grid>("k", {}), Grid{});
}

} // namespace
