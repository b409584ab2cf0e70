// The gift box over level "1": progress per visit and per boost, the full bar unlocking the next gift
// item into the closed box, the claim making it the player's selected skin, and every way out going
// on to the next level exactly once.
#include <gtest/gtest.h>

#include "LevelRig.h"
#include "engine/core/Log.h"
#include "game/items/GiftBoxUI.h"

namespace {

using namespace ItemsTest;

class GiftBoxTest : public LevelRig {
protected:
    void SetUp() override {
        LevelRig::SetUp();
        bus().Subscribe<Korvel::LevelLoadNextSignal>(
            this,
            std::function<void(const Korvel::LevelLoadNextSignal&)>([this](const auto&) { ++nextLevels; }));
        bus().Subscribe<Korvel::RewardItemClaimSignal>(
            this, std::function<void(const Korvel::RewardItemClaimSignal&)>(
                      [this](const auto& s) { claims.push_back(s); }));
    }
    GiftBoxUI& Open() {
        box = Spawn("prefabs/items/GiftBox")->GetComponent<GiftBoxUI>();
        return *box;
    }
    void Settle(float seconds = 1.3f) { _tw->StepSeconds(seconds); }
    bool Shown(const Engine::Ref<Korvel::RewardedVideoButtonsUI>& set) {
        return set->gameObject().activeSelf();
    }

    GiftBoxUI* box = nullptr;
    int nextLevels = 0;
    std::vector<Korvel::RewardItemClaimSignal> claims;
};

TEST_F(GiftBoxTest, EachVisitAddsItsShareAndTheTenthFillsTheBarExactly) {
    for (int visit = 1; visit <= 10; ++visit) {
        SCOPED_TRACE(visit);
        Open().ShowView();
        Settle();
        if (visit < 10) {
            EXPECT_TRUE(Shown(box->rewardedVideoButtonsBoostUI));
            EXPECT_FALSE(Shown(box->rewardedVideoButtonsClaimUI));
            EXPECT_EQ(box->giftItemView()->progressText->text, std::to_string(visit * 10) + "%");
            EXPECT_NEAR(box->giftItemView()->itemFgImage->fillAmount, visit * 0.1f, 1e-4f);
        }
        // Skip, as a player without a video would.
        box->MoveToNextLevel();
        box->MoveToNextLevel();
        EXPECT_EQ(nextLevels, visit) << "one next level per visit";
        world().Destroy(&box->gameObject());
        // The next visit is on the next level, once it is live: its load takes as many frames as
        // the level has objects.
        ASSERT_TRUE(_tw->StepUntil([&] { return world().ActiveScene().name() == std::to_string(visit + 1); },
                                   45 * 10));
    }
    // The tenth share reached 1: the first gift item (hand 9) is won, the bar restarts at 0.
    EXPECT_EQ(progress().GiftProgress(), 0.0f);
    ItemData won{0, 9, false, false, true, false};
    EXPECT_EQ(storage().GetItemDatas(0)[9], won);
    EXPECT_TRUE(storage().HasRewardedLockedItem());
}

TEST_F(GiftBoxTest, ABoostThatFillsTheBarOffersTheClaimAndTheNextVisitStartsFull) {
    progress().SetGiftProgress(0.75f);
    Open().ShowView();
    Settle();
    EXPECT_NEAR(progress().GiftProgress(), 0.85f, 1e-5f);
    box->ShowNext(); // the boost video paid
    Settle();
    EXPECT_EQ(progress().GiftProgress(), 1.0f) << "clamped, and left full on this path";
    EXPECT_EQ(box->giftItemView()->progressText->text, "100%");
    EXPECT_TRUE(Shown(box->rewardedVideoButtonsClaimUI));
    EXPECT_TRUE(box->giftBoxAnimation->giftBoxParent->activeSelf()) << "the closed box waits";
    EXPECT_FALSE(storage().GetItemDatas(0)[9].itemLocked);
    EXPECT_EQ(nextLevels, 0);

    // Skipping the claim leaves the gift won but not the player's to use.
    box->MoveToNextLevel();
    EXPECT_EQ(nextLevels, 1);
    EXPECT_FALSE(storage().GetItemDatas(0)[9].itemClaimed);
    world().Destroy(&box->gameObject());
    _tw->Step();

    // Next visit: already full, so the next gift item (hand 10) is won at once.
    Open().ShowView();
    Settle();
    EXPECT_TRUE(Shown(box->rewardedVideoButtonsClaimUI));
    EXPECT_FALSE(Shown(box->rewardedVideoButtonsBoostUI));
    EXPECT_FALSE(storage().GetItemDatas(0)[10].itemLocked);
    EXPECT_EQ(progress().GiftProgress(), 0.0f);
}

TEST_F(GiftBoxTest, ABoostThatDoesNotFillGoesOnToTheNextLevel) {
    Open().ShowView();
    Settle();
    box->ShowNext();
    EXPECT_EQ(nextLevels, 0) << "only once the bar has been shown";
    Settle();
    EXPECT_EQ(nextLevels, 1);
    EXPECT_NEAR(progress().GiftProgress(), 0.3f, 1e-5f);
}

TEST_F(GiftBoxTest, ClaimingMakesTheGiftTheSelectedSkinAndSignalsItOnce) {
    progress().SetGiftProgress(0.95f);
    Open().ShowView();
    Settle();
    ASSERT_TRUE(Shown(box->rewardedVideoButtonsClaimUI));
    box->ShowGift(); // the claim video paid
    ItemData gift = storage().GetItemDatas(0)[9];
    EXPECT_TRUE(gift.itemClaimed);
    EXPECT_EQ(storage().GetActiveItem(0), 9);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].TypeId, 0);
    EXPECT_EQ(claims[0].ItemId, 9);
    EXPECT_TRUE(selections.empty()) << "the level's skin changes when the next level is built";
    EXPECT_EQ(box->giftBoxAnimation->item->sprite, manager().GetItem(gift)->previewFg);
    Settle(3.5f);
    EXPECT_EQ(nextLevels, 0) << "a second after the box has opened";
    Settle(1.2f);
    EXPECT_EQ(nextLevels, 1);
}

TEST_F(GiftBoxTest, WithNoGiftLeftTheViewSaysComingSoon) {
    storage().UnlockEverything();
    Open().ShowView();
    Settle();
    EXPECT_EQ(box->giftItemView()->progressText->text, "COMING SOON!");
    EXPECT_EQ(box->giftItemView()->itemBgImage->sprite, box->giftItemView()->comingSoon);
    EXPECT_EQ(box->giftItemView()->GetProgress(), 0.0f);
    EXPECT_TRUE(Engine::Log::Contains("Does not have rewarded locked item"));
}

} // namespace
