// The in-level skin display: the activator keeps the stored selection's variant on, follows shop
// selections at once, and leaves things as authored without a selection. Also the plain linear
// unlock scheme and its selector.
#include <gtest/gtest.h>

#include "ItemsFixture.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Installers.h"
#include "game/items/ItemGameobjectActivator.h"
#include "game/items/ItemsManagerSimple.h"

namespace {

using namespace ItemsTest;
using ActiveItemChanged = Korvel::Items::ItemsInstaller::ItemSignals::ActiveItemChanged;

// Adds a signal bus and a disc object to the items fixture. Start must run before MakeDisc, which
// passes on the manager and storage that Start creates.
class ActivatorTest : public ItemsFixture {
protected:
    // A disc with a default look and one variant per disc item of the catalogue (ids 0..3).
    ItemGameobjectActivator& MakeDisc(int variants = 4) {
        // The signal is declared before the activator wakes and subscribes to it.
        Korvel::Items::ItemsInstaller::DeclareSignals(bus);
        auto* go = tw.Create("Disc");
        defaultLook = tw.Create("Default", &go->transform());
        for (int i = 0; i < variants; ++i) {
            auto* v = tw.Create("Variant", &go->transform());
            // The first six catalogue entries are hands, so 6 to 9 are discs 0 to 3. More than
            // four variants would index past the end.
            v->AddComponent<ItemGameobject>()->item = catalogue[6 + i];
            // Differs from the first-run selection, disc 0, so a test can tell an untouched object
            // from one that shows the stored selection.
            v->SetActive(i == 1); // authored: variant 1 on
            variant.push_back(v);
        }
        // Kept inactive while the fields and dependencies are filled in, so the activator wakes
        // with all of them at the SetActive(true) below.
        go->SetActive(false);
        auto* a = go->AddComponent<ItemGameobjectActivator>();
        a->itemType = disc;
        a->defaultItem = defaultLook;
        a->Construct(manager, storage, &bus);
        go->SetActive(true);
        return *a;
    }
    // Reads each variant's own flag, so the result does not depend on whether a parent is active.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (auto* v : variant)
            out.push_back(v->activeSelf());
        return out;
    }

    Engine::SignalBus bus;
    Engine::GameObject* defaultLook = nullptr;
    std::vector<Engine::GameObject*> variant;
};

TEST_F(ActivatorTest, WakingShowsTheStoredSelectionAndAShopSelectionSwitchesAtOnce) {
    Start();
    // Unlock, claim and select are separate steps in the storage; together they make the record of
    // an owned, selected disc.
    storage->UnlockItem(1, 2);
    storage->ClaimItem(1, 2);
    storage->SetActiveItem(1, 2);
    MakeDisc();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(defaultLook->activeSelf());

    // The shop saves a selection and reports it; the variant changes within the same call.
    storage->SetActiveItem(1, 0);
    bus.Fire(ActiveItemChanged{1, 0});
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));

    // Whatever the payload says, the stored selection is what shows.
    storage->SetActiveItem(1, 3);
    bus.Fire(ActiveItemChanged{0, 2});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(ActivatorTest, AGiftClaimWithoutASignalShowsWhenTheNextLevelBuildsTheDisc) {
    Start();
    auto& first = MakeDisc();
    storage->UnlockItem(1, 3);
    storage->ClaimItem(1, 3);
    storage->SetActiveItem(1, 3);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}))
        << "no signal, no change in this level";
    tw.world().DestroyImmediate(&first.gameObject());
    // These pointers belonged to the destroyed disc. Without the clear, MakeDisc would append four
    // more and Shown would read dead objects.
    variant.clear();
    MakeDisc();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(ActivatorTest, NoSelectionLeavesTheAuthoredLookAndAMissingVariantHidesEverything) {
    Start();
    storage->SetActiveItem(1, 42); // the disc type now has no active record
    MakeDisc();
    // Both the authored variant 1 and the default look stay on: without a selection the activator
    // touches nothing.
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(defaultLook->activeSelf());

    // A selected disc this object has no variant for (an older prefab).
    storage->UnlockItem(1, 3);
    storage->ClaimItem(1, 3);
    storage->SetActiveItem(1, 3);
    // Relabels the last variant as disc 0, so the object now carries discs 0, 1, 2 and 0, and none
    // for the selected disc 3.
    variant.back()->GetComponent<ItemGameobject>()->item = catalogue[6];
    bus.Fire(ActiveItemChanged{1, 3});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(defaultLook->activeSelf());
}

