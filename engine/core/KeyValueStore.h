#pragma once
// The save library's typed key-value default store: any value nlohmann::json can serialise, kept
// as JSON text by key in the "kvstore" table of prefs.db beside the preferences. Save changes memory
// and hands the write to the file's writer thread (atomic; durable once Flush returns true, see
// SqliteDb); the texts are held in memory, shared by every
// KeyValueStore of the file, so a damaged or unwritable file loses nothing of the run (see SqliteDb). A
// stored text that does not read back as the asked type is logged with the file, the key and the expected
// type, and the default is returned; numbers are never narrowed (see StrictJson).
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/StrictJson.h"
#include "engine/core/TypeName.h"

namespace Engine {

class SqliteDb;
struct KeyValueTable;

class KeyValueStore {
public:
    explicit KeyValueStore(const std::filesystem::path& dbFile);
    ~KeyValueStore();

    template <typename T>
    bool Save(const std::string& key, const T& value) {
        return SaveText(key,
                        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // Null when the key is absent or its text is not a T (the latter is logged).
    template <typename T>
    std::optional<T> TryLoad(const std::string& key) {
        auto text = LoadText(key);
        if (!text) return std::nullopt;
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            ReportBadValue(key, TypeNameOf<T>(), "not valid JSON");
            return std::nullopt;
        }
        auto value = StrictJson::Get<T>(j);
        if (!value) ReportBadValue(key, TypeNameOf<T>(), "its value does not fit that type");
        return value;
    }
    template <typename T>
    T Load(const std::string& key, T defaultValue) {
        auto v = TryLoad<T>(key);
        return v ? std::move(*v) : std::move(defaultValue);
    }
    bool KeyExists(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // True once every earlier change is on disk; false when some stay in memory only.
    bool Flush();

    bool SaveText(const std::string& key, const std::string& jsonText);
    std::optional<std::string> LoadText(const std::string& key);
    const std::filesystem::path& file() const;

    // The game's store: prefs.db in Engine::DataFolder::Get(), reopened when the folder changes.
    static KeyValueStore& Default();
    static void CloseDefault();

private:
    void ReportBadValue(const std::string& key, const std::string& expected, const char* why) const;
    std::shared_ptr<KeyValueTable> _table;
};

} // namespace Engine
