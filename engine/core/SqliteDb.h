#pragma once
// One SQLite connection per file for the engine's small persistent tables (preferences, key-value
// store), shared by every store that keeps a table in it. Opened in WAL mode with synchronous
// FULL, so a commit survives a kill or a power cut at any moment as the old or the new rows.
//
// The stores change their memory at once and hand each change to the file's writer thread (Post),
// which commits what has gathered as one transaction: a frame never waits for the disk's sync.
// Changes reach the file in the order they were posted; Flush waits until every change posted
// before it is on disk (or has failed), which is the moment a change may be called durable.
//
// The stores keep what they hold in memory as well, which is what lets the file heal: damage found
// at any time (opening, reading or writing) copies the file aside ("<file>.corrupt-N", never
// deleted), starts a fresh one and has every table's owner write back what the game knows now.
// A file that cannot be written (read-only folder, full disk) is read if it can be, and changes
// then stay in memory for the run, each failure said in the log; a later write that works again
// writes everything back.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    // owner holds in memory, inside the transaction the connection opens for it, on the writer
    // thread (so the owner guards its memory against its own thread's changes). Returns a token.
    // Changes posted before the table is added are on disk before its rows are read.
    using Load = std::function<void(SqliteDb&)>;
    using Rewrite = std::function<bool(SqliteDb&)>;
    uint64_t AddTable(std::string schema, Load load, Rewrite rewrite);
    void RemoveTable(uint64_t token);

    // A change for the writer thread: it binds and finishes its statements (Statement, Finish) and
    // must hold copies of what it writes, never references to the owner's memory. Returns at once:
    // false when the file is already known to keep changes in memory only, else true.
    using Write = std::function<bool(SqliteDb&)>;
    bool Post(Write write);
    // Waits until every change posted before the call has been written or has failed. True when
    // the file holds everything the owners have changed so far.
    bool Flush();
    // Flush for every open file (the app going to the background or quitting).
    static void FlushAll();

    // False while changes can only be kept in memory (as far as the writes so far have shown).
    bool writable() const { return _healthy.load(); }
    const std::filesystem::path& file() const { return _file; }

    // The calls below are for Load, Rewrite and Write, which run with the connection held.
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
    bool WritableNow() const { return _db != nullptr && _writable; }
    int Open(); // an SQLite result code
    bool OpenReadOnly();
    void Close();
    bool PrepareTable(const Table& t);
    // Keeps the damaged file aside and starts a fresh one holding what the owners know.
    void StartAfresh(const char* what, const char* why);
    bool RewriteAll();
    // One transaction for what the writer thread has gathered.
    void WriteBatch(std::vector<Write>& writes);
    void CannotWrite(const char* what);
    void UpdateHealth() { _healthy = WritableNow() && !_unsaved; }
    void WriterLoop();

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    bool _writable = true;
    bool _unsaved = false;    // some change of this run is only in memory
    bool _recovering = false; // inside a transaction of ours, so damage found there does not recurse
    bool _damageSeen = false; // damage a statement met inside such a transaction
    std::string _damageWhy;
    bool _warnedMemoryOnly = false;
    int _freshStarts = 0; // a file damaged again and again is given up on for the run
    uint64_t _nextToken = 1;
    std::vector<Table> _tables;
    struct Cache;
    std::unique_ptr<Cache> _cache;

    // The connection and everything above: held by the writer thread while it writes, and by the
    // owners' thread while a table is added or removed.
    std::mutex _connection;
    std::atomic<bool> _healthy{false};

    // Posted changes, and the writer that takes them.
    std::mutex _queueMutex;
    std::condition_variable _queued;  // a change was posted, or the writer is asked to stop
    std::condition_variable _written; // a batch was finished
    std::vector<Write> _pending;
    uint64_t _postedCount = 0;
    uint64_t _writtenCount = 0;
    bool _stop = false;
    std::thread _writer;
};

} // namespace Engine
