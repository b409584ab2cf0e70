// The item records: first-run defaults, pricing, selection, the gift-box queue, claims, and the
// reconciliation of a stored list that no longer matches the catalogue.
#include <gtest/gtest.h>

#include "ItemsFixture.h"
#include "engine/core/Log.h"
#include "game/items/ItemCostOverride.h"

namespace {

using namespace ItemsTest;

TEST_F(ItemsFixture, FirstRunSavesOneOwnedSelectedStartingItemPerTypeAndLocksTheRest) {
    Start();
    nlohmann::json stored = Stored();
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), catalogue.size());
    // Fields in their order, records in catalogue order.
    Engine::KeyValueStore other(std::filesystem::path(dir.path()) / "prefs.db");
    // Looks at the raw text because parsing would hide the field order: nlohmann::json sorts
    // object keys by name.
    EXPECT_TRUE(other.LoadText("SHOPKEY").value_or("").starts_with(
        R"([{"typeId":0,"itemId":0,"itemLocked":false,"itemActive":true,"itemReward":false,"itemClaimed":true},)"));
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const auto& r = stored[i];
        // Index 0 is the starting item of its type, the one record that begins unlocked, selected
        // and claimed.
        bool first = catalogue[i]->itemIndex == 0;
        EXPECT_EQ(r["typeId"], catalogue[i]->TypeId()) << i;
        EXPECT_EQ(r["itemId"], catalogue[i]->itemIndex) << i;
        EXPECT_EQ(r["itemLocked"], !first) << i;
        EXPECT_EQ(r["itemActive"], first) << i;
        EXPECT_EQ(r["itemClaimed"], first) << i;
        EXPECT_EQ(r["itemReward"], catalogue[i]->IsReward()) << i;
    }
    EXPECT_EQ(storage->GetActiveItem(0), 0);
    EXPECT_EQ(storage->GetActiveItem(1), 0);
    // A type without records has no selection, which is reported as -1 because 0 is a valid item
    // id.
    EXPECT_EQ(storage->GetActiveItem(7), -1);
}

TEST_F(ItemsFixture, ThePriceRisesWithEveryUnlockGiftItemsIncludedAndEndsAtMinusOne) {
    Start();
    ItemCostOverride* cost = tw.Create("Buy")->AddComponent<ItemCostOverride>();
    cost->SetItemStorage(storage);
    // The prices fit a base plus a rise for each unlocked item of the type, with the starting item
    // counted: 50 + 1 * 100 = 150, then 250 with two unlocked and 350 with three.
    EXPECT_EQ(cost->GetCost(0), 150);
    storage->UnlockItem(0, 1);
    EXPECT_EQ(cost->GetCost(0), 250);
    storage->UnlockItem(0, 4); // a gift-box item counts as owned for the price
    EXPECT_EQ(cost->GetCost(0), 350);
    EXPECT_EQ(cost->GetCost(1), 150) << "other types keep their own price";
    // Only gift-box items still locked: there is still a price.
    storage->UnlockItem(1, 1);
    storage->UnlockItem(1, 2);
    EXPECT_EQ(cost->GetCost(1), 350);
    storage->UnlockItem(1, 3);
    // With all four discs unlocked nothing is left to sell, so the answer is -1 and not the next
    // step of 450.
    EXPECT_EQ(cost->GetCost(1), -1);
    cost->baseCost = 10;
    cost->increasePerUnlock = 5;
    // Hands 0, 1 and 4 are unlocked, so the price is 10 + 3 * 5 = 25.
    EXPECT_EQ(cost->GetCost(0), 25);
}

TEST_F(ItemsFixture, SelectionKeepsOneActiveItemPerTypeAndSurvivesARestart) {
    Start();
    // Hand 2 is still locked here. SetActiveItem does not ask for ownership; an unowned selection
    // is put right when the records are reconciled at start.
    storage->SetActiveItem(0, 2);
    auto list = storage->LoadItemsData();
    int activeHands = 0;
    for (const auto& d : list)
        if (d.typeId == 0 && d.itemActive) ++activeHands;
    EXPECT_EQ(activeHands, 1);
    EXPECT_EQ(storage->GetActiveItem(0), 2);
    EXPECT_EQ(storage->GetActiveItem(1), 0) << "the other type keeps its selection";

    // An id without a record leaves the type with none.
    storage->SetActiveItem(1, 42);
    EXPECT_EQ(storage->GetActiveItem(1), -1);

    // Closing the shared store makes the new storage read from the file. That storage is never
    // attached to an object or started, so it sees the records just as they were saved.
    Engine::KeyValueStore::CloseDefault();
    ItemsStorage fresh;
    EXPECT_EQ(fresh.GetActiveItem(0), 2);
}

