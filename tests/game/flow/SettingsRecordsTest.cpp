/*
 * Checks how settings JSON becomes typed records and how mistakes in it are reported. `FromJson`
 * starts from a record's defaults, overwrites the fields the JSON names, warns about unknown ones
 * and throws a `SettingsError` for a bad value. `LoadSettingsFile` wraps that for a path and turns
 * a failure into an error log entry plus an empty result. The first test is separate: it compares
 * a level load type with the scene list of a build. Log entries are shared between tests, so those
 * that read the log clear it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameSettings.h"
#include "game/flow/GeneralSettings.h"
#include "game/flow/SettingsJson.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;
using Engine::Log;
using Engine::LogLevel;
using LoadType = LevelSettings::LevelLoadType;

TEST(LevelSettingsValidate, FollowsTheNumberedScenesOfTheBuild) {
    // The twenty numbered scenes sit among names that must not count: two more full paths and the
    // bare name "UI". That leaves 20 as the expected level total, although the list has 23
    // entries.
    std::vector<std::string> numbered{"content/scenes/Boot.json"};
    for (int i = 1; i <= 20; ++i)
        numbered.push_back("content/scenes/" + std::to_string(i) + ".json");
    numbered.push_back("content/scenes/Main.json");
    numbered.push_back("UI");
    // "3a" begins with a digit and "Level One" spells a number, yet neither makes this a numbered
    // build. The empty name must be tolerated as well.
    const std::vector<std::string> unnumbered{"Boot", "Main", "UI", "Level One", "3a", ""};

    struct Case {
        const char* what;
        const std::vector<std::string>* build;
        LoadType type;
        bool valid;
        int32_t totalLevels;
    };
    // Sequence loading fits a numbered build and looping fits an unnumbered one; the crossed pairs
    // are invalid. In the second row the total still becomes 20, so a failed validation does not
    // stop the count from being written.
    const Case cases[] = {
        {"numbered, sequence", &numbered, LoadType::SequenceThenRandom, true, 20},
        {"numbered, loop", &numbered, LoadType::LoopMain, false, 20},
        {"unnumbered, loop", &unnumbered, LoadType::LoopMain, true, 7},
        {"unnumbered, sequence", &unnumbered, LoadType::SequenceThenRandom, false, 7},
    };
    for (const auto& c : cases) {
        LevelSettings s;
        s.levelLoadType = c.type;
        // 7 differs from the 20 numbered scenes, so finding 7 afterwards proves the total was left
        // alone.
        s.totalLevels = 7;
        EXPECT_EQ(s.Validate(*c.build), c.valid) << c.what;
        EXPECT_EQ(s.ShowNotSyncMessage(*c.build), !c.valid) << c.what;
        EXPECT_EQ(s.totalLevels, c.totalLevels) << c.what << ": only numbered builds set it";
    }
}

TEST(SettingsRecords, AFileSetsWhatItNamesAndKeepsEveryOtherDefault) {
    Log::ClearEntries();
    auto config = GameConfig::FromJson(
        nlohmann::json::parse(
            R"({"playerVariables":{"discSpeed":35,"normalKillScore":10,"discGetsWeak":false}})"),
        "content/settings/GameConfig.json");
    EXPECT_EQ(config.playerVariables.discSpeed, 35.0f);
    EXPECT_EQ(config.playerVariables.normalKillScore, 10);
    EXPECT_FALSE(config.playerVariables.discGetsWeak);
    // The JSON does not mention this field or the whole `adVariables` section, so 30 and 2 are the
    // defaults of the record.
    EXPECT_EQ(config.playerVariables.multiplyAngle, 30.0f);
    EXPECT_EQ(config.adVariables.rvSkipDelay, 2.0f);

    auto general = GeneralSettings::FromJson(
        nlohmann::json::parse(
            R"({"levelSettings":{"levelLoadType":"SequenceThenRandom","totalLevels":20,"repeatFrom":5}})"),
        "general.json");
    EXPECT_EQ(general.levelSettings.levelLoadType, LoadType::SequenceThenRandom);
    EXPECT_EQ(general.levelSettings.totalLevels, 20);
    EXPECT_TRUE(general.levelSettings.instantRestart);
    EXPECT_EQ(general.playerSettings.gameName, "Game Name");

    // The key `shwoPopup` is misspelled on purpose. Its false must not reach `showPopup`, which
    // stays true, while the correctly named sibling is still read. The unknown key costs a
    // warning, not an exception.
    auto game = GameSettings::FromJson(
        nlohmann::json::parse(R"({"visualSettings":{"showLoseUIAfter":3.5,"shwoPopup":false}})"),
        "game.json");
    EXPECT_EQ(game.visualSettings.showLoseUIAfter, 3.5f);
    EXPECT_TRUE(game.visualSettings.showPopup);
    EXPECT_TRUE(Log::Contains("game.json: /visualSettings/shwoPopup: unknown field", LogLevel::Warning));
}

TEST(SettingsRecords, BadFieldsNameTheFileThePointerAndTheExpectation) {
    struct Case {
        const char* json;
        const char* pointer;
        const char* expected;
    };
    // The numeric rows sit just outside what the field can hold. 4294967296 is 2^32 and would wrap
    // to 0 if cut to 32 bits; 1e39 and -3.5e38 exceed the largest float magnitude, about 3.4e38.
    // The last row has a wrong root value, for which the pointer is the empty string.
    const Case cases[] = {
        {R"({"playerVariables":{"discSpeed":"fast"}})", "/playerVariables/discSpeed", "a number"},
        {R"({"playerVariables":{"normalKillScore":1.5}})", "/playerVariables/normalKillScore",
         "a 32-bit integer"},
        {R"({"playerVariables":{"normalKillScore":4294967296}})", "/playerVariables/normalKillScore",
         "a 32-bit integer"},
        {R"({"playerVariables":{"discSpeed":1e39}})", "/playerVariables/discSpeed",
         "a number in the range of a 32-bit float"},
        {R"({"adVariables":{"rvSkipDelay":-3.5e38}})", "/adVariables/rvSkipDelay",
         "a number in the range of a 32-bit float"},
        {R"({"playerVariables":{"raycastSlice":1}})", "/playerVariables/raycastSlice", "a boolean"},
        {R"({"playerVariables":[]})", "/playerVariables", "an object"},
        {R"([1, 2])", "", "an object"},
    };
    for (const auto& c : cases) {
        try {
            GameConfig::FromJson(nlohmann::json::parse(c.json), "levels/GameConfig.json");
            // Reached when no exception was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const SettingsError& e) {
            EXPECT_EQ(e.file(), "levels/GameConfig.json");
            EXPECT_EQ(e.pointer(), c.pointer) << c.json;
            EXPECT_EQ(e.expected(), c.expected) << c.json;
            EXPECT_NE(std::string(e.what()).find("levels/GameConfig.json"), std::string::npos);
        }
    }
    try {
        GeneralSettings::FromJson(nlohmann::json::parse(R"({"levelSettings":{"levelLoadType":"Shuffle"}})"),
                                  "g.json");
        ADD_FAILURE() << "accepted an unknown load type";
    } catch (const SettingsError& e) {
        // Comparing the whole text pins down the order of its parts: file, pointer, accepted
        // names, then the type and value that were found.
        EXPECT_STREQ(
            e.what(),
            R"(g.json: /levelSettings/levelLoadType: expected one of "LoopMain" "SequenceThenRandom" )"
            R"((or its number), found string "Shuffle")");
    }
}

TEST(SettingsRecords, LoadingAFileByPathLogsAndKeepsTheCallersDefaultsOnBadInput) {
    ::Test::TempDir dir;
    const std::string good = dir.File("GameConfig.json"), broken = dir.File("Broken.json"),
                      wrong = dir.File("Wrong.json");
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the loads below open the files.
    std::ofstream(good) << R"({"adVariables":{"rvSkipDelay":4}})";
    // The text stops after the colon, so this one fails in the parser. `Wrong.json` parses and
    // fails later, when its field is converted.
    std::ofstream(broken) << R"({"adVariables":)";
    std::ofstream(wrong) << R"({"adVariables":{"rvSkipDelay":true}})";
    Log::ClearEntries();
    EXPECT_EQ(LoadSettingsFile<GameConfig>(good).value().adVariables.rvSkipDelay, 4.0f);
    // An empty result leaves the choice of fallback to the caller, and no exception escapes for
    // broken, wrong or missing files.
    EXPECT_FALSE(LoadSettingsFile<GameConfig>(broken).has_value());
    EXPECT_FALSE(LoadSettingsFile<GameConfig>(wrong).has_value());
    EXPECT_FALSE(LoadSettingsFile<GameConfig>(dir.File("Missing.json")).has_value());
    EXPECT_TRUE(Log::Contains("Broken.json: not valid JSON", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("Wrong.json: /adVariables/rvSkipDelay: expected a number, found boolean true",
                              LogLevel::Error));
    EXPECT_TRUE(Log::Contains("Missing.json: cannot be read", LogLevel::Error));
}

TEST(SettingsRecords, InGameSettingsAreStoredSfxFirst) {
    // The comparison is on exact text, so key order and the lack of spaces count. The mixed pair
    // below shows that the first argument is the sfx flag; with both true, a swap would go
    // unnoticed.
    EXPECT_EQ(InGameSettings(true, true).ToJson(), R"({"sfx":true,"music":true})");
    EXPECT_EQ(InGameSettings(false, true).ToJson(), R"({"sfx":false,"music":true})");
    EXPECT_STREQ(HelpText("accessoryPick"), "How frequent will they have hats");
    // A field without help text gives a null pointer rather than an empty string, so callers have
    // to check before printing.
    EXPECT_EQ(HelpText("discSpeed"), nullptr);
}

} // namespace
