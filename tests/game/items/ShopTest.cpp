// The shop over level "1" through the real global part: the shipped shop prefab, injected by the
// real containers, driven by taps on its buttons. Purchases, prices, selection and the slot states.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "LevelRig.h"
#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/di/SignalBus.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "game/flow/GameRoot.h"
#include "game/flow/Installers.h"
#include "game/flow/Signals.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "game/items/ShopViewUI.h"
#include "game/persistence/StorageManager.h"
#include "support/TestWorld.h"

namespace {

using namespace ItemsTest;

class ShopTest : public ItemsTest::LevelRig {
protected:
    // Sets the member that body(), page(), buy() and ShowTab() read, so it must run before them.
    // The 15 extra steps give the view time to open before the next tap.
    ShopViewUI& OpenShop() {
        shop = Spawn("prefabs/items/Shop")->GetComponent<ShopViewUI>();
        Tap(shop->shopButton->transform());
        _tw->Step(15);
        return *shop;
    }
    ShopBodyUI& body() { return *shop->tabButtonsParentUI->shopBodyUI; }
    // Looks up the active loader on each call, so after ShowTab it gives the newly shown type; a
    // reference kept from before the switch still means the old page.
    ItemLoaderUI& page() { return *body().ActiveItemLoader(); }
    BuyButton& buy(int type) { return *body().randomBuyButtons[size_t(type)]; }
    void ShowTab(int type) { Tap(shop->tabButtonsParentUI->tabButtons()[size_t(type)]->transform()); }
    // Waits at most 450 steps, so a roulette that never stops fails the test instead of hanging
    // it.
    void FinishRoulette() {
        ASSERT_TRUE(_tw->StepUntil([&] { return !page().rouletteRunning(); }, 45 * 10));
        _tw->Step();
    }
    // An item counts only when it is both unlocked and claimed, which leaves out a gift that was
    // won but not yet claimed.
    std::set<int> Owned(int type) {
        std::set<int> out;
        for (const auto& d : storage().GetItemDatas(type))
            if (!d.itemLocked && d.itemClaimed) out.insert(d.itemId);
        return out;
    }
    // Searches only the page now shown. On a miss it records a failure and returns the first slot,
    // because the reference has to be bound to something.
    ItemViewerUI& SlotOf(int itemId) {
        for (auto& s : page().itemViewerUis)
            if (s->ItemId() == itemId) return *s;
        ADD_FAILURE() << "no slot shows item " << itemId;
        return *page().itemViewerUis[0];
    }

    ShopViewUI* shop = nullptr;
};

// Follows one purchase from 1000 coins: the first price is 240, leaving 760 at the tap, and the
// next price is 340. Payment comes before the roulette, while the unlock, the signal and the
// selection are checked after it.
TEST_F(ShopTest, ABuyTapPaysAndUnlocksOneLockedShopItemOfTheShownTypeThroughTheRoulette) {
    progress().SetCurrency(1000);
    OpenShop();
    ShowTab(1);
    ASSERT_EQ(page().ItemType()->typeId, 1);
    EXPECT_EQ(buy(1).costText->text, "240");
    ASSERT_TRUE(buy(1).BuyButtonInteraction());
    // Held by value, so the later comparison is against the records as they were before the
    // purchase.
    auto handsBefore = storage().GetItemDatas(0);

    Tap(buy(1).buyButton->transform());
    EXPECT_EQ(progress().Currency(), 760) << "paid at the tap";
    EXPECT_TRUE(page().rouletteRunning()) << "eight candidates: the roulette runs";
    EXPECT_FALSE(buy(1).BuyButtonInteraction()) << "off until the unlock is done";
    FinishRoulette();

    std::set<int> owned = Owned(1);
    ASSERT_EQ(owned.size(), 2u);
    // The set is sorted, so its last id is the win as long as the disc owned from the start has
    // the lower id. The signal check below would catch a mix-up.
    int won = *owned.rbegin();
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].TypeId, 1);
    EXPECT_EQ(unlocks[0].ItemId, won);
    EXPECT_FALSE(manager().GetItem(ItemData{1, won})->IsReward()) << "gift-box items are never bought";
    EXPECT_EQ(storage().GetActiveItem(1), won) << "the won item is selected";
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back().ItemId, won);
    EXPECT_EQ(storage().GetItemDatas(0), handsBefore) << "the other type is untouched";
    EXPECT_EQ(buy(1).costText->text, "340");
    EXPECT_TRUE(buy(1).BuyButtonInteraction());
    EXPECT_TRUE(SlotOf(won).selectionImg->gameObject().activeSelf());
    EXPECT_FALSE(SlotOf(won).randomSelectionImg->gameObject().activeSelf())
        << "highlights are off after the win";
}

