// Feeds arbitrary bytes to the save-file reader as the file "SaveData" of a fresh data folder, with
// the digest on. What must hold for every input:
// - a file that is not one JSON object of strings is kept aside byte for byte (SaveData.malformed-1)
//   and the store starts empty; a well-formed one loads exactly its members;
// - every stored value reads as each type the game could ask for without crashing, or as the default;
// - a write either goes through, and a new store over the same folder reads back exactly what was
//   written, or fails with an error (a stored "_v" that is not a number) and leaves the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "game/persistence/SaveSystemJson.h"

namespace {

namespace fs = std::filesystem;
using Quillon::Lite::SaveMode;
using Quillon::Lite::SaveSystemJson;

fs::path g_folder;

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

SaveSystemJson::Options Options() {
    SaveSystemJson::Options o;
    o.folder = g_folder;
    o.useHash = true;
    o.timeSinceStartup = [] { return 10.0; };
    o.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); };
    return o;
}

// The members the reader must load, or null when the file is not one object of strings.
std::optional<SaveSystemJson::Map> Expected(const std::string& bytes) {
    SaveSystemJson::Map out;
    if (bytes.empty()) return out;
    auto j = nlohmann::ordered_json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_string()) return std::nullopt;
        out[it.key()] = it->get<std::string>();
    }
    return out;
}

void ReadEveryWay(SaveSystemJson& save) {
    for (const auto& [key, text] : save.SavedData()) {
        if (key.empty()) continue; // the file may hold one; asking for it is the caller's error
        (void)save.GetValue(key, 0);
        (void)save.GetValue(key, 0.0f);
        (void)save.GetValue(key, false);
        (void)save.GetValue(key, std::string());
        (void)save.GetValue(key, std::vector<int>{});
        (void)save.GetValue(key, std::vector<uint8_t>{});
        (void)save.GetValue(key, std::map<std::string, std::vector<float>>{});
        (void)save.GetValue(key, std::make_shared<std::map<std::string, int>>());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsole(false);
    g_folder = fs::temp_directory_path() / ("discrail-fuzz-save-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    fs::create_directories(g_folder);
    const fs::path file = g_folder / "SaveData";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    SaveSystemJson save(Options());
    const auto expected = Expected(bytes);
    fs::path aside = file;
    aside += ".malformed-1";
    if (expected) {
        Check(!fs::exists(aside));
        Check(save.SavedData() == *expected);
    } else {
        Check(save.SavedData().empty());
        Check(ReadFile(aside) == bytes);
    }
    ReadEveryWay(save);

    const std::string before = ReadFile(file);
    bool written = false;
    try {
        save.SetValue("HAPTICS_ON", size % 2 == 0, SaveMode::Force, [&](bool ok) { written = ok; });
    } catch (const std::runtime_error&) {
        Check(!written);
        Check(ReadFile(file) == before);
        Engine::Log::ClearEntries();
        return 0;
    }
    Check(written);
    SaveSystemJson again(Options());
    Check(again.SavedData() == save.SavedData());
    Check(again.GetValue("HAPTICS_ON", size % 2 != 0) == (size % 2 == 0));
    Engine::Log::ClearEntries();
    return 0;
}
