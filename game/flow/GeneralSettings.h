#pragma once
// Global settings asset: the build identity and how levels are ordered.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Korvel {

class SettingsReader;

// Read only by build tooling; its operations have no effect in the game.
struct CustomPlayerSettings {
    std::string gameName = "Game Name";
    std::string bundleIdentifier = "com.company.game";
    std::string buildVersion = "1.0.0";
    std::string icon; // image resource path; empty is none

    void ResetSettings() {}
    void FetchSettings() {}
    void Save() {}
    void SetIconSettings() {}

    void Read(SettingsReader& r);
};

struct LevelSettings {
    enum class LevelLoadType : int32_t {
        LoopMain = 0,           // every level in the same scene, reloaded with the level number raised
        SequenceThenRandom = 1, // level n in build index n up to totalLevels, then random from repeatFrom
    };

    bool instantRestart = true;
    LevelLoadType levelLoadType = LevelLoadType::LoopMain;
    int32_t totalLevels = 0;
    int32_t repeatFrom = 0;

    // Editor check that totalLevels follows the numbered scenes of the build list (paths or
    // names, in build order): sets totalLevels to the highest scene number found, and answers
    // whether the load type suits the build (numbered scenes want SequenceThenRandom).
    bool Validate(const std::vector<std::string>& buildScenes);
    bool ShowNotSyncMessage(const std::vector<std::string>& buildScenes) { return !Validate(buildScenes); }

    void Read(SettingsReader& r);
};

struct GeneralSettings {
    CustomPlayerSettings playerSettings;
    LevelSettings levelSettings;

    static GeneralSettings FromJson(const nlohmann::json& j, const std::string& file);
};

} // namespace Korvel
