/*
 * Copies authored JSON into the settings records and checks the level settings against the scenes
 * in the build. Each FromJson starts from a default-built record, wraps the JSON in a
 * SettingsReader and hands every nested section to that section's Read, which binds a key to a
 * member. A bad value throws SettingsError out of FromJson, so a half-filled record never reaches
 * the caller. Help and HelpText serve the explanatory texts for the player variables, and
 * InGameSettings goes the other way, from record to JSON text.
 */
#include <charconv>
#include <filesystem>

#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/SettingsJson.h"

namespace Korvel {

void ModuleSettings::Read(SettingsReader& r) { r.Field("enableOrrin", enableOrrin); }

// The quoted keys are the file format and the members are only their targets. Renaming a member
// leaves existing files valid, while changing a key makes the old one an unknown field and the
// member keeps its default.
void VisualSettings::Read(SettingsReader& r) {
    r.Field("_sectionName", _sectionName);
    r.Field("loadUI", loadUI);
    r.Field("showLoadingUI", showLoadingUI);
    r.Field("showWinUIAfter", showWinUIAfter);
    r.Field("showLoseUIAfter", showLoseUIAfter);
    r.Field("showCurrencyUiInGame", showCurrencyUiInGame);
    r.Field("showPopup", showPopup);
    r.Field("showCurrencyPopup", showCurrencyPopup);
    r.Field("currencyPopupEase", currencyPopupEase);
    r.Field("currencyMoveTime", currencyMoveTime);
    r.Field("showMessage", showMessage);
    r.Field("showGestures", showGestures);
}

// A missing section skips its callback, so that whole section stays at its defaults.
GameSettings GameSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    GameSettings out;
    SettingsReader r(j, file);
    r.Object("moduleSettings", [&](SettingsReader& c) { out.moduleSettings.Read(c); });
    r.Object("visualSettings", [&](SettingsReader& c) { out.visualSettings.Read(c); });
    // Must follow the Object calls, because asking for a key is what marks it as known. Object
    // runs the same check for each section, so this one covers only the top-level keys.
    r.WarnUnknown();
    return out;
}

void CustomPlayerSettings::Read(SettingsReader& r) {
    r.Field("gameName", gameName);
    r.Field("bundleIdentifier", bundleIdentifier);
    r.Field("buildVersion", buildVersion);
    r.Field("icon", icon);
}

void LevelSettings::Read(SettingsReader& r) {
    r.Field("instantRestart", instantRestart);
    // A string other than these two names, or a number matching neither enumerator, throws with
    // both names listed in the message.
    r.Enum(
        "levelLoadType", levelLoadType,
        {{"LoopMain", LevelLoadType::LoopMain}, {"SequenceThenRandom", LevelLoadType::SequenceThenRandom}});
    r.Field("totalLevels", totalLevels);
    r.Field("repeatFrom", repeatFrom);
}

// Tells whether the load type suits the way the build's scenes are named: numbered scenes go with
// SequenceThenRandom, a build without any with LoopMain. It also writes: when a numbered scene
// exists, totalLevels from the file is replaced by the highest number, even if the result is
// false.
bool LevelSettings::Validate(const std::vector<std::string>& buildScenes) {
    int32_t highest = -1;
    bool anyParsed = false;
    for (const auto& scene : buildScenes) {
        // Only the file name without folder and extension counts, so "Levels/12.unity" is tested
        // as "12".
        const std::string name = std::filesystem::path(scene).stem().string();
        const char* first = name.data();
        const char* last = name.data() + name.size();
        // from_chars takes a minus sign but not a plus, so a plus is stepped over by hand.
        // Requiring a digit after it keeps "+-5" from passing as -5.
        if (last - first > 1 && *first == '+' && first[1] >= '0' && first[1] <= '9')
            ++first; // a decimal integer may carry either sign
        int32_t value = 0;
        auto [end, err] = std::from_chars(first, last, value);
        // The whole name has to be a number that fits 32 bits. "12b" stops before the end and
        // "99999999999" is out of range, so both are skipped, while "07" counts as 7.
        if (first == last || err != std::errc() || end != last) continue;
        anyParsed = true;
        if (value > highest) highest = value;
    }
    // Scenes "Main", "1", "2" and "12" give totalLevels 12: it is the highest number, not a count
    // of scenes.
    if (anyParsed) {
        totalLevels = highest;
        return levelLoadType == LevelLoadType::SequenceThenRandom;
    }
    // Also reached with an empty scene list; totalLevels then keeps the value it had.
    return levelLoadType == LevelLoadType::LoopMain;
}

