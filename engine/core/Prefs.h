#pragma once
// The persistent preferences store: 32-bit integers, floats and strings by key, in the "prefs"
// table of prefs.db in the data folder. Reading a key stored with another type gives the default,
// as a missing key does; storage failures are logged, never thrown. The values are held in memory
// (read once when the file opens, shared by every PrefsStore of the same file): a setter changes
// memory and hands the write to the file's writer thread, so it never waits for the disk, and a
// kill leaves the old value or the new one (see SqliteDb). Flush waits until the earlier writes are
// on disk. A file that goes bad or stops taking writes loses nothing of the run: reads go on, and
// the setters (once that is known) and Flush answer false while changes are kept in memory only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class SqliteDb;
struct PrefsTable;

class PrefsStore {
public:
    explicit PrefsStore(const std::filesystem::path& dbFile);
    ~PrefsStore();

    bool SetInt(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    float GetFloat(const std::string& key, float defaultValue = 0.0f);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // True once every earlier change is on disk; false when some stay in memory only.
    bool Flush();

    const std::filesystem::path& file() const;

private:
    std::shared_ptr<PrefsTable> _table;
};

// The game's store: prefs.db in Engine::DataFolder::Get(), reopened when the data folder changes.
class Prefs {
public:
    static constexpr const char* kFileName = "prefs.db";

    static PrefsStore& Store();
    // Closing writes what is still pending first.
    static void Close();
    static bool Flush();

    static bool SetInt(const std::string& key, int32_t value) { return Store().SetInt(key, value); }
    static bool SetFloat(const std::string& key, float value) { return Store().SetFloat(key, value); }
    static bool SetString(const std::string& key, const std::string& value) {
        return Store().SetString(key, value);
    }
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
};

} // namespace Engine
