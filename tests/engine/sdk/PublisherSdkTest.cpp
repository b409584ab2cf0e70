/*
 * Tests the local publisher SDK subsystem: its start-up events, its analytics log and its rule for
 * when an interstitial may be shown. Start-up and permission depend on time, so those tests call
 * Init and step the world past each threshold. The analytics calls take effect at once and are
 * checked by reading the log file back without any stepping.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/sdk/PublisherSdk.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::Sdk;

namespace {

// Gives an empty list when the file can't be opened, and throws on a line that isn't valid JSON.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(PublisherSdkStandIn, RaisesLoadedThenReadyOnceAfterInit) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<LocalPublisherSdk>();
    sdk.SetLogFile(dir.File("a.jsonl"));
    int loaded = 0, ready = 0;
    // Adds the flag itself, so a failed load would leave the count at zero.
    sdk.onLoaded.Add([&](bool ok, std::string) { loaded += ok; });
    sdk.onReady.Add([&] { ++ready; });
    tw.StepSeconds(2.0f);
    EXPECT_EQ(loaded + ready, 0) << "nothing happens before Init";
    sdk.Init();
    // A second Init must neither restart the wait nor raise the events twice.
    sdk.Init();
    tw.StepSeconds(0.4f);
    EXPECT_EQ(loaded, 0);
    // Now 0.6 s after Init: loading must finish between 0.4 and 0.6 s, and readiness must follow
    // later, by 1.6 s.
    tw.StepSeconds(0.2f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ready, 0);
    tw.StepSeconds(1.0f);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(sdk.IsReady());
    tw.StepSeconds(5.0f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ready, 1);
}

TEST(PublisherSdkStandIn, FailedLoadNeverBecomesReady) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<LocalPublisherSdk>();
    sdk.SetLogFile(dir.File("a.jsonl"));
    LocalPublisherSdkSettings s;
    s.failLoad = true;
    sdk.Configure(s);
    std::string error;
    // Starts true so that the check below passes only if the callback ran and reported failure.
    bool ok = true;
    sdk.onLoaded.Add([&](bool success, std::string e) {
        ok = success;
        error = e;
    });
    sdk.Init();
    tw.StepSeconds(3.0f);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(sdk.IsReady());
}

TEST(PublisherSdkStandIn, EveryAnalyticsCallIsOneJsonLine) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<LocalPublisherSdk>();
    sdk.SetLogFile(dir.File("analytics.jsonl"));
    bool done = false;
    // Init has not been called; analytics calls are logged all the same.
    sdk.LevelStarted(3);
    sdk.LevelCompleted(3, [&] { done = true; });
    // A null callback is accepted, and the line is still written.
    sdk.LevelFailed(4, nullptr);
    sdk.DesignEvent("Skin:Disc:Buy", "3");
    auto lines = ReadLines(dir.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["call"], "level_start");
    EXPECT_EQ(lines[0]["level"], 3);
    EXPECT_EQ(lines[1]["call"], "level_complete");
    EXPECT_EQ(lines[2]["call"], "level_fail");
    EXPECT_EQ(lines[2]["level"], 4);
    EXPECT_EQ(lines[3]["name"], "Skin:Disc:Buy");
    EXPECT_EQ(lines[3]["value"], "3");
    // No step has run since LevelCompleted, so the callback must have been called without waiting
    // for a frame.
    EXPECT_TRUE(done);
}

TEST(PublisherSdkStandIn, TheAnalyticsFileStartsOverAtItsSetSizeKeepingThePreviousOne) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<LocalPublisherSdk>();
    const auto file = dir.File("analytics.jsonl");
    sdk.SetLogFile(file);
    LocalPublisherSdkSettings s;
    s.logMaxBytes = 400;
    sdk.Configure(s);
    // Forty lines of this length come to well over 800 bytes, so the file starts over more than
    // once and an older file would show up as ".2" if it were kept.
    for (int i = 0; i < 40; ++i)
        sdk.DesignEvent("Stats:Kill:Total", std::to_string(i));
    const auto current = ReadLines(file);
    const auto previous = ReadLines(file + ".1");
    EXPECT_LE(std::filesystem::file_size(file), 400u);
    EXPECT_LE(std::filesystem::file_size(file + ".1"), 400u);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    // Nothing is lost at the seam: the previous file ends just before the current one starts.
    EXPECT_EQ(current.back()["value"], "39");
    // The values are the loop counter, so consecutive numbers on either side of the seam prove
    // that no event was dropped there.
    EXPECT_EQ(std::stoi(previous.back()["value"].get<std::string>()) + 1,
              std::stoi(current.front()["value"].get<std::string>()));
    EXPECT_FALSE(std::filesystem::exists(file + ".2")) << "one previous file, no more";
}

TEST(PublisherSdkStandIn, InterstitialPermissionFollowsReadinessAndCooldown) {
    TestWorld tw;
    TempDir dir;
    auto& sdk = tw.world().GetSubsystem<LocalPublisherSdk>();
    sdk.SetLogFile(dir.File("a.jsonl"));
    LocalPublisherSdkSettings s;
    s.firstInterstitialAfter = 2.0f;
    s.interstitialCooldown = 10.0f;
    sdk.Configure(s);
    EXPECT_FALSE(sdk.IsInterstitialAllowed());
    sdk.Init();
    tw.StepSeconds(1.0f);
    EXPECT_FALSE(sdk.IsInterstitialAllowed()) << "too early in the session";
    // At 2.5 s the session is past the 2 s before the first interstitial.
    tw.StepSeconds(1.5f);
    EXPECT_TRUE(sdk.IsInterstitialAllowed());
    sdk.OnInterstitialShown();
    tw.StepSeconds(5.0f);
    EXPECT_FALSE(sdk.IsInterstitialAllowed());
    // 10.5 s after the advert was shown, just past the 10 s cooldown; the check at 5 s was still
    // inside it.
    tw.StepSeconds(5.5f);
    EXPECT_TRUE(sdk.IsInterstitialAllowed());
}

} // namespace
