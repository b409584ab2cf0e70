/*
 * Keeps preferences in a map per file and mirrors each change to that file's SQLite table. A
 * PrefsStore forwards to a PrefsTable shared by all stores of the file; the table loads its rows
 * through a callback given to SqliteDb, answers reads from memory, and posts a job for each write.
 * Changes go to memory first and to the database second, so a read right after a setter sees the
 * new value. Prefs adds one default store on top, tied to the current data folder.
 */
#include "engine/core/Prefs.h"

#include <map>
#include <mutex>
#include <sqlite3.h>
#include <variant>

#include "engine/core/SqliteDb.h"
#include "engine/platform/DataFolder.h"

namespace Engine {
namespace {

// These numbers are stored in the type column, so changing one makes existing rows load as another
// type or not at all.
enum : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
// The key is the primary key, so a second write replaces the whole row, type included: a key can
// go from int to string without a delete.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

using Value = std::variant<int32_t, float, std::string>;

} // namespace

// The rows of one file's "prefs" table, in memory and on disk. The file's writer thread reads
// `values` to write them all back after damage, so changes to them hold `mutex`.
struct PrefsTable {
    std::filesystem::path file;
    std::shared_ptr<SqliteDb> db;
    uint64_t token = 0;
    std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;

    explicit PrefsTable(const std::filesystem::path& f) : file(f), db(SqliteDb::Shared(f)) {
        token = db->AddTable(
            kSchema, [this](SqliteDb& d) { Load(d); }, [this](SqliteDb& d) { return Rewrite(d); });
    }
    // Both callbacks capture this, so they are withdrawn here, while the mutex and the values they
    // use still exist.
    ~PrefsTable() { db->RemoveTable(token); }

    void Load(SqliteDb& d) {
        std::lock_guard lock(mutex);
        sqlite3_stmt* s = d.Statement(kSelectAll);
        // Without a statement the map stays as it was, and keys that were not loaded read as their
        // defaults.
        if (!s) return;
        while (d.StepRead(s, "reading the preferences") == SQLITE_ROW) {
            auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!key) continue;
            // The byte count is asked for after the text, so it measures the UTF-8 form just
            // fetched, and a key with an embedded zero byte keeps its full length.
            std::string k(key, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            switch (sqlite3_column_int(s, 1)) {
            case kInt:
                values[k] = static_cast<int32_t>(sqlite3_column_int(s, 2));
                break;
            case kFloat:
                values[k] = static_cast<float>(sqlite3_column_double(s, 2));
                break;
            case kString: {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                values[k] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 2))) : "";
                break;
            }
            default:
                break; // a type this build does not know reads as missing
            }
        }
    }

    // The alternative held by the variant decides both the type number and the bind call, and must
    // match the cases in Load. A float widens to double without loss, so Load's narrowing gives
    // back the same value.
    static void Bind(sqlite3_stmt* s, const std::string& key, const Value& v) {
        SqliteDb::BindText(s, 1, key);
        if (auto* i = std::get_if<int32_t>(&v)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int(s, 3, *i);
        } else if (auto* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(s, 2, kFloat);
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
            sqlite3_bind_int(s, 2, kString);
            SqliteDb::BindText(s, 3, std::get<std::string>(v));
        }
    }

    bool Rewrite(SqliteDb& d) {
        // Held for the whole write-back, so the map cannot change while the loop walks it.
        std::lock_guard lock(mutex);
        // The table is emptied first; upserts alone would leave rows whose keys are no longer in
        // memory.
        if (!d.Finish(d.Statement(kDeleteAll), "writing back the preferences")) return false;
        for (const auto& [key, v] : values) {
            sqlite3_stmt* s = d.Statement(kUpsert);
            if (!s) return false;
            Bind(s, key, v);
            if (!d.Finish(s, "writing back the preferences")) return false;
        }
        return true;
    }

    bool Set(const std::string& key, Value v) {
        {
            std::lock_guard lock(mutex);
            // Copied here and moved into the job below, so this has to come first. The job owns
            // its key and value and needs neither the map nor the lock when it runs.
            values[key] = v;
        }
        // The result is Post's answer about the write only; the value in memory has changed either
        // way.
        return db->Post([key, v = std::move(v)](SqliteDb& d) {
            sqlite3_stmt* s = d.Statement(kUpsert);
            if (s) Bind(s, key, v);
            return d.Finish(s, "writing a preference");
        });
    }

    // Only the owners' thread changes `values`, so its reads need no lock.
    template <typename T>
    T Get(const std::string& key, T fallback) const {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        // The type must match exactly, with no conversion: after SetInt("volume", 3), asking for a
        // float gives the fallback, not 3.0.
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return fallback;
    }

    void Delete(const std::string& key) {
        {
            std::lock_guard lock(mutex);
            // A key that is not in memory queues no job.
            if (values.erase(key) == 0) return;
        }
        db->Post([key](SqliteDb& d) {
            sqlite3_stmt* s = d.Statement(kDelete);
            if (s) SqliteDb::BindText(s, 1, key);
            return d.Finish(s, "deleting a preference");
        });
    }

    void DeleteAll() {
        {
            std::lock_guard lock(mutex);
            values.clear();
        }
        db->Post([](SqliteDb& d) { return d.Finish(d.Statement(kDeleteAll), "deleting all preferences"); });
    }

    // One table per file for the whole process, so every PrefsStore of a file sees every change.
    static std::shared_ptr<PrefsTable> Of(const std::filesystem::path& file) {
        static std::mutex mutex;
        static std::map<std::filesystem::path, std::weak_ptr<PrefsTable>> open;
        // Covers the lookup and the construction, so two threads opening one file cannot each make
        // a table.
        std::lock_guard lock(mutex);
        auto& slot = open[file];
        // The map holds weak pointers, so a table goes away with its last store; its slot stays
        // behind, expired, and is filled again on the next open.
        if (auto t = slot.lock()) return t;
        auto t = std::make_shared<PrefsTable>(file);
        slot = t;
        return t;
    }
};

