/*
 * Tests the ad settings loader and the local ad mediation subsystem that simulates loading,
 * showing and failing adverts. Settings go in through Configure, Init starts the service, and
 * stepping the world lets the load delays, retries and countdowns run out. Stand subscribes to the
 * events before a test calls Init, so early failures are recorded too. The last test reads the log
 * back to check the order of calls and events.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/sdk/AdMediationSdk.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Engine::Sdk;

namespace {

// Gives an empty list when the file can't be opened. A line that isn't valid JSON makes parse
// throw, which fails the test that called it.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(AdSettingsFile, TheShippedFileLoadsAndBadFieldsAreNamedWithWhatWasExpected) {
    std::string error;
    auto shipped = LoadLocalAdSettings(DISCRAIL_SOURCE_DIR "/content/settings/AdMediation.json", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(shipped->fillRate, 1.0f);

    TempDir dir;
    struct Case {
        const char* text;
        const char* pointer; // empty: loads
    };
    for (Case c :
         {Case{R"({"fillRate": 0.25, "loadDelay": 3})", ""}, Case{R"({"fillRate": 1.5})", "/fillRate"},
          Case{R"({"displayFailRate": "often"})", "/displayFailRate"},
          Case{R"({"loadDelay": -1})", "/loadDelay"}, Case{R"({"failInit": 1})", "/failInit"},
          Case{R"({"logFileName": "../../etc/x"})", "/logFileName"}, Case{R"([1, 2])", ""},
          Case{"{not json", ""}}) {
        SCOPED_TRACE(c.text);
        std::string file = dir.File("AdMediation.json");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the loader opens the file.
        std::ofstream(file) << c.text;
        // The string is shared by all the cases; clearing it keeps one case's message from
        // satisfying the next one's checks.
        error.clear();
        auto s = LoadLocalAdSettings(file, error);
        // An empty pointer isn't enough to mean success: the array and the malformed text have one
        // too, because their error concerns the whole document and not a field.
        bool good = std::string(c.pointer).empty() && std::string(c.text).front() == '{' &&
                    std::string(c.text) != "{not json";
        EXPECT_EQ(s.has_value(), good);
        if (good) {
            EXPECT_EQ(s->fillRate, 0.25f);
            EXPECT_EQ(s->loadDelay, 3.0f);
            EXPECT_EQ(s->rewardedSeconds, LocalAdSettings{}.rewardedSeconds) << "left out keeps its default";
            continue;
        }
        EXPECT_NE(error.find(file), std::string::npos) << error;
        // A field error reads like "/fillRate: expected", while an error about the whole document
        // has just "expected" with no pointer before it.
        EXPECT_NE(error.find(std::string(c.pointer) + (*c.pointer ? ": expected" : "expected")),
                  std::string::npos)
            << error;
    }
}

// Member order matters here: ads is bound to a subsystem of tw, so tw must be built first, and dir
// is declared before tw so that the log's folder outlasts the world.
struct Stand {
    explicit Stand(LocalAdSettings s) {
        ads.SetLogFile(dir.File("ads.jsonl"));
        ads.Configure(s);
        ads.onAdLoadFailed.Add([this](AdFormat f, AdError e) { failures.push_back({f, e.message}); });
        ads.onAdDisplayFailed.Add([this](AdInfo i, AdError) {
            ++displayFailed;
            (void)i;
        });
        ads.onAdLoaded.Add([this](AdInfo i) { loaded.push_back(i.format); });
    }
    TempDir dir;
    TestWorld tw;
    LocalAdMediationSdk& ads = tw.world().GetSubsystem<LocalAdMediationSdk>();
    std::vector<std::pair<AdFormat, std::string>> failures;
    std::vector<AdFormat> loaded;
    int displayFailed = 0;
};

TEST(AdMediationStandIn, NoFillFailsEveryLoadAndTheRewardedVideoIsTriedAgainLater) {
    LocalAdSettings s;
    s.fillRate = 0;
    s.loadDelay = 0.2f;
    s.retryDelay = 1;
    Stand st(s);
    st.ads.Init("k");
    st.ads.LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    st.ads.LoadInterstitial();
    st.tw.StepSeconds(0.1f);
    EXPECT_TRUE(st.failures.empty()) << "after the load delay, not at once";
    // Brings the clock to 0.3 s, past the load delay of 0.2 but well short of the retry delay, so
    // each load has failed once.
    st.tw.StepSeconds(0.2f);
    // The banner and the interstitial were asked for above; the third failure is the rewarded
    // video, which starts loading without a call from the test.
    ASSERT_EQ(st.failures.size(), 3u);
    for (auto& f : st.failures)
        EXPECT_EQ(f.second, "No fill");
    EXPECT_FALSE(st.ads.bannerVisible());
    st.ads.ShowInterstitial();
    EXPECT_EQ(st.displayFailed, 1) << "nothing loaded to show";

    s.fillRate = 1;
    // The new fill rate applies to the retry that is already pending, with no second Init.
    st.ads.Configure(s);
    st.tw.StepSeconds(1.1f);
    EXPECT_TRUE(st.ads.IsRewardedVideoAvailable()) << "the retry found a video";
}

TEST(AdMediationStandIn, SimulatedFailuresAndCallsBeforeInitFailWithoutShowingAnything) {
    struct Case {
        const char* name;
        bool init, failInit;
        float displayFailRate;
        // Empty means that loading succeeds and the failure comes at display time instead.
        std::string loadError;
    };
    for (Case c : {Case{"before init", false, false, 0, "Mediation not initialised"},
                   Case{"adapters down", true, true, 0, "Mediation not initialised"},
                   Case{"display fails", true, false, 1, ""}}) {
        SCOPED_TRACE(c.name);
        LocalAdSettings s;
        s.loadDelay = 0.05f;
        s.failInit = c.failInit;
        s.displayFailRate = c.displayFailRate;
        Stand st(s);
        if (c.init) st.ads.Init("k");
        st.ads.LoadInterstitial();
        st.tw.StepSeconds(0.2f);
        if (c.loadError.empty()) {
            ASSERT_TRUE(st.ads.IsInterstitialReady());
            ASSERT_TRUE(st.ads.IsRewardedVideoAvailable());
        } else {
            ASSERT_FALSE(st.failures.empty());
            EXPECT_EQ(st.failures.back().second, c.loadError);
        }
        st.ads.ShowInterstitial();
        st.ads.ShowRewardedVideo();
        // One failure for each of the two show calls, whether nothing was loaded or the display
        // itself was made to fail.
        EXPECT_EQ(st.displayFailed, 2);
        EXPECT_FALSE(st.ads.showingFormat());
    }
}

TEST(AdMediationStandIn, EveryCallAndEventIsOneJsonLine) {
    LocalAdSettings s;
    s.loadDelay = 0.05f;
    s.rewardedSeconds = 0.5f;
    Stand st(s);
    st.ads.Init("k");
    st.tw.StepSeconds(0.1f);
    st.ads.ShowRewardedVideo("Win");
    // Longer than the 0.5 s video, so the reward is earned before the advert is closed.
    st.tw.StepSeconds(0.6f);
    st.ads.CloseShowingAd();
    std::vector<std::string> got;
    // The log is read while the subsystem is still alive, so its lines must have reached the disk
    // by now.
    for (auto& j : ReadLines(st.ads.logFile()))
        got.push_back(j.contains("call") ? "call " + j["call"].get<std::string>()
                                         : "event " + j["event"].get<std::string>());
    // Availability is logged twice, once when the video loads and again after it is shown. Closing
    // adds no call line, just the hidden event.
    std::vector<std::string> want = {
        "call init",       "event loaded",       "event rewarded_availability", "call show_rewarded",
        "event displayed", "event revenue_paid", "event rewarded_availability", "event rewarded",
        "event hidden"};
    EXPECT_EQ(got, want);
}

} // namespace