TEST_F(ShopTest, WithoutTheCurrencyTheButtonIsOffAndABuyChangesNothing) {
    // One coin short of the first price of 240, which pins the boundary from below; the 240 set
    // further down pins it from above.
    progress().SetCurrency(239);
    OpenShop();
    EXPECT_FALSE(buy(0).BuyButtonInteraction());
    Tap(buy(0).buyButton->transform());
    buy(0).Buy(); // even a call that gets past the button
    EXPECT_TRUE(Engine::Log::Contains("Not enough currency", Engine::LogLevel::Warning));
    EXPECT_EQ(progress().Currency(), 239);
    EXPECT_EQ(Owned(0), (std::set<int>{0}));
    EXPECT_TRUE(unlocks.empty());
    // The default of -1 tells a flag that was written as 0 from one that was never written.
    EXPECT_EQ(Engine::Prefs::GetInt("ISITEMAVAILABLE", -1), 0);

    // Enough coins by the time the shop is closed and opened again: the badge flag follows.
    progress().SetCurrency(240);
    Tap(shop->backButton->transform());
    EXPECT_EQ(Engine::Prefs::GetInt("ISITEMAVAILABLE", -1), 1);
}

TEST_F(ShopTest, OneOrTwoCandidatesUnlockAtOnceAndTwoArePickedEvenly) {
    progress().SetCurrency(100000);
    OpenShop();
    // Only shop hands 7 and 8 still locked.
    auto board = [&] {
        storage().ResetAll();
        // With hand 0 owned from the start, unlocking 1 to 6 leaves 7 and 8 as the only
        // candidates; the gift hands are still locked too but are not drawn here.
        for (int id = 1; id <= 6; ++id)
            storage().UnlockItem(0, id);
        // The storage was changed directly, so the page has to read it again before it is asked to
        // pick.
        page().ReloadItems();
    };
    std::map<int, int> wins;
    // Fixed seeds make the 40 draws repeatable. An even pick gives about 20 wins each, and asking
    // for at least 9 leaves room for chance while still failing a picker that favours one side.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Engine::Random::InitState(seed);
        board();
        bool called = false;
        page().UnlockRandom([&](bool unlocked, ItemData d) {
            // Takes the callback's own result, so the check after the call needs both a callback
            // that already ran and a successful unlock.
            called = unlocked;
            ++wins[d.itemId];
        });
        EXPECT_TRUE(called) << "no roulette: the callback ran inside the call";
        EXPECT_FALSE(page().rouletteRunning());
    }
    // A win of any other id, or a default ItemData, would add a third key.
    EXPECT_EQ(wins.size(), 2u);
    EXPECT_GT(wins[7], 8);
    EXPECT_GT(wins[8], 8);

    // One candidate: that one, at once.
    board();
    storage().UnlockItem(0, 7);
    page().ReloadItems();
    ItemData got;
    page().UnlockRandom([&](bool, ItemData d) { got = d; });
    EXPECT_EQ(got.itemId, 8);

    // None: a failed completion, and the price is N/A once the gift items are owned too.
    page().ReloadItems();
    // Starts as true so that only a callback reporting failure can turn it. The board is not reset
    // here: the call before this one took hand 8, the last candidate.
    bool result = true;
    page().UnlockRandom([&](bool unlocked, ItemData) { result = unlocked; });
    EXPECT_FALSE(result);
    EXPECT_TRUE(Engine::Log::Contains("No Unlocked items remaining"));
    storage().UnlockEverything();
    // Init is run again so that the button works out its price from the changed storage.
    buy(0).Init(&body());
    EXPECT_EQ(buy(0).costText->text, "N/A");
    EXPECT_FALSE(buy(0).BuyButtonInteraction());
}