GeneralSettings GeneralSettings::FromJson(const nlohmann::json& j, const std::string& file) {
    GeneralSettings out;
    SettingsReader r(j, file);
    r.Object("playerSettings", [&](SettingsReader& c) { out.playerSettings.Read(c); });
    r.Object("levelSettings", [&](SettingsReader& c) { out.levelSettings.Read(c); });
    r.WarnUnknown();
    return out;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<FieldHelp>& PlayerVariables::Help() {
    static const std::vector<FieldHelp> help{
        {"raycastSlice", "Its a fallback slice process which detects missed slices using raycast. "
                         "Performance heavy but does the job"},
        {"discGetsWeak", "Should the disc slow down after hitting the target"},
        {"waitTimeBeforeTrigger",
         "Delay after a checkpoint is complete after player starts moving to the next one"},
        {"showVictim", "Show victims that are under threat?"},
        {"showNoThreatVictim", "Show victims that are not under threat?"},
        {"removeTexOnDead", "Should the main texture be removed after killed?"},
        {"multiplyCooldown", "Time to wait after one multiplication to do it again"},
        {"multiplyAngle", "The angle at which the multiplied discs are spread accross"},
        {"accessoryPick", "How frequent will they have hats"},
        {"normalKillScore", "Points for every enemy killed, by the disc or anything else; a won level pays "
                            "its score as coins. 10: the first three levels hold 5, 8 and 12 enemies, so "
                            "they pay about 250 coins (300 with the usual perfect slices), just enough for "
                            "the first skin of a type (240 in the shop); two of them pay about 160, which "
                            "is not. Later levels hold 10 to 32 enemies (110 to 350 coins) while each "
                            "skin costs 100 more than the last, so one comes every two or three wins; the "
                            "win video doubles a level's coins and brings each a level sooner"},
        {"comboKillScore", "Points for each enemy after the first that one disc kills: the k-th kill of a "
                           "disc adds (k - 1) times this. 5: lining up three enemies earns 15 more, worth "
                           "a careful aim without outweighing the kills themselves"},
        {"bounceKillScore", "Points for each bounce the disc made before a kill. 3: a one-bounce trick "
                            "shot is worth a third of a kill, so bank shots pay but cannot farm"},
        {"perfectKillScore", "Points for a slice through the weak spot. 10: a perfect slice counts double, "
                             "the clearest reward for precision"},
    };
    return help;
}

// Compares by content and returns null for a field with no entry, such as "sliceForce", so callers
// must check before using the text.
const char* HelpText(std::string_view field) {
    for (const auto& h : PlayerVariables::Help())
        if (field == h.field) return h.text;
    return nullptr;
}

// The member's type picks the Field overload and with it what the file may hold: a float member
// takes 5 or 5.0, an int32_t member refuses 5.0. Changing a member's type can therefore make
// existing files fail.
void PlayerVariables::Read(SettingsReader& r) {
    r.Field("raycastSlice", raycastSlice);
    r.Field("sliceForce", sliceForce);
    r.Field("discSpeed", discSpeed);
    r.Field("discSurviveTime", discSurviveTime);
    r.Field("discGetsWeak", discGetsWeak);
    r.Field("normalKillScore", normalKillScore);
    r.Field("bounceKillScore", bounceKillScore);
    r.Field("comboKillScore", comboKillScore);
    r.Field("perfectKillScore", perfectKillScore);
    r.Field("waitTimeBeforeTrigger", waitTimeBeforeTrigger);
    r.Field("showVictim", showVictim);
    r.Field("showNoThreatVictim", showNoThreatVictim);
    r.Field("removeTexOnDead", removeTexOnDead);
    r.Field("multiplyCooldown", multiplyCooldown);
    r.Field("multiplyAngle", multiplyAngle);
    r.Field("accessoryPick", accessoryPick);
    r.Field("rootEnemyPrefab", rootEnemyPrefab);
}

void AdVariables::Read(SettingsReader& r) { r.Field("rvSkipDelay", rvSkipDelay); }

GameConfig GameConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    GameConfig out;
    SettingsReader r(j, file);
    r.Object("playerVariables", [&](SettingsReader& c) { out.playerVariables.Read(c); });
    r.Object("adVariables", [&](SettingsReader& c) { out.adVariables.Read(c); });
    r.WarnUnknown();
    return out;
}

// The ordered JSON type keeps insertion order, so "sfx" is written before "music"; dump() without
// an indent puts it all on one line.
std::string InGameSettings::ToJson() const {
    nlohmann::ordered_json j;
    j["sfx"] = sfx;
    j["music"] = music;
    return j.dump();
}

} // namespace Korvel