PrefsStore::PrefsStore(const std::filesystem::path& dbFile) : _table(PrefsTable::Of(dbFile)) {}
PrefsStore::~PrefsStore() = default;

const std::filesystem::path& PrefsStore::file() const { return _table->file; }

// The argument's type picks the variant alternative in the setters, and the default's type picks
// the one the getters look for.
bool PrefsStore::SetInt(const std::string& key, int32_t value) { return _table->Set(key, value); }
bool PrefsStore::SetFloat(const std::string& key, float value) { return _table->Set(key, value); }
bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    return _table->Set(key, value);
}
int32_t PrefsStore::GetInt(const std::string& key, int32_t defaultValue) {
    return _table->Get(key, defaultValue);
}
float PrefsStore::GetFloat(const std::string& key, float defaultValue) {
    return _table->Get(key, defaultValue);
}
std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) {
    return _table->Get(key, defaultValue);
}
// Looks at the key alone: a key holding a string counts as present even though GetInt would give
// its default.
bool PrefsStore::HasKey(const std::string& key) { return _table->values.count(key) != 0; }
void PrefsStore::DeleteKey(const std::string& key) { _table->Delete(key); }
void PrefsStore::DeleteAll() { _table->DeleteAll(); }
bool PrefsStore::Flush() { return _table->db->Flush(); }

namespace {
std::unique_ptr<PrefsStore>& DefaultStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
} // namespace

PrefsStore& Prefs::Store() {
    auto& store = DefaultStore();
    // Asked for on hot paths (the debug-log switch, say): the folder's text is compared, and the
    // file's path only made when the store is opened.
    static std::string openedFor;
    const auto& folder = DataFolder::Get();
    // A changed text need not mean a changed file: going from "saves" to "saves/" fails this test,
    // yet both give "saves/prefs.db", so the store is kept and only openedFor is updated. After
    // Close the store is null, so the next call opens it again.
    if (!store || folder.native() != openedFor) {
        const auto want = folder / kFileName;
        // Replacing the store destroys the old one, so a reference returned earlier must not be
        // kept across a folder change or Close.
        if (!store || store->file() != want) store = std::make_unique<PrefsStore>(want);
        openedFor = folder.native();
    }
    return *store;
}

void Prefs::Close() { DefaultStore().reset(); }

bool Prefs::Flush() {
    auto& store = DefaultStore();
    // With no store open nothing is pending, so this answers true without opening the file.
    return !store || store->Flush();
}

} // namespace Engine
