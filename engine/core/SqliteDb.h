#pragma once
// One SQLite connection per file for the engine's small persistent tables (preferences, key-value
// store), shared by every store that keeps a table in it. Opened in WAL mode with synchronous
// FULL, so each statement outside a transaction commits on its own and survives a kill or a power
// cut at any moment as the old or the new row.
//
// The stores keep what they hold in memory as well, which is what lets the file heal: damage found
// at any time (opening, reading or writing) copies the file aside ("<file>.corrupt-N", never
// deleted), starts a fresh one and has every table's owner write back what the game knows now.
// A file that cannot be written (read-only folder, full disk) is read if it can be, and changes
// then stay in memory for the run, each failure said in the log; a later write that works again
// writes everything back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class SqliteDb {
public:
    // The connection of `file`, opened on first use and closed with its last user.
    static std::shared_ptr<SqliteDb> Shared(const std::filesystem::path& file);

    explicit SqliteDb(std::filesystem::path file);
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb();

    // A table and its owner: `schema` runs now and after every fresh start; `load` reads the rows
    // (it is also given a connection that may only read); `rewrite` writes back everything the
    // owner holds in memory, inside the transaction the connection opens for it. Returns a token.
    using Load = std::function<void(SqliteDb&)>;
    using Rewrite = std::function<bool(SqliteDb&)>;
    uint64_t AddTable(std::string schema, Load load, Rewrite rewrite);
    void RemoveTable(uint64_t token);

    bool ok() const { return _db != nullptr; }
    // False while changes can only be kept in memory.
    bool writable() const { return _db != nullptr && _writable; }
    const std::filesystem::path& file() const { return _file; }
    sqlite3* handle() const { return _db; }

    // A prepared statement kept for the connection's lifetime, reset before it is handed out.
    sqlite3_stmt* Statement(const char* sql);
    // Steps a read; damage it finds starts the file afresh (the rows the owners hold are written
    // back) and gives SQLITE_DONE.
    int StepRead(sqlite3_stmt* s, const char* what);
    // Runs a write statement to completion (its own implicit transaction is the commit) and resets
    // it. False, with the error logged, when the change could not reach the disk: the owner keeps
    // it in memory, and the next write that works writes everything back. Damage found on the way
    // starts the file afresh with what the owners hold, the change included.
    bool Finish(sqlite3_stmt* s, const char* what);
    // Logs the connection's last error with the file and what was being done.
    void ReportError(const char* what) const;
    static void BindText(sqlite3_stmt* s, int index, const std::string& text);

private:
    struct Table {
        uint64_t token;
        std::string schema;
        Load load;
        Rewrite rewrite;
    };
    int Open(); // an SQLite result code
    bool OpenReadOnly();
    void Close();
    bool PrepareTable(const Table& t);
    // Keeps the damaged file aside and starts a fresh one holding what the owners know.
    void StartAfresh(const char* what, const char* why);
    bool RewriteAll();
    void CannotWrite(const char* what);

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    bool _writable = true;
    bool _unsaved = false;    // some change of this run is only in memory
    bool _recovering = false; // inside StartAfresh, so damage found there does not recurse
    bool _warnedMemoryOnly = false;
    int _freshStarts = 0; // a file damaged again and again is given up on for the run
    uint64_t _nextToken = 1;
    std::vector<Table> _tables;
    struct Cache;
    std::unique_ptr<Cache> _cache;
};

} // namespace Engine
