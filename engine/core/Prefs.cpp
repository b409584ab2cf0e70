#include "engine/core/Prefs.h"

#include <sqlite3.h>

#include "engine/core/SqliteDb.h"
#include "engine/platform/DataFolder.h"

namespace Engine {
namespace {

enum : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";
constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

void BindKey(sqlite3_stmt* s, const std::string& key) { SqliteDb::BindText(s, 1, key); }

template <typename T, typename Read>
T ReadTyped(SqliteDb& db, const std::string& key, int type, T fallback, Read read) {
    sqlite3_stmt* s = db.Statement(kSelect);
    if (!s) return fallback;
    BindKey(s, key);
    auto out = fallback;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && sqlite3_column_int(s, 0) == type)
        out = read(s);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db.ReportError("reading a preference");
    sqlite3_reset(s);
    return out;
}

} // namespace

PrefsStore::PrefsStore(const std::filesystem::path& dbFile)
    : _db(std::make_unique<SqliteDb>(dbFile, kSchema)) {}
PrefsStore::~PrefsStore() = default;

const std::filesystem::path& PrefsStore::file() const { return _db->file(); }

bool PrefsStore::SetInt(const std::string& key, int32_t value) {
    sqlite3_stmt* s = _db->Statement(kUpsert);
    if (!s) return false;
    BindKey(s, key);
    sqlite3_bind_int(s, 2, kInt);
    sqlite3_bind_int(s, 3, value);
    return _db->Finish(s, "writing a preference");
}

bool PrefsStore::SetFloat(const std::string& key, float value) {
    sqlite3_stmt* s = _db->Statement(kUpsert);
    if (!s) return false;
    BindKey(s, key);
    sqlite3_bind_int(s, 2, kFloat);
    sqlite3_bind_double(s, 3, static_cast<double>(value));
    return _db->Finish(s, "writing a preference");
}

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = _db->Statement(kUpsert);
    if (!s) return false;
    BindKey(s, key);
    sqlite3_bind_int(s, 2, kString);
    SqliteDb::BindText(s, 3, value);
    return _db->Finish(s, "writing a preference");
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t defaultValue) {
    return ReadTyped(*_db, key, kInt, defaultValue,
                     [](sqlite3_stmt* s) { return static_cast<int32_t>(sqlite3_column_int(s, 1)); });
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) {
    return ReadTyped(*_db, key, kFloat, defaultValue,
                     [](sqlite3_stmt* s) { return static_cast<float>(sqlite3_column_double(s, 1)); });
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) {
    return ReadTyped(*_db, key, kString, defaultValue, [](sqlite3_stmt* s) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 1))) : std::string();
    });
}

bool PrefsStore::HasKey(const std::string& key) {
    sqlite3_stmt* s = _db->Statement(kSelect);
    if (!s) return false;
    BindKey(s, key);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

void PrefsStore::DeleteKey(const std::string& key) {
    sqlite3_stmt* s = _db->Statement(kDelete);
    if (!s) return;
    BindKey(s, key);
    _db->Finish(s, "deleting a preference");
}

void PrefsStore::DeleteAll() {
    sqlite3_stmt* s = _db->Statement(kDeleteAll);
    if (s) _db->Finish(s, "deleting all preferences");
}

namespace {
std::unique_ptr<PrefsStore>& DefaultStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
} // namespace

PrefsStore& Prefs::Store() {
    auto& store = DefaultStore();
    const auto want = DataFolder::Get() / kFileName;
    if (!store || store->file() != want) store = std::make_unique<PrefsStore>(want);
    return *store;
}

void Prefs::Close() { DefaultStore().reset(); }

} // namespace Engine
