#pragma once
// One SQLite connection for the engine's small persistent tables (preferences, key-value store).
// Opened in WAL mode with synchronous FULL, so each statement outside a transaction commits on its
// own and survives a kill or a power cut at any moment as the old or the new row. A file that is
// not a database is copied aside (never deleted) and a fresh one is started.
#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class SqliteDb {
public:
    // `schema` runs once after opening (CREATE TABLE IF NOT EXISTS ...).
    SqliteDb(std::filesystem::path file, std::string schema);
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb();

    bool ok() const { return _db != nullptr; }
    const std::filesystem::path& file() const { return _file; }
    sqlite3* handle() const { return _db; }

    // A prepared statement kept for the connection's lifetime, reset before it is handed out.
    sqlite3_stmt* Statement(const char* sql);
    // Logs the connection's last error with the file and what was being done.
    void ReportError(const char* what) const;
    // Runs a write statement to completion (its own implicit transaction is the commit) and resets
    // it; false, with the error logged, when it did not finish.
    bool Finish(sqlite3_stmt* s, const char* what) const;
    static void BindText(sqlite3_stmt* s, int index, const std::string& text);

private:
    int Open(); // an SQLite result code
    void Close();

    std::filesystem::path _file;
    std::string _schema;
    sqlite3* _db = nullptr;
    struct Cache;
    std::unique_ptr<Cache> _cache;
};

} // namespace Engine
