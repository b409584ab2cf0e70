// Feeds arbitrary bytes to the game's settings reader: the same text is read as each settings asset
// the game loads (GameSettings, GeneralSettings, GameConfig, the publisher SDK's and the save
// system's). Every record either refuses it with a SettingsError that names the file, or accepts
// it with every float field finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/SettingsJson.h"
#include "game/persistence/SaveSystemJson.h"
#include "game/services/PublisherSdkSettings.h"

namespace {

constexpr const char* kFile = "settings/Fuzz.json";

void Check(bool ok) {
    if (!ok) std::abort();
}

void Finite(float v) { Check(std::isfinite(v)); }

template <typename T, typename Accepted>
void Read(const nlohmann::json& j, Accepted&& accepted) {
    try {
        accepted(T::FromJson(j, kFile));
    } catch (const Korvel::SettingsError& e) {
        Check(e.file() == kFile);
        Check(std::string(e.what()).rfind(kFile, 0) == 0);
    }
}

} // namespace

std::filesystem::path g_file;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsole(false);
    g_file =
        std::filesystem::temp_directory_path() / ("discrail-fuzz-settings-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    // The way the game loads an asset: from its file, bad text logged and the defaults kept.
    {
        std::ofstream(g_file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (auto config = Korvel::LoadSettingsFile<Korvel::GameConfig>(g_file))
            Finite(config->playerVariables.discSpeed);
    }
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    Read<Korvel::GameSettings>(j, [](const Korvel::GameSettings& s) {
        Finite(s.visualSettings.showWinUIAfter);
        Finite(s.visualSettings.showLoseUIAfter);
        Finite(s.visualSettings.currencyMoveTime);
    });
    Read<Korvel::GeneralSettings>(j, [](const Korvel::GeneralSettings& s) {
        const auto type = static_cast<int>(s.levelSettings.levelLoadType);
        Check(type == 0 || type == 1);
    });
    Read<Korvel::GameConfig>(j, [](const Korvel::GameConfig& c) {
        const auto& p = c.playerVariables;
        for (float v : {p.sliceForce, p.discSpeed, p.discSurviveTime, p.waitTimeBeforeTrigger,
                        p.multiplyCooldown, p.multiplyAngle, p.accessoryPick, c.adVariables.rvSkipDelay})
            Finite(v);
    });
    Read<Korvel::PublisherSdkSettings>(j, [](const Korvel::PublisherSdkSettings& s) {
        Check(s.local.logMaxBytes >= 0);
        Finite(s.local.startupDelay);
        Finite(s.local.interstitialCooldown);
    });
    try {
        Quillon::Lite::SaveSystemSettings::FromJson(j, kFile);
    } catch (const Korvel::SettingsError& e) {
        Check(e.file() == kFile);
    }
    Engine::Log::ClearEntries();
    return 0;
}
