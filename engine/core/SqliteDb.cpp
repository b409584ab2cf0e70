#include "engine/core/SqliteDb.h"

#include <sqlite3.h>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace Engine {

struct SqliteDb::Cache {
    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

SqliteDb::SqliteDb(std::filesystem::path file, std::string schema)
    : _file(std::move(file)), _schema(std::move(schema)), _cache(std::make_unique<Cache>()) {
    const int rc = Open();
    if (rc == SQLITE_OK) return;
    if (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT) return; // already logged; the file stays as it is
    // Not a database (or damaged beyond opening): keep the player's file aside and start afresh.
    std::error_code ec;
    if (!std::filesystem::exists(_file, ec)) return;
    std::filesystem::path aside;
    for (int i = 1; i < 1000; ++i) {
        aside = _file;
        aside += ".corrupt-" + std::to_string(i);
        if (!std::filesystem::exists(aside, ec)) break;
    }
    std::filesystem::copy_file(_file, aside, ec);
    if (ec) {
        Log::ErrorF("{}: unreadable and could not be copied aside ({}); left untouched", _file.string(),
                    ec.message());
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto p = _file;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    Log::ErrorF("{}: not a readable database; kept it as {} and started a new one", _file.string(),
                aside.string());
    Open();
}

SqliteDb::~SqliteDb() { Close(); }

int SqliteDb::Open() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        ReportError("opening");
        Close();
        return rc;
    }
    sqlite3_busy_timeout(_db, 2000);
    const std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; " + _schema;
    char* message = nullptr;
    rc = sqlite3_exec(_db, setup.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        Log::ErrorF("{}: cannot prepare the tables: {}", _file.string(), message ? message : "unknown error");
        sqlite3_free(message);
        Close();
        return rc;
    }
    return SQLITE_OK;
}

void SqliteDb::Close() {
    for (auto& [sql, stmt] : _cache->statements)
        sqlite3_finalize(stmt);
    _cache->statements.clear();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

sqlite3_stmt* SqliteDb::Statement(const char* sql) {
    if (!_db) return nullptr;
    auto it = _cache->statements.find(sql);
    if (it != _cache->statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        ReportError("preparing a statement");
        return nullptr;
    }
    _cache->statements.emplace(sql, stmt);
    return stmt;
}

void SqliteDb::ReportError(const char* what) const {
    Log::ErrorF("{}: {} failed: {}", _file.string(), what, _db ? sqlite3_errmsg(_db) : "cannot open");
}

bool SqliteDb::Finish(sqlite3_stmt* s, const char* what) const {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return true;
    ReportError(what);
    return false;
}

void SqliteDb::BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace Engine
