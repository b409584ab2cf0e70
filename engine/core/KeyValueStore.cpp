/*
 * Keeps string keys and their JSON texts in a map that mirrors the kvstore table of one SQLite
 * file. Reads are answered from the map; changes update it under its lock and then post the
 * matching SQL to the shared SqliteDb. Stores opened on the same path share one table object, so
 * each sees the others' changes at once. The default store is built on demand and replaced when
 * its path changes.
 */
#include "engine/core/KeyValueStore.h"

#include <map>
#include <mutex>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SqliteDb.h"
#include "engine/platform/DataFolder.h"

namespace Engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kvstore(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO kvstore(key, value) VALUES(?1, ?2)";
constexpr const char* kSelectAll = "SELECT key, value FROM kvstore";
constexpr const char* kDelete = "DELETE FROM kvstore WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kvstore";

std::string Column(sqlite3_stmt* s, int i) {
    // The text is fetched before its byte count, the order SQLite advises; the explicit length
    // keeps embedded NUL characters.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

} // namespace

// The rows of one file's "kvstore" table, in memory and on disk. The file's writer thread reads
// `texts` to write them all back after damage, so changes to them hold `mutex`.
struct KeyValueTable {
    std::filesystem::path file;
    std::shared_ptr<SqliteDb> db;
    uint64_t token = 0;
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> texts;

    explicit KeyValueTable(const std::filesystem::path& f) : file(f), db(SqliteDb::Shared(f)) {
        // Registered in the body, not the initialiser list: the callbacks use mutex and texts,
        // which are constructed after token.
        token = db->AddTable(
            kSchema,
            [this](SqliteDb& d) {
                std::lock_guard lock(mutex);
                sqlite3_stmt* s = d.Statement(kSelectAll);
                if (!s) return;
                while (d.StepRead(s, "reading the key-value store") == SQLITE_ROW)
                    texts[Column(s, 0)] = Column(s, 1);
            },
            [this](SqliteDb& d) {
                std::lock_guard lock(mutex);
                // Clearing first keeps deleted keys from coming back: with a and b on disk and
                // only a in memory, only a remains.
                if (!d.Finish(d.Statement(kDeleteAll), "writing back the key-value store")) return false;
                for (const auto& [key, text] : texts)
                    if (!Upsert(d, key, text)) return false;
                return true;
            });
    }
    // The callbacks hold a raw this, so they are unregistered before the members they use are
    // destroyed.
    ~KeyValueTable() { db->RemoveTable(token); }

    static bool Upsert(SqliteDb& d, const std::string& key, const std::string& text) {
        sqlite3_stmt* s = d.Statement(kUpsert);
        if (s) {
            SqliteDb::BindText(s, 1, key);
            SqliteDb::BindText(s, 2, text);
        }
        return d.Finish(s, "saving a value");
    }

    // The weak pointers leave lifetime to the stores: the table goes with its last store, and a
    // later call finds the slot expired and builds a new one. The lock spans lookup and
    // construction, so two threads asking for one path cannot build two tables.
    static std::shared_ptr<KeyValueTable> Of(const std::filesystem::path& file) {
        static std::mutex mutex;
        static std::map<std::filesystem::path, std::weak_ptr<KeyValueTable>> open;
        std::lock_guard lock(mutex);
        auto& slot = open[file];
        if (auto t = slot.lock()) return t;
        auto t = std::make_shared<KeyValueTable>(file);
        slot = t;
        return t;
    }
};

KeyValueStore::KeyValueStore(const std::filesystem::path& dbFile) : _table(KeyValueTable::Of(dbFile)) {}
KeyValueStore::~KeyValueStore() = default;

const std::filesystem::path& KeyValueStore::file() const { return _table->file; }

// The map changes before the job is posted, so a write-back running in between already includes
// the new text and the upsert merely repeats that row. The job owns copies of both strings.
bool KeyValueStore::SaveText(const std::string& key, const std::string& jsonText) {
    {
        std::lock_guard lock(_table->mutex);
        _table->texts[key] = jsonText;
    }
    return _table->db->Post([key, jsonText](SqliteDb& d) { return KeyValueTable::Upsert(d, key, jsonText); });
}

std::optional<std::string> KeyValueStore::LoadText(const std::string& key) {
    auto it = _table->texts.find(key);
    if (it == _table->texts.end()) return std::nullopt;
    return it->second;
}

bool KeyValueStore::KeyExists(const std::string& key) { return _table->texts.count(key) != 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
    {
        std::lock_guard lock(_table->mutex);
        // A key absent from the map posts no job.
        if (_table->texts.erase(key) == 0) return;
    }
    _table->db->Post([key](SqliteDb& d) {
        sqlite3_stmt* s = d.Statement(kDelete);
        if (s) SqliteDb::BindText(s, 1, key);
        return d.Finish(s, "deleting a value");
    });
}

void KeyValueStore::DeleteAll() {
    {
        std::lock_guard lock(_table->mutex);
        _table->texts.clear();
    }
    _table->db->Post([](SqliteDb& d) { return d.Finish(d.Statement(kDeleteAll), "deleting all values"); });
}

bool KeyValueStore::Flush() { return _table->db->Flush(); }

void KeyValueStore::ReportBadValue(const std::string& key, const std::string& expected,
                                   const char* why) const {
    Log::ErrorF("{}: key '{}' does not hold a {} ({}); using the default", _table->file.string(), key,
                expected, why);
}

namespace {
std::unique_ptr<KeyValueStore>& DefaultStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
} // namespace

KeyValueStore& KeyValueStore::Default() {
    auto& store = DefaultStore();
    const auto want = DataFolder::Get() / Prefs::kFileName;
    // This destroys the previous store, so a reference from an earlier call must not be kept
    // across a folder change.
    if (!store || store->file() != want) store = std::make_unique<KeyValueStore>(want);
    return *store;
}

void KeyValueStore::CloseDefault() { DefaultStore().reset(); }

} // namespace Engine
