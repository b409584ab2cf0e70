/*
 * Puts small tables on disk through one SQLite connection and rebuilds the file from memory when
 * it breaks. Post queues a change, the writer thread swaps the whole queue out, and WriteBatch
 * commits it as one transaction. Any failed write sets _unsaved, and from then on the next write
 * goes through RewriteAll, which asks every table's owner for its full contents. Damage leads to
 * StartAfresh, but inside a transaction it is only noted until that transaction has ended. Two
 * locks keep this apart: _queueMutex guards the queue and its counts, _connection the database
 * state, and the writer lets go of the first before taking the second.
 */
#include "engine/core/SqliteDb.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// SQLite can return extended codes whose low byte is the primary code, so the mask comes first:
// 267 (SQLITE_CORRUPT_VTAB) & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// "file:" URI of a path, with the characters a URI gives meaning to escaped.
std::string FileUri(const std::filesystem::path& path) {
    std::string out = "file:";
    // Read as unsigned so that bytes of 0x80 and above give valid indexes into digits. A '#'
    // (0x23) becomes "%23", and '%' itself is escaped so that a name holding "%41" is not decoded
    // to "A".
    for (unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

// Keyed by the address of the SQL, not its text. Callers must pass strings that stay put and
// unchanged, such as literals: a reused buffer would get back the statement prepared for its
// earlier text.
struct SqliteDb::Cache {
    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

namespace {
// Weak pointers, so the registry never keeps a connection open. An expired entry stays in the map
// and is filled again by the next Shared for that path.
struct OpenFiles {
    std::mutex mutex;
    std::map<std::filesystem::path, std::weak_ptr<SqliteDb>> files;
};
OpenFiles& OpenFilesOfProcess() {
    static OpenFiles open;
    return open;
}
} // namespace

std::shared_ptr<SqliteDb> SqliteDb::Shared(const std::filesystem::path& file) {
    auto& open = OpenFilesOfProcess();
    // Held while the file is opened too, so two threads asking at once get the same connection.
    // Paths are compared as given, so each user of a file must spell it the same way.
    std::lock_guard lock(open.mutex);
    auto& slot = open.files[file];
    if (auto db = slot.lock()) return db;
    auto db = std::make_shared<SqliteDb>(file);
    slot = db;
    return db;
}

void SqliteDb::FlushAll() {
    // Strong references are gathered under the lock and flushed after it, so no database dies
    // during its flush and Shared is not blocked while the disk works.
    std::vector<std::shared_ptr<SqliteDb>> live;
    {
        auto& open = OpenFilesOfProcess();
        std::lock_guard lock(open.mutex);
        for (auto& [file, weak] : open.files)
            if (auto db = weak.lock()) live.push_back(std::move(db));
    }
    for (auto& db : live)
        db->Flush();
}

SqliteDb::SqliteDb(std::filesystem::path file) : _file(std::move(file)), _cache(std::make_unique<Cache>()) {
    std::lock_guard connection(_connection);
    const int rc = Open();
    if (rc == SQLITE_OK) {
        UpdateHealth();
        return;
    }
    // No table is registered yet, so the fresh file starts empty; AddTable runs each schema later.
    if (IsDamage(rc)) {
        StartAfresh("opening", sqlite3_errstr(rc));
        UpdateHealth();
        return;
    }
    // The folder or the disk refuses writes: still read what the file holds.
    if (!OpenReadOnly()) {
        _writable = false;
        Log::ErrorF("{}: cannot be opened ({}); preferences are kept in memory for this run", _file.string(),
                    sqlite3_errstr(rc));
    }
    UpdateHealth();
}

SqliteDb::~SqliteDb() {
    {
        std::lock_guard lock(_queueMutex);
        // Set under the mutex so the writer cannot miss it between testing its condition and going
        // to sleep. Close has to come after the join, because the writer uses the connection until
        // it returns.
        _stop = true;
    }
    _queued.notify_all();
    if (_writer.joinable()) _writer.join(); // it writes what is still pending first
    Close();
}

bool SqliteDb::Post(Write write) {
    {
        std::lock_guard lock(_queueMutex);
        _pending.push_back(std::move(write));
        ++_postedCount;
        // The writer starts with the first change, under the queue lock so that only one is ever
        // started. The value returned below reflects the batches finished so far, not the fate of
        // this change.
        if (!_writer.joinable()) _writer = std::thread([this] { WriterLoop(); });
    }
    _queued.notify_one();
    return _healthy.load();
}

bool SqliteDb::Flush() {
    std::unique_lock lock(_queueMutex);
    // Fixes the goal at the time of the call: with 5 posted and 3 written it waits for 5, and
    // later posts do not prolong it. Failed batches count as well, so a failure ends the wait.
    // Never call this from a Write, or with _connection held while changes are pending: the writer
    // could not get on and the wait would not end.
    const uint64_t target = _postedCount;
    _written.wait(lock, [&] { return _writtenCount >= target; });
    return _healthy.load();
}

void SqliteDb::WriterLoop() {
    std::vector<Write> batch;
    std::unique_lock lock(_queueMutex);
    for (;;) {
        _queued.wait(lock, [&] { return _stop || !_pending.empty(); });
        if (_pending.empty()) return; // asked to stop, and nothing is left to write
        batch.swap(_pending);
        // Read under the same lock as the swap, so it covers exactly the changes taken so far.
        // Anything posted during the write belongs to the next batch.
        const uint64_t upTo = _postedCount;
        lock.unlock();
        {
            std::lock_guard connection(_connection);
            WriteBatch(batch);
            // Health is updated before _writtenCount moves, so a Flush woken by this batch returns
            // a result that includes it.
            UpdateHealth();
        }
        batch.clear();
        lock.lock();
        _writtenCount = upTo;
        _written.notify_all();
    }
}

int SqliteDb::Open() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails; it holds the error text and
        // still has to be closed.
        ReportError("opening");
        Close();
        return rc;
    }
    sqlite3_busy_timeout(_db, 2000);
    char* message = nullptr;
    // SQLite opens lazily, so a file that is not a database tends to show itself here, at the
    // first real access, rather than in the open call.
    rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message);
    // A write-protected file can open successfully as read-only despite the flags. Turning that
    // into an error sends the constructor on to OpenReadOnly.
    if (rc == SQLITE_OK && sqlite3_db_readonly(_db, "main") == 1) rc = SQLITE_READONLY;
    if (rc != SQLITE_OK) {
        Log::WarningF("{}: cannot be opened for writing: {}", _file.string(),
                      message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        Close();
        return rc;
    }
    _writable = true;
    return SQLITE_OK;
}

bool SqliteDb::OpenReadOnly() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(_file, ec)) return false;
    // Immutable: no lock or shared-memory file is needed, so a read-only folder still reads.
    const std::string uri = FileUri(_file) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        ReportError("opening to read");
        Close();
        return false;
    }
    _writable = false;
    _unsaved = true;
    Log::WarningF("{}: cannot be written; reading what it holds, and changes are kept in memory for this run",
                  _file.string());
    _warnedMemoryOnly = true;
    return true;
}

