/*
 * Plays through rewarded video offers with simulated ads: a claim button tied to video
 * availability and a skip button that appears late. Each offer counts its own claimed and skipped
 * events, which shows which set a finished video paid. Tests move time by stepping the world and
 * end a video by closing it, so the time watched before the close decides whether a reward is due.
 * The last test forwards the same events through a scene bridge.
 */
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "engine/ui/Build.h"
#include "engine/ui/Shine.h"
#include "game/flow/GameConfig.h"
#include "game/services/RewardedVideoButtonsUI.h"

namespace {

using namespace Korvel;
using AdsTest::AdsRig;
using Engine::Sdk::LocalAdSettings;
namespace UI = Engine::UI;

// An offer as a screen holds it: a claim button with its label and shine, and a skip button.
struct Offer {
    Offer(AdsRig& rig, GameConfig& config, bool overrideDelay = false, float delay = 2) {
        UI::Canvas& canvas = UI::CreateCanvas(rig.tw.world(), "Offer");
        auto& claimRect = UI::CreateElement(canvas.rectTransform(), "Claim");
        claim = claimRect.gameObject().AddComponent<UI::Button>();
        shine = claimRect.gameObject().AddComponent<UI::Shine>();
        label = UI::CreateElement(claimRect, "Label").gameObject().AddComponent<UI::Text>();
        // Three different colour channels and full alpha, so that a test can tell dimming by alpha
        // from a change of the colour itself.
        label->color = Engine::Color{1, 0.8f, 0.2f, 1};
        skip = UI::CreateElement(canvas.rectTransform(), "Skip").gameObject().AddComponent<UI::Button>();
        auto* go = rig.tw.Create("Buttons");
        // Kept inactive while the references and the delay are filled in, so the set first comes
        // alive with everything in place and its skip delay starts from there.
        go->SetActive(false);
        set = go->AddComponent<RewardedVideoButtonsUI>();
        set->Construct(rig.manager, &config);
        set->claimButton = claim;
        set->cancelButton = skip;
        set->overrideSkipDelay = overrideDelay;
        set->skipDelay = delay;
        // The handlers count into this very object, so an Offer has to stay where it was built; a
        // copy would not see later events.
        set->rewardClaimed.Add([this] { ++claimed; });
        set->cancelButtonClicked.Add([this] { ++skipped; });
        go->SetActive(true);
    }
    UI::Button* claim = nullptr;
    UI::Shine* shine = nullptr;
    UI::Text* label = nullptr;
    UI::Button* skip = nullptr;
    RewardedVideoButtonsUI* set = nullptr;
    int claimed = 0, skipped = 0;
};

TEST(RewardedVideoButtons, TheSkipButtonAppearsOnlyAfterItsDelay) {
    struct Case {
        bool overrideDelay;
        float own, config, expected;
    };
    // Both cases carry the same two delays and differ only in the flag, so the expected time shows
    // which delay was used.
    for (Case c : {Case{false, 0.5f, 1.5f, 1.5f}, Case{true, 0.5f, 1.5f, 0.5f}}) {
        SCOPED_TRACE(c.overrideDelay ? "own delay" : "configured delay");
        AdsRig rig;
        GameConfig config;
        config.adVariables.rvSkipDelay = c.config;
        Offer offer(rig, config, c.overrideDelay, c.own);
        EXPECT_FALSE(offer.skip->gameObject().activeSelf()) << "never at once";
        // Looks just before and just after the edge: 1.4 s and 1.55 s for the configured 1.5 s,
        // 0.4 s and 0.55 s for the set's own 0.5 s.
        rig.tw.StepSeconds(c.expected - 0.1f);
        EXPECT_FALSE(offer.skip->gameObject().activeSelf());
        rig.tw.StepSeconds(0.15f);
        EXPECT_TRUE(offer.skip->gameObject().activeSelf());
        offer.skip->Click();
        EXPECT_EQ(offer.skipped, 1);

        // Showing the set again hides the skip button and starts its delay over.
        offer.set->Activate();
        EXPECT_FALSE(offer.skip->gameObject().activeSelf());
        rig.tw.StepSeconds(c.expected + 0.05f);
        EXPECT_TRUE(offer.skip->gameObject().activeSelf());
    }
}

TEST(RewardedVideoButtons, TheClaimButtonFollowsAvailabilityAndPaysOnlyTheSetThatWasClicked) {
    AdsRig rig(0); // nothing to show yet
    GameConfig config;
    // Both sets share one ad manager, so the end of a video is news that either could mistake for
    // its own.
    Offer a(rig, config), b(rig, config);
    EXPECT_FALSE(a.claim->interactable);
    EXPECT_FLOAT_EQ(a.label->color.a, 0.5f);
    EXPECT_FLOAT_EQ(a.label->color.r, 1) << "the label keeps its colour";
    EXPECT_FALSE(a.shine->isPlaying());

    // A video arrives: both sets come alive without a new Activate.
    LocalAdSettings s = rig.ads.settings();
    s.fillRate = 1;
    rig.ads.Configure(s);
    rig.tw.StepSeconds(1.0f); // the retry loads
    ASSERT_TRUE(rig.manager->IsRewardedVideoAvailable());
    EXPECT_TRUE(a.claim->interactable);
    EXPECT_FLOAT_EQ(a.label->color.a, 1);
    EXPECT_TRUE(a.shine->isPlaying());
    EXPECT_TRUE(a.claim->idleAnimation);

    a.claim->Click();
    EXPECT_FALSE(a.claim->interactable) << "off while the video plays";
    // Long enough to earn the reward, while the 0.5 s watched in the early-close test is not.
    rig.tw.StepSeconds(2.1f);
    rig.ads.CloseShowingAd();
    EXPECT_EQ(a.claimed, 1);
    EXPECT_EQ(b.claimed, 0) << "the other set did not start that video";
    // Another video may well be ready by now, but a set that has paid does not offer its claim
    // again.
    EXPECT_FALSE(a.claim->interactable) << "a claimed offer stays off";
}

TEST(RewardedVideoButtons, AnEarlyCloseReEnablesTheClaimOnlyWhenAnotherVideoIsThere) {
    AdsRig rig;
    GameConfig config;
    Offer offer(rig, config);
    LocalAdSettings slow = rig.ads.settings();
    slow.loadDelay = 0.4f; // the next video arrives after the 0.2 s re-check
    // The first video is already there, so the slower load affects only the one that follows it.
    rig.ads.Configure(slow);
    offer.claim->Click();
    rig.tw.StepSeconds(0.5f);
    rig.ads.CloseShowingAd(); // left early: no reward, the next video is still loading
    // Counted from the close, the re-check at 0.2 s finds nothing and the load ends at 0.4 s.
    // Looking at 0.25 s and again at 0.5 s therefore sees the claim off and then on, the second
    // time because the video arrived and not because of the re-check.
    rig.tw.StepSeconds(0.25f);
    EXPECT_EQ(offer.claimed, 0);
    EXPECT_FALSE(offer.set->showingRewardedVideo());
    EXPECT_FALSE(offer.claim->interactable);
    rig.tw.StepSeconds(0.25f); // the next one has loaded
    EXPECT_TRUE(offer.claim->interactable);
}

TEST(RewardedVideoButtons, TheSceneEventRunsTheAuthoredCallsOfItsSet) {
    AdsRig rig;
    GameConfig config;
    // The set's own short delay brings the skip button up within the 0.2 s stepped below.
    Offer offer(rig, config, true, 0.1f);
    auto* go = rig.tw.Create("Bridge");
    go->SetActive(false);
    auto* bridge = go->AddComponent<RewardedVideoButtonsSceneEvent>();
    // Assigned before the bridge is activated, so it knows its set when it goes live.
    bridge->rewardedVideoButtonsUI = offer.set;
    int claims = 0, cancels = 0;
    bridge->onClaimEvent.Add([&] { ++claims; });
    bridge->onCancelEvent.Add([&] { ++cancels; });
    go->SetActive(true);
    rig.tw.StepSeconds(0.2f);
    offer.skip->Click();
    // Skipping does not disable the claim here, so one offer can produce both events and each must
    // be forwarded exactly once.
    offer.claim->Click();
    rig.tw.StepSeconds(2.1f);
    rig.ads.CloseShowingAd();
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(cancels, 1);
}

} // namespace
