/*
 * Checks which analytics calls reach the publisher SDK and how the log's rotation size is read
 * from settings. PlayOneLevel wires a manager to a local SDK that logs to a temporary file,
 * reports one level, and hands back the log parsed by Lines. The settings test builds the global
 * part of the game and then feeds malformed sizes to the JSON reader.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/DataFolder.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/GameRoot.h"
#include "game/flow/GameSettings.h"
#include "game/flow/SettingsJson.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PublisherSdkSettings.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;
using nlohmann::json;

// Expects one complete JSON value per line and keeps their order. A file that cannot be opened
// gives an empty list, while a blank or broken line makes the parser throw.
std::vector<json> Lines(const std::string& file) {
    std::vector<json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        out.push_back(json::parse(line));
    return out;
}

// One played level as the level manager reports it: start, a design event, the end.
std::vector<json> PlayOneLevel(bool enableOrrin, bool won) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<Engine::Sdk::LocalPublisherSdk>();
    sdk.SetLogFile(dir.File("analytics.jsonl"));
    GameSettings settings;
    // Set before Construct and Initialize, so the manager sees the module's final state from the
    // start.
    settings.moduleSettings.enableOrrin = enableOrrin;
    AnalyticsManager analytics;
    analytics.Construct(&settings, &sdk);
    analytics.Initialize();
    analytics.LevelLoaded(4);
    analytics.LevelStarted(4);
    analytics.CustomEvent("Stats:Kill:Total", 12);
    if (won)
        analytics.LevelComplete(4, 350);
    else
        analytics.LevelFail(4, 80);
    return Lines(dir.File("analytics.jsonl"));
}

TEST(Analytics, LevelReportsGoOutOnlyWithTheSdkModuleOnAndDesignEventsAlways) {
    struct Case {
        bool orrin, won;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, true, {"level_start", "design_event", "level_complete"}},
        {true, false, {"level_start", "design_event", "level_fail"}},
        {false, true, {"design_event"}},
        {false, false, {"design_event"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orrin ? "module on, " : "module off, ") + (c.won ? "won" : "failed"));
        auto lines = PlayOneLevel(c.orrin, c.won);
        // Stops the test on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(lines.size(), c.calls.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]["call"], c.calls[i]);
            if (c.calls[i] == "design_event") {
                EXPECT_EQ(lines[i]["name"], "Stats:Kill:Total");
                // Compared as a string: the number 12 went in, while the level below stays a JSON
                // number.
                EXPECT_EQ(lines[i]["value"], "12") << "the value goes out as decimal text";
            } else {
                EXPECT_EQ(lines[i]["level"], 4);
                EXPECT_FALSE(lines[i].contains("score")) << "the score is not sent";
            }
        }
    }
}

TEST(AnalyticsSettings, TheShippedAssetSetsTheRotationSizeAndBadSizesAreRefused) {
    TestWorld tw;
    TempDir dir;
    // Points the data folder at the temporary directory before the global part is built.
    Engine::DataFolder::Set(dir.path());
    tw.world().GetSubsystem<GameRoot>().BuildGlobal();
    // 2097152 bytes is 2 * 1024 * 1024, that is 2 MiB.
    EXPECT_EQ(tw.world().GetSubsystem<Engine::Sdk::LocalPublisherSdk>().settings().logMaxBytes, 2097152);

    // A negative and a fractional number: the size has to be a whole count of bytes that is not
    // below zero.
    for (const char* bad : {R"({"analyticsLogMaxBytes": -1})", R"({"analyticsLogMaxBytes": 1.5})"}) {
        try {
            PublisherSdkSettings::FromJson(json::parse(bad), "PublisherSdk.json");
            ADD_FAILURE() << bad << ": accepted";
        } catch (const SettingsError& e) {
            // The error carries a JSON pointer to the offending field, so a bad settings file can
            // be traced to its entry.
            EXPECT_EQ(e.pointer(), "/analyticsLogMaxBytes") << bad;
        }
    }
}

} // namespace
