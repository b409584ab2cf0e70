#include <gtest/gtest.h>

#include "AdsRig.h"
#include "engine/core/Log.h"
#include "engine/di/SignalBus.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/services/AdsManager.h"
#include "support/TestWorld.h"

namespace {
using AdsTest::AdsRig;

using namespace Korvel;
using namespace Engine::Sdk;

TEST(AdsManager, EveryNextLevelAndRetryAsksFiveFramesLaterAndOnlyAPermittedInterstitialShows) {
    // A long publisher cool-down: the first request is allowed, the ones after it are refused.
    AdsRig rig(1, 1000);
    EXPECT_TRUE(rig.ads.bannerVisible()) << "the banner comes up with the SDK";
    ASSERT_TRUE(rig.ads.IsInterstitialReady());
    // A baseline, so that the later checks count only the requests made from here on.
    int asks = rig.publisher.interstitialAsks();

    rig.bus.Fire(LevelLoadNextSignal{});
    rig.tw.Step(4);
    EXPECT_EQ(rig.publisher.interstitialAsks(), asks) << "not before the fifth frame";
    rig.tw.Step(1);
    EXPECT_EQ(rig.publisher.interstitialAsks(), asks + 1);
    ASSERT_EQ(rig.ads.showingFormat(), AdFormat::Interstitial);

    // Its close button waits for the countdown; closing loads the next one at once.
    rig.ads.CloseShowingAd();
    EXPECT_TRUE(rig.ads.showingFormat()) << "no close before the countdown ends";
    // Just past the one second that the rig sets for an interstitial.
    rig.tw.StepSeconds(1.1f);
    EXPECT_TRUE(rig.ads.closeAvailable());
    rig.ads.CloseShowingAd();
    EXPECT_FALSE(rig.ads.showingFormat());
    // The rig's load delay is 0.1 s, so 0.2 s is enough for the next advert to arrive.
    rig.tw.StepSeconds(0.2f);
    EXPECT_TRUE(rig.ads.IsInterstitialReady());

    // Retry and next level in quick succession: two attempts, both asked, both refused.
    rig.bus.Fire(LevelLoadSameSignal{});
    rig.tw.Step(1);
    rig.bus.Fire(LevelLoadNextSignal{});
    // The retry is due at frame 5 and the next level, fired one frame later, at frame 6; 1 + 6 = 7
    // frames cover both. With the request from before, that makes asks + 3, so a second signal
    // does not cancel the first.
    rig.tw.Step(6);
    EXPECT_EQ(rig.publisher.interstitialAsks(), asks + 3);
    EXPECT_FALSE(rig.ads.showingFormat()) << "the publisher SDK refused";
}

TEST(AdsManager, ARewardedVideoPaysOnlyAfterItClosesWithItsReward) {
    enum class Play { WatchAndClose, CloseEarly, NoFill };
    struct Case {
        const char* name;
        Play play;
        int paid, failed;
    };
    for (Case c : {Case{"watched to the end, then closed", Play::WatchAndClose, 1, 0},
                   Case{"closed early", Play::CloseEarly, 0, 1}, Case{"no fill", Play::NoFill, 0, 1}}) {
        SCOPED_TRACE(c.name);
        // With a fill rate of 0 no video ever loads, and showing one must end as a failure.
        AdsRig rig(c.play == Play::NoFill ? 0.f : 1.f);
        EXPECT_EQ(rig.manager->IsRewardedVideoAvailable(), c.play != Play::NoFill);
        rig.manager->ShowRewardedVideo("");
        if (c.play == Play::WatchAndClose) {
            EXPECT_EQ(rig.ads.showingFormat(), AdFormat::Rewarded);
            // The rig's rewarded video lasts 2 s, so the reward is earned here but held back until
            // the close.
            rig.tw.StepSeconds(2.1f);
            EXPECT_EQ(rig.paid, 0) << "the reward waits for the close";
            EXPECT_TRUE(rig.manager->rewardedEarned());
        } else if (c.play == Play::CloseEarly) {
            // Half of the 2 s video, so no reward has been earned when it closes.
            rig.tw.StepSeconds(1.0f);
        }
        rig.ads.CloseShowingAd();
        rig.tw.StepSeconds(0.5f); // past the 0.2 s re-check
        EXPECT_EQ(rig.paid, c.paid);
        EXPECT_EQ(rig.failed, c.failed);
        // Cleared after every outcome, so an old reward cannot pay for a later video.
        EXPECT_FALSE(rig.manager->rewardedEarned());
    }
}

TEST(AdsManager, ARewardCallbackLateByLessThanAFifthOfASecondStillPaysOnce) {
    struct Case {
        float late;
        int paid, failed;
    };
    // 0.1 s falls inside the 0.2 s wait after a close, so the reward still counts. At 0.35 s the
    // failure has already been reported, and the late reward must not pay on top of it.
    for (Case c : {Case{0.1f, 1, 0}, Case{0.35f, 0, 1}}) {
        SCOPED_TRACE(c.late);
        AdsRig rig;
        rig.manager->ShowRewardedVideo("Win");
        // The SDK's callbacks out of order: the close first, the reward after it.
        rig.ads.onAdHidden.Invoke(AdInfo{AdFormat::Rewarded, "Win", "local", 0});
        rig.tw.StepSeconds(c.late);
        rig.ads.onAdRewarded.Invoke(AdInfo{AdFormat::Rewarded, "Win", "local", 0},
                                    AdPlacement{"Win", "Reward", 1});
        rig.tw.StepSeconds(0.5f);
        EXPECT_EQ(rig.paid, c.paid);
        EXPECT_EQ(rig.failed, c.failed);
    }
}

TEST(AdsManager, BannerWithoutFillWarnsWithTheSdkError) {
    AdsRig rig(0);
    EXPECT_FALSE(rig.ads.bannerVisible());
    EXPECT_TRUE(
        Engine::Log::Contains("Banner Loading Failed with error msg: No fill", Engine::LogLevel::Warning));
}

TEST(AdsManager, TheSimulatedRewardedVideoPaysAfterASecondUnlessCIsPressed) {
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "C pressed" : "watched");
        AdsRig rig;
        rig.manager->PlayRewardedVideo();
        // Still within the simulated second, so the key press can abort it; unpressed, the run
        // reaches 1.4 s and pays.
        rig.tw.StepSeconds(0.4f);
        if (abort) rig.tw.PressKey(Engine::KeyCode::C);
        rig.tw.StepSeconds(1.0f);
        EXPECT_EQ(rig.paid, abort ? 0 : 1);
        EXPECT_EQ(rig.failed, abort ? 1 : 0);
        EXPECT_TRUE(Engine::Log::Contains("Showing rewarded video..."));
        // The watched run comes first and logs this text, so the aborted run passes only if the
        // log starts afresh with each rig.
        EXPECT_EQ(Engine::Log::Contains("Reward video successful!"), !abort);
    }
}

} // namespace