void SqliteDb::Close() {
    // Statements go before their connection. Every sqlite3_stmt pointer handed out earlier is
    // invalid after this, so callers must not keep one across a fresh start.
    for (auto& [sql, stmt] : _cache->statements)
        sqlite3_finalize(stmt);
    _cache->statements.clear();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

uint64_t SqliteDb::AddTable(std::string schema, Load load, Rewrite rewrite) {
    // Must come before the lock below: the writer needs _connection to finish its batch.
    Flush(); // the rows read below include every change posted so far
    std::lock_guard connection(_connection);
    const uint64_t token = _nextToken++;
    _tables.push_back({token, std::move(schema), std::move(load), std::move(rewrite)});
    const Table& t = _tables.back();
    // _db is tested again because PrepareTable may have started afresh and ended without a
    // connection. In that case the owner's rewrite has also been called before its load, so it
    // must cope with having nothing loaded yet.
    if (_db && PrepareTable(t) && _db) t.load(*this);
    UpdateHealth();
    return token;
}

void SqliteDb::RemoveTable(uint64_t token) {
    // Waits out a running batch, so once this returns the owner's rewrite is not called again.
    // Changes it has already posted stay queued and still run.
    std::lock_guard connection(_connection);
    _tables.erase(
        std::remove_if(_tables.begin(), _tables.end(), [&](const Table& t) { return t.token == token; }),
        _tables.end());
}

bool SqliteDb::PrepareTable(const Table& t) {
    if (!WritableNow()) return true; // a read-only file has its tables already, or nothing to read
    char* message = nullptr;
    const int rc = sqlite3_exec(_db, t.schema.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (rc == SQLITE_OK) return true;
    if (IsDamage(rc)) {
        StartAfresh("preparing the tables", why.c_str());
        // The table is already in _tables, so StartAfresh has run its schema on the new file; only
        // the connection needs checking.
        return _db != nullptr;
    }
    Log::ErrorF("{}: cannot prepare the tables: {}", _file.string(), why);
    _unsaved = true;
    return false;
}

sqlite3_stmt* SqliteDb::Statement(const char* sql) {
    if (!_db) return nullptr;
    auto it = _cache->statements.find(sql);
    if (it != _cache->statements.end()) {
        // Clearing the bindings as well keeps a value from the previous use out of a parameter the
        // caller leaves unbound.
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (IsDamage(rc))
            StartAfresh("preparing a statement", sqlite3_errmsg(_db));
        else
            ReportError("preparing a statement");
        // Null even if the fresh start worked. Finish accepts a null statement and treats it as a
        // write that failed.
        return nullptr;
    }
    _cache->statements.emplace(sql, stmt);
    return stmt;
}

int SqliteDb::StepRead(sqlite3_stmt* s, const char* what) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return rc;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(s);
        return rc;
    }
    const std::string why = sqlite3_errmsg(_db);
    sqlite3_reset(s);
    if (IsDamage(rc)) {
        StartAfresh(what, why.c_str());
        // Ends the caller's reading loop as if there were no more rows. Outside a transaction the
        // statement has been finalized by now and must not be touched again.
        return SQLITE_DONE;
    }
    ReportError(what);
    return rc;
}

