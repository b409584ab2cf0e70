/*
 * Holds a key-value store in memory as a map of JSON texts, loaded from one file at construction
 * and written back whole. Setting or removing a key changes the map first and then calls SaveData,
 * where StampedBytes decides by mode and cooldown whether to write. The bytes go to the process's
 * shared writer thread, and Flush waits for them. With hashing on, a second store of the same
 * class keeps an HMAC of the file's bytes in a file of its own, posted in the same job.
 */
#include "game/persistence/SaveSystemJson.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/SettingsJson.h"
#include "game/persistence/SaveFileWriter.h"

namespace Quillon::Lite {
namespace {

namespace fs = std::filesystem;

// Null when the file cannot be read to its end (no access, a folder in its place, an I/O error),
// which a stream would report as an empty file.
std::optional<std::string> ReadAll(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A folder can be opened read-only and fails only here, so this path has to give null as
        // well.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// Uses the machine's local time zone, month before day. With a four-digit year the text is 19
// characters long and fits the buffer.
std::string Timestamp(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

// Two digits per byte, high half first: 175 becomes "AF".
std::string UpperHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Counts from the first call, which sets the start, on a clock that does not jump when the system
// time is changed.
double ProcessSeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// One object for the whole process. A store copies the key from it while being constructed, so a
// later change does not reach stores that already exist.
SaveSystemSettings& SaveSystemSettings::Active() {
    static SaveSystemSettings settings;
    return settings;
}

// Returns a separate object; Active() keeps its values until a caller assigns the result to it.
SaveSystemSettings SaveSystemSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    SaveSystemSettings out;
    Korvel::SettingsReader r(j, file);
    r.Field("hashKey", out.hashKey);
    r.WarnUnknown();
    return out;
}

SaveSystemJson::SaveSystemJson(Options options)
    : _fileName(options.fileName), _saveCooldown(options.saveCooldown),
      _saveCooldownFrequency(options.saveCooldownFrequency), _useHash(options.useHash),
      _options(std::move(options)) {
    // The defaults are filled in before the path is built and Load runs, because both depend on
    // them: the folder gives the path, and the key is used by the digest check.
    if (_options.folder.empty()) _options.folder = Engine::DataFolder::Get();
    if (_options.hashKey.empty()) _options.hashKey = SaveSystemSettings::Active().hashKey;
    if (!_options.now) _options.now = [] { return std::chrono::system_clock::now(); };
    _path = _options.folder / _fileName;
    // A save of this file that another store of this process posted is read back, not raced.
    SaveFileWriter::Shared().WaitForFile(_path);
    Load();
}

// Waits for writes already posted but posts none, so changes held back by Skip or the cooldown are
// not written here.
SaveSystemJson::~SaveSystemJson() { Flush(); }

bool SaveSystemJson::Flush() {
    // Tickets start at 1, so 0 means that this store has posted nothing and there is nothing to
    // wait for.
    if (_lastTicket) SaveFileWriter::Shared().WaitFor(_lastTicket);
    return _lastWriteOk->load();
}

SaveSystemJson::SaveSystemJson(std::string fileName, bool saveCooldown, float saveCooldownFrequency,
                               bool useHash, ValidCallback saveDataValid)
    : SaveSystemJson(Options{std::move(fileName),
                             saveCooldown,
                             saveCooldownFrequency,
                             useHash,
                             std::move(saveDataValid),
                             {},
                             {},
                             {},
                             {}}) {}

SaveSystemJson::SaveSystemJson(std::string fileName, bool useHash, ValidCallback saveDataValid)
    : SaveSystemJson(
          Options{std::move(fileName), false, 1.0f, useHash, std::move(saveDataValid), {}, {}, {}, {}}) {}

// Takes the first clock available: the one given in the options, then the current world's, then
// the process's. The cooldown compares values from this method with each other.
double SaveSystemJson::TimeSinceStartup() const {
    if (_options.timeSinceStartup) return _options.timeSinceStartup();
    if (auto* world = Engine::World::CurrentOrNull()) return world->time().realtime;
    return ProcessSeconds();
}

bool SaveSystemJson::IsReserved(const std::string& key) const {
    for (const auto& r : _reservedKeys)
        if (r == key) return true;
    return false;
}

void SaveSystemJson::Load() {
    std::error_code ec;
    // A write cut short by a crash leaves its temporary behind; the file it was to replace is whole.
    fs::path leftover = _path;
    leftover += ".tmp";
    if (fs::is_regular_file(leftover, ec) && fs::remove(leftover, ec))
        Engine::Log::InfoF("QUILLON LITE: removed {}, left by a write that did not finish",
                           leftover.string());
    // The new file is left with zero bytes, which the next Load accepts as an empty save. This
    // path returns before the digest check, so saveDataValid is not called for a file that did not
    // exist.
    if (!fs::exists(_path, ec)) {
        fs::create_directories(_options.folder, ec);
        std::ofstream create(_path, std::ios::binary);
        if (!create)
            Engine::Log::WarningF("QUILLON LITE: cannot create {}; keeping the data in memory",
                                  _path.string());
        _isEmptySave = true;
        return;
    }
    std::optional<std::string> bytes = ReadAll(_path);
    if (_useHash) {
        // A file that cannot be read is not known to be valid: only a readable empty file is.
        const bool valid = bytes && CheckDigest(*bytes);
        Engine::Log::Info(std::string("QUILLON LITE: Save data valid: ") + (valid ? "True" : "False"));
        if (_options.saveDataValid) _options.saveDataValid(valid);
    }
    if (!bytes) {
        Engine::Log::WarningF("QUILLON LITE: cannot read {}; starting empty", _path.string());
        return;
    }
    // Must come before the parse: zero bytes are not valid JSON, and a freshly created file would
    // be set aside as malformed.
    if (bytes->empty()) return;

    nlohmann::ordered_json j = nlohmann::ordered_json::parse(*bytes, nullptr, false);
    if (j.is_discarded()) return KeepMalformedCopy(*bytes, "not valid JSON");
    if (!j.is_object())
        return KeepMalformedCopy(*bytes, std::string("(root): expected an object, found ") + j.type_name());
    // Entries collect in a local map that replaces _savedData only after the last one has passed,
    // so a bad entry cannot leave a half-loaded store.
    Map loaded;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Each value is a string that itself holds JSON text: the number 5 is stored as "5", and a
        // bare 5 makes the whole file malformed.
        if (!it->is_string())
            return KeepMalformedCopy(*bytes,
                                     "/" + it.key() + ": expected a string, found " + it->type_name());
        loaded[it.key()] = it->get<std::string>();
    }
    _savedData = std::move(loaded);
}

// The file is treated as empty, but the player's bytes are kept beside it first, once per content.
void SaveSystemJson::KeepMalformedCopy(const std::string& bytes, const std::string& problem) {
    fs::path aside;
    // Tries the suffixes -1, -2 and so on until a name is free or a copy with the same bytes turns
    // up, which keeps repeated starts on one bad file from piling up copies. It gives up after
    // 1000 taken names.
    for (int i = 1;; ++i) {
        aside = _path;
        aside += ".malformed-" + std::to_string(i);
        std::error_code ec;
        if (!fs::exists(aside, ec)) break;
        // An unreadable copy gives null, which equals no string, so the search moves on to the
        // next number.
        if (ReadAll(aside) == bytes) {
            Engine::Log::WarningF("QUILLON LITE: {}: {}; starting empty (already kept as {})", _path.string(),
                                  problem, aside.string());
            return;
        }
        if (i >= 1000) {
            Engine::Log::ErrorF("QUILLON LITE: {}: {}; starting empty, no room for another copy",
                                _path.string(), problem);
            return;
        }
    }
    try {
        // Written on this thread and not queued, so the attempt is over before this store can post
        // a save that replaces the original.
        WriteFileAtomically(aside, bytes);
        Engine::Log::WarningF("QUILLON LITE: {}: {}; kept it as {} and starting empty", _path.string(),
                              problem, aside.string());
    } catch (const std::exception& e) {
        Engine::Log::ErrorF("QUILLON LITE: {}: {}; starting empty, and the copy failed: {}", _path.string(),
                            problem, e.what());
    }
}

// HMAC with MD5, which yields 16 bytes. The buffer has room for the library's longest digest, and
// length reports how much of it was filled.
std::vector<uint8_t> SaveSystemJson::Digest(const std::string& key, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, &length);
    return std::vector<uint8_t>(out, out + length);
}

// useHash must be false here, or the digest store would need a digest store of its own, without
// end. The folder and clocks are shared, and a file named "a" gets its digest in "a_hash".
SaveSystemJson::Options SaveSystemJson::HashStoreOptions() const {
    Options o;
    o.fileName = _fileName + "_hash";
    o.useHash = false;
    o.folder = _options.folder;
    o.hashKey = _options.hashKey;
    o.timeSinceStartup = _options.timeSinceStartup;
    o.now = _options.now;
    return o;
}

// Built on first use, by the check during Load or by the first hashed save. Its constructor reads
// the digest file, and later calls get the same store with its version count intact.
SaveSystemJson& SaveSystemJson::DigestStore() {
    if (!_digestStore) _digestStore = std::make_unique<SaveSystemJson>(HashStoreOptions());
    return *_digestStore;
}

bool SaveSystemJson::CheckDigest(const std::string& bytes) {
    // An empty file needs no digest, since Load creates one before anything has been saved.
    if (bytes.empty()) return true;
    // A digest that is absent or does not decode comes back as the empty default and counts as a
    // mismatch.
    const auto stored = DigestStore().GetValue<std::vector<uint8_t>>("hash", {});
    if (stored.empty()) return false;
    return UpperHex(stored) == UpperHex(Digest(_options.hashKey, bytes));
}

std::optional<std::string> SaveSystemJson::GetValueText(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("Key must have a value");
    auto it = _savedData.find(key);
    if (it == _savedData.end()) return std::nullopt;
    return it->second;
}

void SaveSystemJson::SetValueText(const std::string& key, std::string jsonText, SaveMode saveMode,
                                  SavedToFileCallback savedToFileCallback) {
    if (key.empty()) {
        // The callback hears of the refusal before the throw, since nothing after the throw would
        // run.
        if (savedToFileCallback) savedToFileCallback(false);
        throw std::invalid_argument("Key must have a value");
    }
    if (IsReserved(key)) {
        if (savedToFileCallback) savedToFileCallback(false);
        throw std::invalid_argument(key + " is reserved for SaveSystem and cannot be set by user");
    }
    // The map changes whatever the save mode, so a value set under Skip can be read at once and
    // goes out with the next accepted save.
    _savedData[key] = std::move(jsonText);
    SaveData(saveMode, std::move(savedToFileCallback));
}

void SaveSystemJson::RemoveKey(const std::string& key, SaveMode saveMode,
                               SavedToFileCallback savedToFileCallback) {
    if (IsReserved(key)) {
        if (savedToFileCallback) savedToFileCallback(false);
        throw std::invalid_argument(key + " is reserved for SaveSystem and cannot be removed by user");
    }
    if (key.empty()) {
        if (savedToFileCallback) savedToFileCallback(false);
        throw std::invalid_argument("Key must have a value");
    }
    // Removing an absent key is not an error: it reports false and leaves the file alone.
    if (_savedData.erase(key) == 0) {
        if (savedToFileCallback) savedToFileCallback(false);
        return;
    }
    SaveData(saveMode, std::move(savedToFileCallback));
}

void SaveSystemJson::RemoveKeys(const std::vector<std::string>& keys, SaveMode saveMode,
                                SavedToFileCallback savedToFileCallback) {
    bool removed = false;
    for (const auto& key : keys) {
        if (key.empty()) throw std::invalid_argument("Key must have a value");
        if (IsReserved(key)) {
            if (savedToFileCallback) savedToFileCallback(false);
            throw std::invalid_argument(key + " is reserved for SaveSystem and cannot be removed by user");
        }
        if (_savedData.erase(key) > 0) removed = true;
    }
    // One save covers the whole list. Absent keys are passed over, and if none was present nothing
    // is written.
    if (removed) SaveData(saveMode, std::move(savedToFileCallback));
}

// Force gets past a running cooldown. The time stamp and version are cleared too, so the version
// starts again at "0" in this save.
void SaveSystemJson::RemoveAllData(SavedToFileCallback savedToFileCallback) {
    _savedData.clear();
    SaveData(SaveMode::Force, std::move(savedToFileCallback));
}

bool SaveSystemJson::HasKey(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("Key must have a value");
    return _savedData.find(key) != _savedData.end();
}

std::optional<std::string> SaveSystemJson::StampedBytes(SaveMode saveMode, double now) {
    // With a frequency of 1 and a last save at 10.0, a Normal save at 10.5 is held back and one at
    // 11.0 goes through.
    const bool coolingDown =
        _lastSaveTime > 0 && _saveCooldown && now < _lastSaveTime + _saveCooldownFrequency;
    if (saveMode == SaveMode::Skip || (coolingDown && saveMode != SaveMode::Force)) return std::nullopt;

    _savedData[timeStampSaveKey] = Timestamp(_options.now());
    auto version = _savedData.find(versionSaveKey);
    if (version != _savedData.end()) {
        const std::string& text = version->second;
        int32_t v = 0;
        // The whole text has to be a number: "12a" stops at the letter, so end falls short and the
        // save throws.
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || err != std::errc() || end != text.data() + text.size())
            throw std::runtime_error("QUILLON LITE: " + _path.string() + ": stored " + versionSaveKey +
                                     " is not a decimal integer");
        // Adding as unsigned avoids signed overflow: 2147483647 wraps to -2147483648.
        version->second = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v) + 1u));
    } else {
        _savedData[versionSaveKey] = "0";
    }
    _isEmptySave = false;

    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : _savedData)
        j[k] = v;
    // Invalid UTF-8 is replaced instead of making dump throw. The digest is taken over exactly
    // this text, so it must reach the file unchanged.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void SaveSystemJson::SaveData(SaveMode saveMode, SavedToFileCallback savedToFileCallback) {
    // Read once, so the cooldown test and the stored _lastSaveTime use the same moment.
    const double now = TimeSinceStartup();
    std::optional<std::string> bytes = StampedBytes(saveMode, now);
    if (!bytes) return;

    std::vector<SaveFileWriter::File> files;
    if (_useHash) {
        // The digest goes with the file in the same write, after it: a pair that always matches.
        SaveSystemJson& digest = DigestStore();
        // Sets the map directly, because SetValue would save at once and post the digest as a job
        // of its own, apart from the file it belongs to.
        digest._savedData["hash"] = Detail::ToJsonText(Digest(_options.hashKey, *bytes));
        std::optional<std::string> digestBytes = digest.StampedBytes(SaveMode::Normal, now);
        // The bytes are moved away here, so the digest has to be computed first.
        files.push_back({_path, std::move(*bytes)});
        if (digestBytes) files.push_back({digest._path, std::move(*digestBytes)});
    } else {
        files.push_back({_path, std::move(*bytes)});
    }
    // The lambda holds the shared flag and not the store. The writer counts a job only after this
    // callback returns, so Flush finds the result already set.
    auto ok = _lastWriteOk;
    _lastTicket = SaveFileWriter::Shared().Post(std::move(files), [ok](bool written) { ok->store(written); });

    if (savedToFileCallback) savedToFileCallback(true);
    // Reached only by accepted saves, so one that was held back does not extend the cooldown.
    if (_saveCooldown) _lastSaveTime = now;
}

} // namespace Quillon::Lite