TEST_F(ItemsFixture, TheGiftQueueUnlocksInListOrderWithoutClaimingAndEndsWithTheZeroRecord) {
    Start();
    EXPECT_TRUE(storage->HasRewardedLockedItem());
    // Only looks at the head of the queue: the unlock below still returns the same hand 4.
    ItemData next = storage->GetNextRewardedLockedItem();
    EXPECT_EQ(next.typeId, 0);
    EXPECT_EQ(next.itemId, 4);
    ItemData won = storage->UnlockNextRewardedLockedItem();
    EXPECT_EQ(won.itemId, 4);
    ItemData stored = Find(storage->LoadItemsData(), 0, 4);
    EXPECT_FALSE(stored.itemLocked);
    EXPECT_FALSE(stored.itemClaimed);
    EXPECT_EQ(storage->UnlockNextRewardedLockedItem().itemId, 5);
    ItemData third = storage->UnlockNextRewardedLockedItem();
    EXPECT_EQ(third.typeId, 1) << "the queue runs across types in list order";
    EXPECT_EQ(third.itemId, 3);
    EXPECT_FALSE(storage->HasRewardedLockedItem());
    // An empty queue is answered with a default record and not with an error, so callers need
    // HasRewardedLockedItem to tell the two apart.
    EXPECT_EQ(storage->GetNextRewardedLockedItem(), ItemData{});
    EXPECT_EQ(storage->UnlockNextRewardedLockedItem(), ItemData{});

    // Claims the record returned by the earlier unlock. Hand 5, won in the same way, must stay
    // unclaimed.
    storage->ClaimItem(won);
    EXPECT_TRUE(Find(storage->LoadItemsData(), 0, 4).itemClaimed);
    EXPECT_FALSE(Find(storage->LoadItemsData(), 0, 5).itemClaimed);
}

TEST_F(ItemsFixture, UnlockEverythingLeavesEveryClaimAsItWas) {
    Start();
    storage->UnlockEverything();
    for (const auto& d : storage->LoadItemsData()) {
        EXPECT_FALSE(d.itemLocked);
        // Only the starting items, id 0, were claimed on the first run, so any other claim would
        // have come from the unlock.
        EXPECT_EQ(d.itemClaimed, d.itemId == 0);
    }
    EXPECT_TRUE(Engine::Log::Contains("Unlocked All items in Shop", Engine::LogLevel::Info));
}

TEST_F(ItemsFixture, AddItemDataAppendsOneDefaultRecord) {
    Start();
    // Disc 7 is not in the catalogue: the call appends a record without checking for a matching
    // item. The record starts locked, unselected and unclaimed, and takes its gift flag from the
    // item.
    storage->AddItemData(*MakeItem(disc, 7, true));
    auto list = storage->LoadItemsData();
    ASSERT_EQ(list.size(), catalogue.size() + 1);
    EXPECT_EQ(list.back(), (ItemData{1, 7, true, false, true, false}));
}

// ----- reconciliation -----

// A player who owns hand 2 (selected) and disc 1, and has won the gift hand 4 without claiming it.
void Play(ItemsStorage& s) {
    // Unlocking does not claim, so an owned item needs both calls. The last call wins the head of
    // the gift queue, hand 4, and leaves it unclaimed.
    s.UnlockItem(0, 2);
    s.ClaimItem(0, 2);
    s.SetActiveItem(0, 2);
    s.UnlockItem(1, 1);
    s.ClaimItem(1, 1);
    s.UnlockNextRewardedLockedItem();
}

