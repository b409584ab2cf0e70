#pragma once
// Per-level settings asset: the gameplay numbers of the disc, the kills and the adverts. Each
// field that a designer tunes carries the help text shown beside it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Korvel {

class SettingsReader;

struct FieldHelp {
    const char* field;
    const char* text;
};

struct PlayerVariables {
    bool raycastSlice = true;
    float sliceForce = 50.0f;
    float discSpeed = 20.0f;
    float discSurviveTime = 2.0f; // seconds
    bool discGetsWeak = true;
    int32_t normalKillScore = 0;
    int32_t bounceKillScore = 0;
    int32_t comboKillScore = 0;
    int32_t perfectKillScore = 0;
    float waitTimeBeforeTrigger = 0.0f; // seconds
    bool showVictim = false;
    bool showNoThreatVictim = true;
    bool removeTexOnDead = true;
    float multiplyCooldown = 1.0f; // seconds
    float multiplyAngle = 30.0f;   // degrees
    float accessoryPick = 0.3f;    // chance 0..1
    std::string rootEnemyPrefab;   // template resource path; empty is none

    static const std::vector<FieldHelp>& Help();
    void Read(SettingsReader& r);
};

struct AdVariables {
    float rvSkipDelay = 2.0f; // seconds

    void Read(SettingsReader& r);
};

struct GameConfig {
    PlayerVariables playerVariables;
    AdVariables adVariables;

    static GameConfig FromJson(const nlohmann::json& j, const std::string& file);
};

// Help text of a field of PlayerVariables, or null.
const char* HelpText(std::string_view field);

struct PrefabsData {
    std::vector<std::string> featurePrefabs; // template resource paths; no game code reads them
};

// The settings record the settings view stores under "GAMESETTINGSKEY": {"sfx":..,"music":..}.
struct InGameSettings {
    bool sfx = true;
    bool music = true;
    InGameSettings() = default;
    InGameSettings(bool sfx_, bool music_) : sfx(sfx_), music(music_) {}
    std::string ToJson() const;
};

// Build-symbol helpers; in the game every directive counts as present.
struct PlayerUtils {
    static bool IsDefineDirectiveExists(const std::string&) { return true; }
    static void SetDefineDirective(const std::string&) {}
    static void RemoveDefineDirective(const std::string&) {}
};

} // namespace Korvel