bool SqliteDb::Finish(sqlite3_stmt* s, const char* what) {
    if (!WritableNow() || !s) {
        if (s) sqlite3_reset(s);
        CannotWrite(what);
        return false;
    }
    // Changes of this run that never reached the disk go with this one.
    if (_unsaved && !_recovering) {
        sqlite3_reset(s);
        // The statement is not run at all: RewriteAll takes the change from the owner's memory, so
        // owners must update their memory before they write.
        return RewriteAll();
    }
    const int rc = sqlite3_step(s);
    // The message is copied before the reset and before any fresh start, which closes the
    // connection it belongs to.
    const std::string why = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(_db);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return true;
    if (IsDamage(rc)) {
        StartAfresh(what, why.c_str()); // inside a transaction of ours: only noted for its end
        return !_recovering && WritableNow() && !_unsaved;
    }
    Log::ErrorF("{}: {} failed: {}", _file.string(), what, why);
    CannotWrite(what);
    return false;
}

void SqliteDb::CannotWrite(const char* what) {
    _unsaved = true;
    // One warning for each stretch of failures; a successful RewriteAll clears the flag, so a
    // later failure is reported again.
    if (_warnedMemoryOnly) return;
    _warnedMemoryOnly = true;
    Log::WarningF("{}: {} did not reach the disk; changes are kept in memory for this run and written when "
                  "the file takes writes again",
                  _file.string(), what);
}

bool SqliteDb::RewriteAll() {
    if (!WritableNow()) return false;
    const bool outer = !_recovering;
    char* message = nullptr;
    // IMMEDIATE takes the write lock at the start, so a busy or read-only file fails here, before
    // any owner has written rows.
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
    bool ok = rc == SQLITE_OK;
    const bool wasRecovering = _recovering;
    _recovering = true; // a failed row inside the rewrite must not start another one
    if (outer) _damageSeen = false;
    for (const Table& t : _tables)
        if (ok) ok = t.rewrite(*this);
    _recovering = wasRecovering;
    if (ok) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &message);
    ok = ok && rc == SQLITE_OK;
    // Damage shows either in the result of BEGIN or COMMIT, or in _damageSeen when a statement in
    // between met it.
    const bool damage = IsDamage(rc) || _damageSeen;
    std::string why = message ? message : (_damageSeen ? _damageWhy : (_db ? sqlite3_errmsg(_db) : ""));
    sqlite3_free(message);
    if (ok) {
        if (_unsaved) Log::InfoF("{}: the changes kept in memory are written", _file.string());
        _unsaved = false;
        _warnedMemoryOnly = false;
        return true;
    }
    if (_db) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _unsaved = true;
    if (outer && _db && damage) {
        // StartAfresh calls RewriteAll again, so the two can recurse; the limit on _freshStarts
        // ends that.
        StartAfresh("writing back", why.c_str());
        return WritableNow() && !_unsaved;
    }
    CannotWrite("writing back");
    return false;
}