// Holds the exact records that Play leaves behind. The handwritten JSON in the damage test
// describes the same three, so all of them must change together.
void ExpectPlayersItems(const std::vector<ItemData>& list) {
    EXPECT_EQ(Find(list, 0, 2), (ItemData{0, 2, false, true, false, true}));
    EXPECT_EQ(Find(list, 1, 1), (ItemData{1, 1, false, false, false, true}));
    EXPECT_EQ(Find(list, 0, 4), (ItemData{0, 4, false, false, true, false}));
}

// Keeps the list's order, so comparing the result checks positions as well as which records exist.
std::vector<std::pair<int, int>> Ids(const std::vector<ItemData>& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& d : list)
        out.emplace_back(d.typeId, d.itemId);
    return out;
}

TEST_F(ItemsFixture, AnItemAddedByAnUpdateJoinsInCatalogueOrderAndNothingOwnedIsLost) {
    Start();
    Play(*storage);
    // The update puts a new shop hand 6 between hands 3 and 4, and a new disc 4 at the end.
    catalogue.insert(catalogue.begin() + 4, MakeItem(hand, 6));
    catalogue.push_back(MakeItem(disc, 4));
    manager->items = catalogue;
    // The new list takes effect here. Hand ids must come out as 0, 1, 2, 3, 6, 4, 5, because
    // records follow the catalogue's order and not their ids.
    manager->SyncCatalogue();

    auto list = storage->LoadItemsData();
    std::vector<std::pair<int, int>> expected;
    for (const auto& item : catalogue)
        expected.emplace_back(item->TypeId(), item->itemIndex);
    EXPECT_EQ(Ids(list), expected) << "the shop pairs records with items by position";
    ExpectPlayersItems(list);
    // An item new to the catalogue starts locked, unselected and unclaimed, even for a player who
    // already has records.
    EXPECT_EQ(Find(list, 0, 6), (ItemData{0, 6, true, false, false, false}));
}

TEST_F(ItemsFixture, ARemovedItemIsSetAsideAndComesBackOwnedWhenTheCatalogueRegainsIt) {
    Start();
    Play(*storage);
    auto full = catalogue;
    catalogue.erase(catalogue.begin() + 2); // hand 2, owned and selected
    manager->items = catalogue;
    manager->SyncCatalogue();
    auto list = storage->LoadItemsData();
    EXPECT_EQ(list.size(), catalogue.size());
    EXPECT_EQ(storage->GetActiveItem(0), 0) << "the starting hand takes over the selection";
    // The record of the missing hand is moved under its own key instead of being dropped, which is
    // what lets ownership return below.
    EXPECT_EQ(Stored(ItemsStorage::KEY_RETIRED).size(), 1u);

    manager->items = full;
    manager->SyncCatalogue();
    list = storage->LoadItemsData();
    // Only ownership is checked for the returned hand. Whether it also regains the selection is
    // left open here.
    EXPECT_EQ(Find(list, 0, 2).itemClaimed, true);
    EXPECT_EQ(Find(list, 0, 2).itemLocked, false);
    // Stored gives a null value when the key holds no text, so the key has to be gone and not
    // merely hold an empty list.
    EXPECT_TRUE(Stored(ItemsStorage::KEY_RETIRED).is_null()) << "nothing is left set aside";
}