TEST_F(ActivatorTest, AHandLeavesTheVariantsOfTheDiscItHoldsAlone) {
    Start();
    storage->UnlockItem(1, 2);
    storage->ClaimItem(1, 2);
    storage->SetActiveItem(1, 2);
    MakeDisc();
    // The hand, with the disc (and its variants) held below it.
    auto* hand = tw.Create("Hand");
    auto* handVariant = tw.Create("Hand Variant", &hand->transform());
    handVariant->AddComponent<ItemGameobject>()->item = catalogue[1];
    // The parent of the first variant is the disc itself. Moving it under the hand puts the disc's
    // variants within reach of any search below the hand, so only their item type sets them apart.
    variant.front()->transform().parent()->SetParent(&hand->transform());
    hand->SetActive(false);
    auto* a = hand->AddComponent<ItemGameobjectActivator>();
    // The local variable hand hides the fixture's item type of the same name, hence this->.
    a->itemType = this->hand;
    a->Construct(manager, storage, &bus);
    hand->SetActive(true);
    EXPECT_FALSE(handVariant->activeSelf()) << "hand 1 is not the selection";
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}))
        << "disc 2 stays as the disc's activator set it";
}

TEST_F(ActivatorTest, ADisabledActivatorStopsListening) {
    Start();
    auto& a = MakeDisc();
    a.gameObject().SetActive(false);
    // The subscription follows the active state. Coming back must give exactly one subscriber,
    // since a second would handle each signal twice.
    EXPECT_EQ(bus.SubscriberCount<ActiveItemChanged>(), 0u);
    a.gameObject().SetActive(true);
    EXPECT_EQ(bus.SubscriberCount<ActiveItemChanged>(), 1u);
}

TEST_F(ItemsFixture, TheLinearSchemeStoresItsPositionAndTheSelectorShowsThatSkin) {
    auto* go = tw.Create("Simple");
    auto* simple = go->AddComponent<ItemsManagerSimple>();
    // This scheme needs no Start: it works from its own list and one stored number, without the
    // item records.
    simple->unlockableItems = {catalogue[0], catalogue[1], catalogue[2]};
    EXPECT_FALSE(Engine::Prefs::HasKey("ACTIVE_ITEM"));
    EXPECT_EQ(simple->ActiveItemIndex(), 0);
    EXPECT_TRUE(Engine::Prefs::HasKey("ACTIVE_ITEM")) << "reading writes the default";
    EXPECT_TRUE(simple->HasLockedItem());
    EXPECT_EQ(simple->GetNextItem(), catalogue[1]);
    // The position moves from 0 to 1 to 2. At the last index nothing is locked, so the further
    // unlock returns null and the stored value stays 2.
    EXPECT_EQ(simple->UnlockNextItem(), catalogue[1]);
    EXPECT_EQ(simple->UnlockNextItem(), catalogue[2]);
    EXPECT_FALSE(simple->HasLockedItem());
    EXPECT_EQ(simple->GetNextItem(), nullptr);
    EXPECT_EQ(simple->UnlockNextItem(), nullptr);
    EXPECT_EQ(Engine::Prefs::GetInt("ACTIVE_ITEM"), 2);

    auto* holder = tw.Create("Skins");
    // The holder sleeps until its skins are listed, so the selector wakes with a full list and can
    // pick the one at the stored position 2.
    holder->SetActive(false);
    auto* selector = holder->AddComponent<ItemSelector>();
    for (int i = 0; i < 3; ++i)
        selector->skins.push_back(tw.Create("Skin", &holder->transform()));
    holder->SetActive(true);
    tw.Step();
    EXPECT_FALSE(selector->skins[0]->activeSelf());
    EXPECT_FALSE(selector->skins[1]->activeSelf());
    EXPECT_TRUE(selector->skins[2]->activeSelf());
}

} // namespace
