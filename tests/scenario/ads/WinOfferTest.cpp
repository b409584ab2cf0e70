/*
 * Wins a test level, puts the shipped reward offer over it and taps the claim button, once with
 * adverts always available and once with none. Each pass configures the advert SDK first, lets the
 * publisher SDK bring it up, and only then creates the offer, so the button is checked against a
 * known availability. The tap travels through simulated input and world steps. What happened is
 * then read both from the live objects and from the advert SDK's log, one JSON object per line,
 * which Count searches.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/ContentCache.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/PublisherSdk.h"
#include "engine/ui/Button.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/persistence/StorageManager.h"
#include "game/services/RewardedVideoButtonsUI.h"
#include "support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Sdk;

// Goes through the log line by line. A file that cannot be opened gives 0, while a blank or
// malformed line makes parse throw and fails the test.
int Count(const std::string& file, const std::string& key, const std::string& value) {
    int n = 0;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (j.contains(key) && j[key] == value) ++n;
    }
    return n;
}

void StepSeconds(World& world, float seconds) {
    // Runs whole frames until the time is covered, so it can overshoot by part of a frame: 1.1 s
    // takes 50 frames, about 1.11 s.
    for (float t = 0; t < seconds; t += 1.0f / 45.0f)
        world.Step(1.0f / 45.0f);
}

// A level won through the real flow, then the reward offer shown over it as a screen holds it:
// the shipped offer prefab, injected by the level's container, tapped through the real input.
TEST(WinOffer, TheWatchedVideoPaysAndHidesTheOfferAndWithoutFillTheClaimStaysOff) {
    for (float fill : {1.0f, 0.0f}) {
        SCOPED_TRACE(fill > 0 ? "full fill" : "no fill");
        TempDir data;
        DataFolder::Set(data.path());
        World world;
        auto r = Korvel::PlayLevelScene(world, "scenes/test/track.json", 45 * 60, 1.0f / 45.0f);
        ASSERT_EQ(r.outcome, Korvel::LevelPlayResult::Outcome::Complete) << r.error;

        // The advert stand-in at the wanted fill, brought up by the publisher SDK as at start-up.
        auto& ads = world.GetSubsystem<LocalAdMediationSdk>();
        // The settings are a copy, so the changes count only once Configure hands them back, and
        // that comes before Init.
        LocalAdSettings s = ads.settings();
        s.fillRate = fill;
        s.loadDelay = 0.1f;
        s.rewardedSeconds = 1;
        ads.Configure(s);
        world.GetSubsystem<LocalPublisherSdk>().Init();
        StepSeconds(world, 1.5f);
        ASSERT_TRUE(ads.IsInitialized());
        EXPECT_EQ(ads.IsRewardedVideoAvailable(), fill > 0);

        ContentError error;
        GameObject* prefab =
            world.GetSubsystem<ContentCache>().LoadPrefab("prefabs/ui/RewardedOffer.json", error);
        ASSERT_NE(prefab, nullptr) << error.Message();
        GameObject* offer = world.Instantiate(*prefab);
        world.Step(1.0f / 45.0f);
        auto* set = offer->GetComponent<Korvel::RewardedVideoButtonsUI>();
        ASSERT_NE(set, nullptr);
        UI::Button* claim = set->claimButton.get();
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(claim->interactable, fill > 0);

        // The button's position goes to the tap unconverted, which relies on the canvas being laid
        // out in screen pixels.
        Vector3 at = claim->transform().position();
        Input::SimulateTap({at.x, at.y});
        StepSeconds(world, 0.2f);
        if (fill > 0) {
            ASSERT_EQ(ads.showingFormat(), AdFormat::Rewarded);
            // Runs past the 1 s set in rewardedSeconds before the advert is closed, so the video
            // counts as watched.
            StepSeconds(world, 1.1f);
            ads.CloseShowingAd();
            StepSeconds(world, 0.3f);
            EXPECT_FALSE(offer->activeSelf()) << "the claim's authored call hides the offer";
            EXPECT_EQ(Count(ads.logFile().string(), "event", "rewarded"), 1);
        } else {
            EXPECT_FALSE(ads.showingFormat());
            EXPECT_TRUE(offer->activeSelf()) << "nothing was claimed";
            // Looks for the show call itself, not just a missing reward: the tap must not even
            // have asked for an advert.
            EXPECT_EQ(Count(ads.logFile().string(), "call", "show_rewarded"), 0);
        }
        EXPECT_EQ(Count(ads.logFile().string(), "event", "rewarded"), fill > 0 ? 1 : 0);
    }
}

} // namespace