TEST_F(ItemsFixture, DamagedStoredRecordsAreReconciledWithoutLosingTheGoodOnes) {
    // keepsPlayer is true when the good records can still be read from the text. When it is false,
    // the list falls back to first-run records.
    struct Case {
        const char* name;
        std::string stored;
        bool keepsPlayer;
    };
    // The player's records, written by hand, then spoiled in different ways.
    const std::string good =
        R"({"typeId":0,"itemId":2,"itemLocked":false,"itemActive":true,"itemReward":false,"itemClaimed":true},)"
        R"({"typeId":1,"itemId":1,"itemLocked":false,"itemActive":false,"itemReward":false,"itemClaimed":true},)"
        R"({"typeId":0,"itemId":4,"itemLocked":false,"itemActive":false,"itemReward":true,"itemClaimed":false})";
    // In the case of the locked but claimed hand 2, the claim wins and the hand ends up unlocked,
    // while its gift flag is reset to match the shop item. In the duplicate case the locked copy
    // comes first, so simply keeping the first record would lose the owned one.
    const Case cases[] = {
        {"only the player's records, out of order", "[" + good + "]", true},
        {"a record with a wrong field type",
         "[" + good +
             R"(,{"typeId":"0","itemId":3,"itemLocked":false,"itemActive":false,"itemReward":false,"itemClaimed":true}])",
         true},
        {"a number that is no record and a huge id",
         "[" + good +
             R"(,7,{"typeId":0,"itemId":99999999999,"itemLocked":false,"itemActive":false,"itemReward":false,"itemClaimed":true}])",
         true},
        {"a duplicate: the locked copy loses to the owned one",
         R"([{"typeId":0,"itemId":2,"itemLocked":true,"itemActive":false,"itemReward":false,"itemClaimed":false},)" +
             good + "]",
         true},
        {"a claim on a locked record and a gift flag on a shop item",
         R"([{"typeId":0,"itemId":2,"itemLocked":true,"itemActive":true,"itemReward":true,"itemClaimed":true},)"
         R"({"typeId":1,"itemId":1,"itemLocked":false,"itemActive":false,"itemReward":false,"itemClaimed":true},)"
         R"({"typeId":0,"itemId":4,"itemLocked":false,"itemActive":false,"itemReward":true,"itemClaimed":false}])",
         true},
        {"text that is not JSON", "[{\"typeId\":0,", false},
        {"JSON that is not a list", R"({"typeId":0})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store must be closed before its file is removed. StoreText then opens a new one, so
        // no case sees the records of the one before.
        Engine::KeyValueStore::CloseDefault();
        std::filesystem::remove(std::filesystem::path(dir.path()) / "prefs.db");
        // The text has to be in place before the items object starts in the Step below, as that is
        // when the stored list is reconciled.
        StoreText(c.stored);
        ::Test::TestWorld world;
        auto* go = world.Create("Items");
        auto* m = go->AddComponent<ItemsManager>();
        m->items = catalogue;
        auto* s = go->AddComponent<ItemsStorage>();
        world.Step();
        auto list = s->LoadItemsData();
        // Even a stored list of three records must come out as the full catalogue of ten, in
        // catalogue order.
        ASSERT_EQ(Ids(list).size(), catalogue.size());
        for (size_t i = 0; i < catalogue.size(); ++i)
            EXPECT_EQ(Ids(list)[i], std::make_pair(catalogue[i]->TypeId(), catalogue[i]->itemIndex));
        // Every type still has its owned starting item and exactly one owned selection.
        for (int type : {0, 1}) {
            EXPECT_FALSE(Find(list, type, 0).itemLocked);
            // The selection may differ between cases, but it must exist and point to an item that
            // is both unlocked and claimed.
            int active = s->GetActiveItem(type);
            ASSERT_NE(active, -1);
            ItemData a = Find(list, type, active);
            EXPECT_TRUE(!a.itemLocked && a.itemClaimed);
        }
        if (c.keepsPlayer) {
            ExpectPlayersItems(list);
        } else {
            EXPECT_EQ(list[0], (ItemData{0, 0, false, true, false, true}));
            // The old text is kept as a JSON string, so it can be read back exactly even when it
            // is not valid JSON itself.
            EXPECT_EQ(Stored(ItemsStorage::KEY_UNREADABLE).get<std::string>(), c.stored)
                << "the unreadable value is kept aside";
        }
    }
}

TEST_F(ItemsFixture, ASelectionOfAnItemNotOwnedFallsBackToTheStartingItem) {
    // Hand 4 is selected and unlocked but not claimed, which does not count as owned. No disc
    // record is stored at all, so the disc selection has to come from the defaults.
    StoreText(
        R"([{"typeId":0,"itemId":0,"itemLocked":false,"itemActive":false,"itemReward":false,"itemClaimed":true},)"
        R"({"typeId":0,"itemId":4,"itemLocked":false,"itemActive":true,"itemReward":true,"itemClaimed":false}])");
    Start();
    EXPECT_EQ(storage->GetActiveItem(0), 0);
    EXPECT_EQ(storage->GetActiveItem(1), 0);
}

} // namespace
