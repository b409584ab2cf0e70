/*
 * Wins levels through the signal bus and checks when the rating prompt is requested, launched and
 * answered. A win passes from the stored level and the completion signal to the rating object,
 * which asks the local review service for a ticket and then launches the dialog with it. The
 * service's counters show how far a win got, and its log file shows the order of the calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/di/SignalBus.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/ReviewService.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"
#include "game/services/RateGame.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel;
using Engine::Sdk::LocalReviewService;
using Engine::Sdk::LocalReviewSettings;

class RateGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::DataFolder::Set(dir.path());
        GameInstaller::DeclareSignals(bus);
        storage.SetSignalBus(&bus);
        review.SetLogFile(dir.File("review.jsonl"));
        // Initialized last, once the signals are declared, the storage has its bus and the log has
        // its place in the temporary folder.
        rate.Initialize();
    }
    void TearDown() override {
        rate.Dispose();
        Engine::Prefs::Close();
    }
    void WinAt(int level) {
        // The signal carries no level, so the storage must hold the right one before it is fired.
        storage.SetCurrentLevel(level);
        bus.Fire(LevelCompleteSignal{});
        tw.StepSeconds(0.5f); // the ticket arrives, the dialog opens
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        // The log holds one JSON object per line. A file that was never written simply fails to
        // open and gives an empty list, which is what the test expects when no prompt ran.
        std::ifstream in(dir.File("review.jsonl"));
        std::string line;
        while (std::getline(in, line))
            out.push_back(nlohmann::json::parse(line)["call"]);
        return out;
    }

    // Members are destroyed in reverse order, so the folder outlasts everything that may write to
    // it, and the rating object, which holds pointers to the three before it, goes first.
    TempDir dir;
    TestWorld tw;
    Engine::SignalBus bus;
    StorageManager storage;
    LocalReviewService& review = tw.world().GetSubsystem<LocalReviewService>();
    RateGame rate{&storage, &bus, &review};
};

TEST_F(RateGameTest, TheReviewFlowRunsOnlyWhenLevelThreeOrTwentyIsWon) {
    // The neighbours of 3 and 20 catch an off-by-one, while 21 and 40 rule out a rule based on
    // multiples.
    for (int level : {1, 2, 4, 19, 21, 40}) {
        WinAt(level);
        EXPECT_EQ(review.requests(), 0) << "level " << level;
    }
    EXPECT_TRUE(Calls().empty());
    int n = 0;
    for (int level : {3, 20}) {
        SCOPED_TRACE(level);
        WinAt(level);
        ++n;
        EXPECT_EQ(review.requests(), n);
        EXPECT_EQ(review.launches(), n);
        ASSERT_TRUE(review.dialogVisible());
        // One high and one low rating: both must leave the same three calls in the log.
        review.SelectStars(level == 3 ? 5 : 2);
        review.Submit();
        EXPECT_FALSE(review.dialogVisible());
        EXPECT_FALSE(rate.holdsTicket()) << "a ticket is spent by its launch";
    }
    // Winning level 3 again prompts again: there is no memory of earlier prompts.
    WinAt(3);
    review.NotNow();
    EXPECT_EQ(review.requests(), 3);
    std::vector<std::string> expected = {"request_review_flow", "launch_review_flow", "review_outcome"};
    auto calls = Calls();
    // Three prompts of three calls each. Dismissing the dialog also logs an outcome, so the third
    // prompt is no shorter; entry 7, for instance, is checked against expected[7 % 3], the launch.
    ASSERT_EQ(calls.size(), 9u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], expected[i % 3]);
}

TEST_F(RateGameTest, AFailedRequestSkipsTheLaunchAndAFailedLaunchOnlyWarns) {
    LocalReviewSettings s;
    s.failRequest = true;
    review.Configure(s);
    WinAt(3);
    EXPECT_EQ(review.launches(), 0);
    EXPECT_TRUE(
        Engine::Log::Contains("RateGame: Couldn't request App Review Flow", Engine::LogLevel::Warning));
    // Must be checked before the second half, which provokes this very message.
    EXPECT_FALSE(Engine::Log::Contains("Rate Game: App Review Flow did not work"));

    s.failRequest = false;
    s.failLaunch = true;
    review.Configure(s);
    WinAt(20);
    // The counter was still 0 after the failed request, so the 1 comes from this win. It counts
    // the attempt, even though the launch fails and no dialog opens.
    EXPECT_EQ(review.launches(), 1);
    EXPECT_FALSE(review.dialogVisible());
    EXPECT_TRUE(Engine::Log::Contains("Rate Game: App Review Flow did not work", Engine::LogLevel::Warning));
    EXPECT_FALSE(rate.holdsTicket());
}

} // namespace
