/*
 * Exercises the JSON save store against real files: each value goes in through SetValue, becomes
 * JSON text in memory, and is written with the rest as one flat object of strings to SaveData in a
 * temporary folder. The fixture supplies a fixed wall clock and a startup clock moved by hand, so
 * files can be compared byte for byte and the cooldown needs no waiting. A writer thread does the
 * disk work, so a test flushes the store or lets it go out of scope before relying on the file.
 * Opening another store on the same folder plays the part of a restart.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/Log.h"
#include "game/persistence/SaveFileWriter.h"
#include "game/persistence/SaveSystemJson.h"
#include "support/TestWorld.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Quillon::Lite::SaveMode;
using Quillon::Lite::SaveSystemJson;

// The defaulted comparison lets a value be checked whole after its round trip through the file.
struct Record {
    int a = 0;
    std::string b;
    bool operator==(const Record&) const = default;
};
// Has to stand in Record's own namespace, because the JSON library finds the generated conversions
// by argument-dependent lookup. The generated reader demands both keys: an object without a or b
// throws instead of keeping the member's default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, a, b)

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int h, int m, int s) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so December 2023 goes in as 123 and 11.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // A negative value makes mktime work out whether daylight saving applies on that date, so the
    // hour given is the local hour in whatever zone the test runs.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file, so tests that need the difference ask the file system.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content. The stream closes on return, so a store opened on the next line sees
// the bytes.
void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class SaveSystemJsonTest : public ::testing::Test {
protected:
    // Log entries are shared by the whole process; without clearing them, Log::Contains could find
    // a message from an earlier test.
    void SetUp() override {
        Log::SetConsole(false);
        Log::ClearEntries();
    }
    // The callbacks refer back to the fixture: moving clock affects a store that is already open,
    // and the validity reports of all stores in a test collect in one list, in opening order. That
    // is sound because the stores are locals of the test body and end before the fixture does.
    SaveSystemJson::Options Opts(bool useHash = false, bool cooldown = false) {
        SaveSystemJson::Options o;
        o.folder = dir.path();
        o.useHash = useHash;
        o.saveCooldown = cooldown;
        o.timeSinceStartup = [this] { return clock; };
        o.now = [] { return LocalTime(2023, 12, 20, 14, 5, 33); };
        o.saveDataValid = [this](bool v) { validReports.push_back(v); };
        return o;
    }
    // The companion files are this name with a suffix: _hash for the digest, .tmp for a write in
    // progress, .malformed-1 for a copy set aside.
    std::filesystem::path MainFile() const { return std::filesystem::path(dir.path()) / "SaveData"; }

    ::Test::TempDir dir;
    double clock = 10.0;
    std::vector<bool> validReports;
};

// Opening alone creates the file with zero bytes. The first write then adds the two stamps after
// the user's key, and the counter _v starts at 0, not 1.
TEST_F(SaveSystemJsonTest, FreshInstallCreatesAnEmptyFileAndTheFirstWriteHasTheExactFormat) {
    SaveSystemJson save(Opts());
    EXPECT_TRUE(save.IsEmptySave());
    ASSERT_TRUE(std::filesystem::exists(MainFile()));
    EXPECT_EQ(std::filesystem::file_size(MainFile()), 0u);
    EXPECT_TRUE(save.GetValue("HAPTICS_ON", true));

    save.SetValue("HAPTICS_ON", false);
    EXPECT_FALSE(save.IsEmptySave());
    ASSERT_TRUE(save.Flush());
    EXPECT_EQ(Read(MainFile()), R"({"HAPTICS_ON":"false","_timestamp":"12/20/2023 14:05:33","_v":"0"})");
}

TEST_F(SaveSystemJsonTest, ValuesAreStoredAsTheirJsonTextAndTheCounterCountsWritesAcrossRuns) {
    {
        // The inner scope matters: the file is read after it without a Flush, so the store's end
        // must have brought the pending writes to disk. Four accepted writes number 0, 1, 2, 3,
        // hence _v is 3.
        SaveSystemJson save(Opts());
        save.SetValue("n", 5);
        save.SetValue("s", std::string("a \"quoted\" word"));
        // Bytes are stored as base64 text: 0, 1, 2 become AAEC and the lone 255 becomes /w==.
        save.SetValue("bytes", std::vector<uint8_t>{0, 1, 2, 255});
        save.SetValue("record", Record{3, "x"});
    }
    // Keys keep the order of their first insertion. The stamps arrived with the first write, so
    // they stand after n and before s, and later writes change them in place.
    EXPECT_EQ(Read(MainFile()),
              R"({"n":"5","_timestamp":"12/20/2023 14:05:33","_v":"3","s":"\"a \\\"quoted\\\" word\"",)"
              R"("bytes":"\"AAEC/w==\"","record":"{\"a\":3,\"b\":\"x\"}"})");
    SaveSystemJson again(Opts());
    EXPECT_FALSE(again.IsEmptySave());
    EXPECT_EQ(again.GetValue("n", 0), 5);
    EXPECT_EQ(again.GetValue("s", ""), "a \"quoted\" word");
    EXPECT_EQ(again.GetValue<std::vector<uint8_t>>("bytes", {}), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(again.GetValue("record", Record{}), (Record{3, "x"}));
    // Saving without any change still counts as a write, and the counter goes on from the 3 read
    // from the file.
    again.SaveData(SaveMode::Normal);
    EXPECT_EQ(again.SavedData().at("_v"), "4");
}

// Follows one store through the clock readings 10, 10.5, 11.4 and 11.6, with the callback list
// telling which writes were accepted.
TEST_F(SaveSystemJsonTest, CooldownHoldsNormalWritesInMemoryUntilTheNextAcceptedWrite) {
    SaveSystemJson save(Opts(false, true));
    std::vector<bool> calls;
    auto record = [&](bool written) { calls.push_back(written); };

    save.SetValue("HAPTICS_ON", true, SaveMode::Normal, record); // the first write always goes
    save.Flush();
    const std::string afterFirst = Read(MainFile());
    clock = 10.5;
    save.SetValue("HAPTICS_ON", false, SaveMode::Normal, record);
    // Flush does not push out a change held by the cooldown; it waits for writes already accepted.
    save.Flush();
    EXPECT_EQ(Read(MainFile()), afterFirst) << "inside the cooldown: file untouched";
    EXPECT_EQ(calls, std::vector<bool>{true}) << "and no callback";
    EXPECT_FALSE(save.GetValue("HAPTICS_ON", true)) << "the change stays in memory";

    // Force passes the cooldown at 10.5 and writes all of memory, so the false held since the call
    // before goes to disk along with the new key.
    save.SetValue("other", 1, SaveMode::Force, record);
    EXPECT_EQ(calls, (std::vector<bool>{true, true}));
    save.Flush();
    EXPECT_NE(Read(MainFile()).find(R"("HAPTICS_ON":"false")"), std::string::npos)
        << "the held change went too";

    // 1.4 after the first write but 0.9 after the forced one, so this is refused only if the
    // forced write restarted the count.
    clock = 11.4;
    save.SetValue("other", 2, SaveMode::Normal, record);
    EXPECT_EQ(calls.size(), 2u) << "the Force write restarted the cooldown";
    // 1.1 after the forced write. The refused attempt at 11.4 did not restart the count, or this
    // one would be refused as well.
    clock = 11.6;
    save.SetValue("other", 3, SaveMode::Normal, record);
    EXPECT_EQ(calls.size(), 3u);
}

// Skip leaves the file at its initial zero bytes and does not run the callback, yet the key can be
// found in memory at once.
TEST_F(SaveSystemJsonTest, SkipChangesMemoryOnly) {
    SaveSystemJson save(Opts());
    bool called = false;
    save.SetValue("HAPTICS_ON", false, SaveMode::Skip, [&](bool) { called = true; });
    EXPECT_FALSE(called);
    save.Flush();
    EXPECT_EQ(std::filesystem::file_size(MainFile()), 0u);
    EXPECT_TRUE(save.HasKey("HAPTICS_ON"));
}

TEST_F(SaveSystemJsonTest, ReservedAndEmptyKeysAreRefusedWithTheirMessages) {
    SaveSystemJson save(Opts());
    save.SetValue("a", 1);
    save.SetValue("b", 2);
    struct Case {
        const char* what;
        std::function<void(SaveSystemJson&, Quillon::Lite::SavedToFileCallback)> call;
        const char* message;
        // Some refusals report false through the callback before the exception leaves, others
        // throw without a report. RemoveKey and RemoveKeys differ in this for an empty key.
        bool callsBackFalse;
    };
    const Case cases[] = {
        {"set _v", [](auto& s, auto cb) { s.SetValue("_v", 3, SaveMode::Normal, cb); },
         "_v is reserved for SaveSystem and cannot be set by user", true},
        {"set _timestamp", [](auto& s, auto cb) { s.SetValue("_timestamp", 3, SaveMode::Normal, cb); },
         "_timestamp is reserved for SaveSystem and cannot be set by user", true},
        {"remove _timestamp", [](auto& s, auto cb) { s.RemoveKey("_timestamp", SaveMode::Normal, cb); },
         "_timestamp is reserved for SaveSystem and cannot be removed by user", true},
        {"remove keys a, _v",
         [](auto& s, auto cb) {
             // The list is worked through in order and stops at the reserved name: a is already
             // gone, b is never reached. The two checks after the loop rely on this.
             s.RemoveKeys({"a", "_v", "b"}, SaveMode::Normal, cb);
         },
         "_v is reserved for SaveSystem and cannot be removed by user", true},
        {"set empty", [](auto& s, auto cb) { s.SetValue("", 3, SaveMode::Normal, cb); },
         "Key must have a value", true},
        {"remove empty", [](auto& s, auto cb) { s.RemoveKey("", SaveMode::Normal, cb); },
         "Key must have a value", true},
        {"remove keys with empty", [](auto& s, auto cb) { s.RemoveKeys({""}, SaveMode::Normal, cb); },
         "Key must have a value", false},
        {"has empty", [](auto& s, auto) { s.HasKey(""); }, "Key must have a value", false},
        {"get empty", [](auto& s, auto) { s.GetValue("", 0); }, "Key must have a value", false},
    };
    for (const auto& c : cases) {
        std::vector<bool> calls;
        try {
            c.call(save, [&](bool v) { calls.push_back(v); });
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        // Compares the whole list, so a second report or a true would fail too.
        EXPECT_EQ(calls, c.callsBackFalse ? std::vector<bool>{false} : std::vector<bool>{}) << c.what;
    }
    EXPECT_FALSE(save.HasKey("a")) << "keys removed before the stop stay removed";
    EXPECT_TRUE(save.HasKey("b"));
}

TEST_F(SaveSystemJsonTest, RemovingAbsentKeysWritesNothingAndRemoveAllKeepsOnlyTheStamps) {
    SaveSystemJson save(Opts());
    save.SetValue("a", 1);
    save.Flush();
    const std::string before = Read(MainFile());
    std::vector<bool> calls;
    save.RemoveKey("missing", SaveMode::Normal, [&](bool v) { calls.push_back(v); });
    save.RemoveKeys({"missing"}, SaveMode::Normal, [&](bool v) { calls.push_back(v); });
    save.RemoveKeys({}, SaveMode::Normal, [&](bool v) { calls.push_back(v); });
    // Three removals that find nothing give a single false between them, so a caller cannot count
    // on being called back when nothing was removed.
    EXPECT_EQ(calls, std::vector<bool>{false});
    save.Flush();
    EXPECT_EQ(Read(MainFile()), before);

    save.RemoveAllData();
    save.Flush();
    // Removing everything takes the old stamps along. The write that follows makes new ones, so _v
    // is 0 again where a continued count would give 1.
    EXPECT_EQ(Read(MainFile()), R"({"_timestamp":"12/20/2023 14:05:33","_v":"0"})");
}

// Opens the same folder four times: new, unchanged, edited by hand, and emptied. The first gives
// no report and the other three give true, false, true.
TEST_F(SaveSystemJsonTest, DigestReportsOutsideEditsAndLoadsTheDataAnyway) {
    {
        SaveSystemJson save(Opts(true));
        EXPECT_TRUE(validReports.empty()) << "a new file is not checked";
        save.SetValue("HAPTICS_ON", false);
    }
    auto hashFile = std::filesystem::path(dir.path()) / "SaveData_hash";
    const std::string hash = Read(hashFile);
    // The digest file has the same layout as the save file: the digest is a JSON string stored as
    // text, hence the escaped quote, and the file carries its own _v counter.
    EXPECT_EQ(hash.rfind(R"({"hash":"\")", 0), 0u) << hash;
    EXPECT_NE(hash.find(R"("_v":"0")"), std::string::npos);

    { SaveSystemJson save(Opts(true)); }
    std::string bytes = Read(MainFile());
    // Changes one letter and keeps the length, so the size of the file cannot give the edit away.
    bytes[bytes.find("false")] = 'F';
    Write(MainFile(), bytes);
    {
        SaveSystemJson save(Opts(true));
        EXPECT_EQ(save.GetValue<std::string>("HAPTICS_ON", ""), "") << "\"False\" is no JSON bool: default";
        EXPECT_TRUE(save.HasKey("HAPTICS_ON")) << "loaded anyway";
    }
    // An empty main file counts as valid even though the digest of the earlier content still lies
    // beside it.
    Write(MainFile(), "");
    { SaveSystemJson save(Opts(true)); }
    EXPECT_EQ(validReports, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Log::Contains("QUILLON LITE: Save data valid: True", LogLevel::Info));
    EXPECT_TRUE(Log::Contains("QUILLON LITE: Save data valid: False", LogLevel::Info));
}

// Only a readable empty file is valid without a digest; a file that cannot be read is not known
// to be anything (a folder in its place reads as no bytes to a stream).
TEST_F(SaveSystemJsonTest, AnUnreadableMainFileIsNotReportedValid) {
    std::filesystem::create_directory(MainFile());
    {
        SaveSystemJson save(Opts(true));
        EXPECT_FALSE(save.HasKey("HAPTICS_ON"));
    }
    EXPECT_EQ(validReports, (std::vector<bool>{false}));
    EXPECT_TRUE(Log::Contains("QUILLON LITE: Save data valid: False", LogLevel::Info));
    EXPECT_TRUE(Log::Contains("cannot read", LogLevel::Warning));
}

TEST_F(SaveSystemJsonTest, DigestUsesTheConfiguredKey) {
    // Three stores, two reports: the first starts on a new file and is not checked. The same key
    // then confirms the digest, and a different key rejects it although the data did not change.
    auto o = Opts(true);
    o.hashKey = "1234567";
    { SaveSystemJson(o).SetValue("a", 1); }
    { SaveSystemJson save(o); }
    auto other = Opts(true);
    other.hashKey = "7654321";
    { SaveSystemJson save(other); }
    EXPECT_EQ(validReports, (std::vector<bool>{true, false}));
    EXPECT_EQ(Quillon::Lite::SaveSystemSettings{}.hashKey.size(), 7u);
}

TEST_F(SaveSystemJsonTest, AMalformedFileIsKeptAsideOnceAndTreatedAsEmpty) {
    // The three ways to be malformed: text that is no JSON, JSON that is not an object, and an
    // object whose value is a bare false instead of a string.
    const std::string cases[] = {
        "{not json",
        R"(["an", "array"])",
        R"({"HAPTICS_ON":false})",
    };
    for (const auto& bytes : cases) {
        Write(MainFile(), bytes);
        {
            SaveSystemJson save(Opts());
            EXPECT_TRUE(save.SavedData().empty()) << bytes;
            EXPECT_TRUE(save.GetValue("HAPTICS_ON", true)) << bytes;
        }
        { SaveSystemJson again(Opts()); } // still malformed: no second copy
        // The second opening meets the same bad bytes, so a copy numbered 2 would mean that each
        // start adds another.
        auto aside = MainFile();
        aside += ".malformed-1";
        EXPECT_EQ(Read(aside), bytes);
        auto second = MainFile();
        second += ".malformed-2";
        EXPECT_FALSE(std::filesystem::exists(second)) << bytes;
        EXPECT_TRUE(Log::Contains("SaveData", LogLevel::Warning));

        SaveSystemJson save(Opts());
        save.SetValue("HAPTICS_ON", true);
        save.Flush();
        // Nothing of the malformed content is carried over, and the counter starts at 0 as on a
        // new file.
        EXPECT_EQ(Read(MainFile()), R"({"HAPTICS_ON":"true","_timestamp":"12/20/2023 14:05:33","_v":"0"})");
        // Every round expects its own bytes under number 1, so the copy has to go before the next
        // case.
        std::filesystem::remove(aside);
    }
}

// The content is a proper object of strings and loads without complaint. The failure comes when a
// write needs _v as a number to count up.
TEST_F(SaveSystemJsonTest, ANonNumericVersionFailsEveryWriteBeforeTheFileIsTouched) {
    const std::string bytes = R"({"_v":"seven"})";
    Write(MainFile(), bytes);
    SaveSystemJson save(Opts());
    bool called = false;
    EXPECT_THROW(save.SetValue("a", 1, SaveMode::Normal, [&](bool) { called = true; }), std::runtime_error);
    EXPECT_FALSE(called);
    save.Flush();
    EXPECT_EQ(Read(MainFile()), bytes);
    // The time stamp is set in memory before the counter is read, so it is present although the
    // write failed.
    EXPECT_TRUE(save.HasKey("_timestamp"));
}

TEST_F(SaveSystemJsonTest, GetValueForValueAndReferenceTypes) {
    SaveSystemJson save(Opts());
    save.SetValue("flag", true);
    save.SetValue("record", Record{1, "r"});
    // A null pointer is stored as the JSON text null, so the key exists but holds no object.
    save.SetValue("nothing", std::shared_ptr<Record>());

    // Value types: a text that is not that type gives the default.
    EXPECT_EQ(save.GetValue("flag", 7), 7);
    EXPECT_EQ(save.GetValue("record", 7), 7);
    EXPECT_EQ(save.GetValue("flag", false), true);
    EXPECT_EQ(save.GetValue("absent", 3), 3);

    // Reference types (shared_ptr): null handling and errors.
    auto fallback = std::make_shared<Record>(Record{9, "fallback"});
    EXPECT_EQ(*save.GetValue<std::shared_ptr<Record>>("record", nullptr), (Record{1, "r"}));
    // Comparing shared pointers compares addresses: the caller gets back the very object it passed
    // in, not a copy.
    EXPECT_EQ(save.GetValue("nothing", fallback), fallback);
    EXPECT_EQ(save.GetValue("flag", fallback), fallback) << "not a Record: the default";
    try {
        // With null both stored and given as the default there is nothing to return, so the call
        // throws.
        save.GetValue<std::shared_ptr<Record>>("nothing", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        // The message is checked in two pieces because the type name between them may carry a
        // namespace prefix.
        EXPECT_NE(std::string(e.what()).find("Trying to get value of type "), std::string::npos);
        EXPECT_NE(
            std::string(e.what()).find("Record from save system. The saved value and default value was null"),
            std::string::npos)
            << e.what();
    }
    save.Flush(); // the store's own writes land first, then the file is broken by hand
    Write(MainFile(), R"({"broken":"{oops"})");
    SaveSystemJson reread(Opts());
    // Text that does not parse throws the library's error when the default is null, while a real
    // default is returned instead.
    EXPECT_THROW(reread.GetValue<std::shared_ptr<Record>>("broken", nullptr), nlohmann::json::parse_error);
    EXPECT_EQ(reread.GetValue("broken", fallback), fallback);
}

// The JSON library would by itself cut 1.5 down to 1 when asked for an int. Here one unfit element
// turns down the whole container: 1.6e22 and 3000000000 do not fit an int, and 1.5 and 2.5 are not
// whole.
TEST_F(SaveSystemJsonTest, ContainersReadOnlyWhenEveryElementIsExactlyItsTypeElseTheDefaultWithAWarning) {
    Write(MainFile(), R"({"huge":"[1.6e22,2,3]","halves":"[1.5,2]","wide":"{\"a\":3000000000}",)"
                      R"("records":"[{\"a\":2.5,\"b\":\"x\"}]","fine":"[1,2,3]","floats":"[0.1,2]"})");
    SaveSystemJson save(Opts());
    const std::vector<int> fallback{-1};
    EXPECT_EQ(save.GetValue("huge", fallback), fallback);
    EXPECT_EQ(save.GetValue("halves", fallback), fallback);
    EXPECT_EQ(save.GetValue("wide", std::map<std::string, int>{}), (std::map<std::string, int>{}));
    EXPECT_EQ(save.GetValue("records", std::vector<Record>{}), std::vector<Record>{});
    EXPECT_TRUE(Log::Contains("huge", LogLevel::Warning));
    EXPECT_TRUE(Log::Contains("records", LogLevel::Warning));

    EXPECT_EQ(save.GetValue("fine", fallback), (std::vector<int>{1, 2, 3}));
    // A float list is less strict: the whole number 2 is accepted and 0.1 may round to the nearest
    // float.
    EXPECT_EQ(save.GetValue("floats", std::vector<float>{}), (std::vector<float>{0.1f, 2.0f}));
}

TEST_F(SaveSystemJsonTest, ATemporaryLeftByAnInterruptedWriteIsRemovedAtTheNextStart) {
    const std::string bytes = R"({"HAPTICS_ON":"false","_timestamp":"12/20/2023 14:05:33","_v":"4"})";
    Write(MainFile(), bytes);
    auto tmp = MainFile();
    tmp += ".tmp";
    // Cut off in the middle of a value, as a write stopped halfway would leave it. Opening the
    // store must neither load it nor let it replace the main file.
    Write(tmp, R"({"HAPTICS_ON":"tr)");
    SaveSystemJson save(Opts());
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_EQ(Read(MainFile()), bytes) << "the file the write was to replace is kept";
    EXPECT_FALSE(save.GetValue("HAPTICS_ON", true));
}

// The disk's sync runs on the writer thread: while the writer is busy with another file, a save
// returns at once with its data in memory and its callback told, and Flush is the moment it is
// on disk, with the digest beside it.
TEST_F(SaveSystemJsonTest, ASaveDoesNotWaitForTheDiskAndFlushWaitsUntilItIsThere) {
    SaveSystemJson save(Opts(true));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto& writer = Quillon::Lite::SaveFileWriter::Shared();
    // Posted before the save, and its callback blocks the writer thread, so whatever is queued
    // behind it stays off the disk until release is set.
    writer.Post({{std::filesystem::path(dir.path()) / "other", "held"}},
                [released](bool) { released.wait(); });

    std::vector<bool> calls;
    save.SetValue("HAPTICS_ON", false, SaveMode::Force, [&](bool v) { calls.push_back(v); });
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_FALSE(save.GetValue("HAPTICS_ON", true));
    EXPECT_EQ(std::filesystem::file_size(MainFile()), 0u) << "the writer has not reached it yet";

    // Has to come before Flush, which would otherwise wait for a writer that is itself waiting for
    // this promise.
    release.set_value();
    ASSERT_TRUE(save.Flush());
    EXPECT_EQ(Read(MainFile()), R"({"HAPTICS_ON":"false","_timestamp":"12/20/2023 14:05:33","_v":"0"})");
    SaveSystemJson reread(Opts(true));
    EXPECT_EQ(validReports, std::vector<bool>{true}) << "the digest went with the file";
}

// A file the disk refuses (here a folder stands in its place) is said in the log and by Flush;
// nothing is lost: the data stays in memory and the next save that works writes all of it.
TEST_F(SaveSystemJsonTest, ARefusedWriteIsReportedAndTheNextSaveWritesEverything) {
    SaveSystemJson save(Opts(true));
    std::filesystem::remove(MainFile());
    // A folder with something in it can be neither replaced by renaming a file onto it nor deleted
    // by a plain remove, so the write is sure to fail.
    std::filesystem::create_directories(MainFile() / "inside");
    save.SetValue("a", 1, SaveMode::Force);
    EXPECT_FALSE(save.Flush());
    EXPECT_TRUE(Log::Contains("the save could not be written", LogLevel::Error));
    // The digest file exists with zero bytes from the opening of the store. A digest written in
    // spite of the failure would make the next start compare it with the wrong content.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir.path()) / "SaveData_hash"), 0u)
        << "no digest of a file that was not written";
    EXPECT_EQ(save.GetValue("a", 0), 1);

    std::filesystem::remove_all(MainFile());
    // This call names b alone; a reaches the disk because each write carries the whole of memory.
    save.SetValue("b", 2, SaveMode::Force);
    ASSERT_TRUE(save.Flush());
    SaveSystemJson reread(Opts(true));
    EXPECT_EQ(reread.GetValue("a", 0), 1);
    EXPECT_EQ(reread.GetValue("b", 0), 2);
    EXPECT_EQ(validReports, std::vector<bool>{true});
}

} // namespace