TEST_F(ShopTest, OnlyOwnedSlotsSelectAndAnUnclaimedGiftShowsItsMarker) {
    // Owning takes both calls: UnlockItem alone would leave hand 4 in the same unclaimed state as
    // the gift below.
    storage().UnlockItem(0, 4);
    storage().ClaimItem(0, 4);
    ItemData gift = storage().UnlockNextRewardedLockedItem(); // hand 9, won, not claimed
    OpenShop();
    ASSERT_EQ(page().ItemType()->typeId, 0);

    Tap(SlotOf(4).transform());
    EXPECT_EQ(storage().GetActiveItem(0), 4);
    // Exactly one signal also shows that the storage calls in the setup announced no selection.
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].ItemId, 4);
    EXPECT_TRUE(SlotOf(4).selectionImg->gameObject().activeSelf());
    EXPECT_FALSE(SlotOf(0).selectionImg->gameObject().activeSelf());

    Tap(SlotOf(2).transform());           // locked
    Tap(SlotOf(gift.itemId).transform()); // won but unclaimed
    EXPECT_EQ(storage().GetActiveItem(0), 4);
    EXPECT_EQ(selections.size(), 1u);
    EXPECT_TRUE(SlotOf(gift.itemId).rewardedItemUnlockImg->gameObject().activeSelf());
    EXPECT_FALSE(SlotOf(4).rewardedItemUnlockImg->gameObject().activeSelf());
    // A locked slot shows the item's previewBg and an owned one its previewFg.
    EXPECT_EQ(SlotOf(2).previewImg->sprite, manager().GetItem(ItemData{0, 2})->previewBg);
    EXPECT_EQ(SlotOf(4).previewImg->sprite, manager().GetItem(ItemData{0, 4})->previewFg);
}

TEST_F(ShopTest, TheLevelsOwnShopEntryGoesWhenTheLevelStarts) {
    // The level scene carries the shop; its entry is part of the pre-game screen.
    auto shops = world().ActiveScene().FindObjectsOfType<ShopViewUI>();
    ASSERT_EQ(shops.size(), 1u);
    // OpenShop is not used here, so the member is pointed at the scene's own shop by hand.
    shop = shops[0];
    EXPECT_TRUE(shop->pregameView->isVisible());
    EXPECT_FALSE(shop->shopView->isVisible());
    bus().Fire(Korvel::LevelStartSignal{});
    _tw->Step(20);
    EXPECT_FALSE(shop->pregameView->isVisible());
    // Checked again after the signal, because the entry has to vanish without the shop opening in
    // its place.
    EXPECT_FALSE(shop->shopView->isVisible());
}

TEST_F(ShopTest, SlotsPastTheCatalogueAreComingSoonAndAMismatchIsReported) {
    // An update shipped a disc less than the grid holds.
    auto& items = manager().items;
    // Index 17 lies among the discs, so type 1 loses one entry. This and the sync come before the
    // shop opens, so that its slots are filled from the shortened list.
    items.erase(items.begin() + 12 + 5);
    manager().SyncCatalogue();
    OpenShop();
    ShowTab(1);
    auto& last = *page().itemViewerUis.back();
    // An id of -1 for both item and type marks a slot with nothing behind it.
    EXPECT_EQ(last.ItemId(), -1);
    EXPECT_EQ(last.TypeId(), -1);
    EXPECT_EQ(last.previewImg->sprite, page().comingSoonSprite);
    EXPECT_FALSE(last.button->interactable);
    EXPECT_FALSE(last.selectionImg->gameObject().activeSelf());
    // SyncCatalogue has brought the records in line with the shorter list, so a missing disc alone
    // must not raise the warning.
    EXPECT_FALSE(Engine::Log::Contains("Saved data does not match"));

    // Records and catalogue that disagree (a storage the catalogue sync did not see).
    storage().AddItemData(*items[12]);
    // The record added above has no new catalogue entry to match it, so the counts differ, and the
    // reload is where that is noticed.
    page().ReloadItems();
    EXPECT_TRUE(Engine::Log::Contains("Saved data does not match with amount of item scriptable objects!",
                                      Engine::LogLevel::Warning));
}

} // namespace
