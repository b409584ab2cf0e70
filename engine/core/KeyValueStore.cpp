#include "engine/core/KeyValueStore.h"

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
constexpr const char* kSelect = "SELECT value FROM kvstore WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM kvstore WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kvstore";

} // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& dbFile)
    : _db(std::make_unique<SqliteDb>(dbFile, kSchema)) {}
KeyValueStore::~KeyValueStore() = default;

const std::filesystem::path& KeyValueStore::file() const { return _db->file(); }

bool KeyValueStore::SaveText(const std::string& key, const std::string& jsonText) {
    sqlite3_stmt* s = _db->Statement(kUpsert);
    if (!s) return false;
    SqliteDb::BindText(s, 1, key);
    SqliteDb::BindText(s, 2, jsonText);
    return _db->Finish(s, "saving a value");
}

std::optional<std::string> KeyValueStore::LoadText(const std::string& key) {
    sqlite3_stmt* s = _db->Statement(kSelect);
    if (!s) return std::nullopt;
    SqliteDb::BindText(s, 1, key);
    std::optional<std::string> out;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 0))) : std::string();
    } else if (rc != SQLITE_DONE) {
        _db->ReportError("loading a value");
    }
    sqlite3_reset(s);
    return out;
}

bool KeyValueStore::KeyExists(const std::string& key) { return LoadText(key).has_value(); }

void KeyValueStore::DeleteKey(const std::string& key) {
    sqlite3_stmt* s = _db->Statement(kDelete);
    if (!s) return;
    SqliteDb::BindText(s, 1, key);
    _db->Finish(s, "deleting a value");
}

void KeyValueStore::DeleteAll() {
    sqlite3_stmt* s = _db->Statement(kDeleteAll);
    if (s) _db->Finish(s, "deleting all values");
}

void KeyValueStore::ReportBadValue(const std::string& key, const std::string& expected,
                                   const char* why) const {
    Log::ErrorF("{}: key '{}' does not hold a {} ({}); using the default", _db->file().string(), key,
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
    if (!store || store->file() != want) store = std::make_unique<KeyValueStore>(want);
    return *store;
}

void KeyValueStore::CloseDefault() { DefaultStore().reset(); }

} // namespace Engine