void SqliteDb::WriteBatch(std::vector<Write>& writes) {
    if (!WritableNow()) {
        CannotWrite("writing");
        return;
    }
    // Changes of this run that never reached the disk go with these: the owners' memory holds
    // them all, these included.
    if (_unsaved) {
        RewriteAll();
        return;
    }
    char* message = nullptr;
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
    bool ok = rc == SQLITE_OK;
    // Makes Finish step its statements directly and StartAfresh only take a note, so the
    // connection is not closed under the changes still running.
    _recovering = true;
    _damageSeen = false;
    // The first failure ends the batch. If the second of three changes fails, the third is not run
    // and the first is rolled back; _unsaved then makes the next batch write all three from the
    // owners' memory.
    for (auto& write : writes)
        if (ok) ok = write(*this);
    _recovering = false;
    if (ok) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &message);
    if (ok && rc == SQLITE_OK) {
        sqlite3_free(message);
        return;
    }
    const bool damage = IsDamage(rc) || _damageSeen;
    const std::string why =
        message ? message : (_damageSeen ? _damageWhy : (_db ? sqlite3_errmsg(_db) : "cannot open"));
    sqlite3_free(message);
    if (_db) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _unsaved = true;
    if (damage) {
        StartAfresh("writing", why.c_str()); // the fresh file gets everything, these changes included
        return;
    }
    // Only BEGIN or COMMIT sets rc here; a failing statement was already logged by Finish.
    if (rc != SQLITE_OK) Log::ErrorF("{}: writing failed: {}", _file.string(), why);
    CannotWrite("writing");
}

void SqliteDb::StartAfresh(const char* what, const char* why) {
    if (_recovering) {
        // Inside a transaction of ours: it ends, and the fresh start follows it.
        _unsaved = true;
        // Keeps the first reason, since errors after it are often only its consequences.
        if (!_damageSeen) _damageWhy = std::string(what) + ": " + why;
        _damageSeen = true;
        return;
    }
    _recovering = true;
    Close();
    // Counted over the life of this object: three fresh starts go ahead, and the fourth call gives
    // up and leaves the file where it is.
    if (++_freshStarts > 3) {
        Log::ErrorF("{}: damaged again ({}) while {}; preferences are kept in memory for this run",
                    _file.string(), why, what);
        _writable = false;
        _unsaved = true;
        _warnedMemoryOnly = true;
        _recovering = false;
        return;
    }
    std::error_code ec;
    std::filesystem::path aside;
    // Takes the first unused number, so with ".corrupt-1" present the copy is ".corrupt-2". If all
    // 999 are taken, copy_file refuses to overwrite, and the branch for a failed copy leaves the
    // original in place.
    for (int i = 1; i < 1000; ++i) {
        aside = _file;
        aside += ".corrupt-" + std::to_string(i);
        if (!std::filesystem::exists(aside, ec)) break;
    }
    std::filesystem::copy_file(_file, aside, ec);
    if (!ec) {
        // The write-ahead log can hold commits not yet moved into the main file, so it goes along
        // under the name SQLite looks for beside the copy.
        for (const char* suffix : {"-wal"}) {
            auto from = _file;
            from += suffix;
            auto to = aside;
            to += suffix;
            std::error_code walEc;
            if (std::filesystem::exists(from, walEc)) std::filesystem::copy_file(from, to, walEc);
        }
    }
    if (ec) {
        Log::ErrorF("{}: damaged ({}) while {}, and it could not be copied aside ({}); left untouched, "
                    "preferences are kept in memory for this run",
                    _file.string(), why, what, ec.message());
        _writable = false;
        _unsaved = true;
        _warnedMemoryOnly = true;
        _recovering = false;
        return;
    }
    // The log and shared-memory files belong to the old database and must not be paired with the
    // new one.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto p = _file;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    Log::ErrorF("{}: damaged ({}) while {}; kept it as {} and started a new one with what the game knows now",
                _file.string(), why, what, aside.string());
    if (Open() != SQLITE_OK) {
        _writable = false;
        _unsaved = true;
        _recovering = false;
        CannotWrite("starting a new store");
        return;
    }
    // Tables have to exist before the owners write rows. _recovering stays set until then, so
    // damage met here is noted instead of starting another round.
    for (const Table& t : _tables)
        PrepareTable(t);
    _recovering = false;
    // Set before the rewrite so that a failure leaves the changes marked as memory only; success
    // clears it.
    _unsaved = true;
    RewriteAll();
}

void SqliteDb::ReportError(const char* what) const {
    Log::ErrorF("{}: {} failed: {}", _file.string(), what, _db ? sqlite3_errmsg(_db) : "cannot open");
}

void SqliteDb::BindText(sqlite3_stmt* s, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the string may go away before the
    // statement runs. The length is passed, so zero bytes inside the text are kept; parameter
    // indexes start at 1.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace Engine
