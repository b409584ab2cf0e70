#pragma once
// A small key-value store in one JSON file of the data folder: one compact object whose members
// are the keys in insertion order and whose values are the JSON texts of the stored values, plus
// "_timestamp" (local time of the last write) and "_v" (write counter). Writes can be rate-limited
// by a cooldown, and an optional HMAC-MD5 digest of the file in "<file>_hash" reveals outside edits.
//
// Every write replaces the file atomically (temporary file, flush to disk, rename), so a crash at
// any moment leaves the previous file or the new one. The disk work runs on the save writer's
// thread: a save changes memory, hands a copy of the bytes over and returns, and its callback's
// true means "taken, and on its way to the disk"; Flush waits until it is there. A write the disk
// refuses is logged, the data stays in memory and the next save writes all of it again.
// A file that is not such an object is copied aside ("<file>.malformed-N") before the store
// starts empty, so no player data is destroyed.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/persistence/ISaveSystem.h"

namespace Quillon::Lite {

// Save-system settings the game may author. The digest key defaults to a fixed seven-digit
// number; a build can give its own without touching code.
struct SaveSystemSettings {
    static constexpr const char* kDefaultHashKey = "6402517";
    std::string hashKey = kDefaultHashKey;

    // The settings every SaveSystemJson built afterwards uses.
    static SaveSystemSettings& Active();
    // Reads {"hashKey": "..."}; a bad field throws Korvel::SettingsError naming file and field.
    static SaveSystemSettings FromJson(const nlohmann::json& j, const std::string& file);
};

class SaveSystemJson final : public ISaveSystem {
public:
    static constexpr const char* timeStampSaveKey = "_timestamp";
    static constexpr const char* versionSaveKey = "_v";
    using ValidCallback = std::function<void(bool)>;
    using Map = nlohmann::ordered_map<std::string, std::string>;

    struct Options {
        std::string fileName = "SaveData";
        bool saveCooldown = false;
        float saveCooldownFrequency = 1.0f;
        bool useHash = true;
        ValidCallback saveDataValid;
        // Empty: Engine::DataFolder::Get().
        std::filesystem::path folder;
        // Empty: SaveSystemSettings::Active().hashKey.
        std::string hashKey;
        // Seconds since application start (default: the world's real time, else a process clock).
        std::function<double()> timeSinceStartup;
        // Wall clock for "_timestamp" (default: the system clock, shown in local time).
        std::function<std::chrono::system_clock::time_point()> now;
    };

    explicit SaveSystemJson(Options options);
    explicit SaveSystemJson(std::string fileName = "SaveData", bool saveCooldown = false,
                            float saveCooldownFrequency = 1.0f, bool useHash = true,
                            ValidCallback saveDataValid = {});
    // No cooldown.
    SaveSystemJson(std::string fileName, bool useHash, ValidCallback saveDataValid);
    // Waits for this store's writes: nothing it took is lost when it goes.
    ~SaveSystemJson() override;
    SaveSystemJson(const SaveSystemJson&) = delete;
    SaveSystemJson& operator=(const SaveSystemJson&) = delete;

    void RemoveKey(const std::string& key, SaveMode saveMode = SaveMode::Normal,
                   SavedToFileCallback savedToFileCallback = {}) override;
    void RemoveKeys(const std::vector<std::string>& keys, SaveMode saveMode = SaveMode::Normal,
                    SavedToFileCallback savedToFileCallback = {}) override;
    void RemoveAllData(SavedToFileCallback savedToFileCallback = {}) override;
    bool HasKey(const std::string& key) override;
    void SaveData(SaveMode saveMode = SaveMode::Normal,
                  SavedToFileCallback savedToFileCallback = {}) override;
    // Waits until every save taken so far is on disk; false when the last one failed.
    bool Flush() override;

    const std::filesystem::path& Path() const { return _path; }
    const Map& SavedData() const { return _savedData; }
    bool IsEmptySave() const { return _isEmptySave; }

    // HMAC-MD5 of `bytes` under `key` (16 bytes).
    static std::vector<uint8_t> Digest(const std::string& key, const std::string& bytes);

protected:
    std::optional<std::string> GetValueText(const std::string& key) override;
    void SetValueText(const std::string& key, std::string jsonText, SaveMode saveMode,
                      SavedToFileCallback savedToFileCallback) override;

private:
    void Load();
    bool CheckDigest(const std::string& bytes);
    SaveSystemJson& DigestStore();
    // Stamps the data for a write and gives the file's bytes, or null when the mode and the
    // cooldown hold the write back.
    std::optional<std::string> StampedBytes(SaveMode saveMode, double now);
    void KeepMalformedCopy(const std::string& bytes, const std::string& problem);
    Options HashStoreOptions() const;
    bool IsReserved(const std::string& key) const;
    double TimeSinceStartup() const;

    std::string _fileName;
    bool _saveCooldown = false;
    float _saveCooldownFrequency = 1.0f;
    bool _useHash = true;
    std::vector<std::string> _reservedKeys{timeStampSaveKey, versionSaveKey};
    double _lastSaveTime = 0;
    bool _isEmptySave = false;
    Map _savedData;
    Options _options;
    std::filesystem::path _path;
    std::unique_ptr<SaveSystemJson> _digestStore;
    uint64_t _lastTicket = 0; // the writer's ticket of this store's last save
    std::shared_ptr<std::atomic<bool>> _lastWriteOk = std::make_shared<std::atomic<bool>>(true);
};

} // namespace Quillon::Lite
