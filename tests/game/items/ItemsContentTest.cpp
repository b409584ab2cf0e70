// The shipped catalogue and skin holders: every item loads with its pictures, the catalogue has the
// hand and disc types with shop and gift-box items, and each holder carries one variant per item of
// its type. Also how a bad item file is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "game/items/ItemGameobjectActivator.h"
#include "game/items/ItemsManager.h"
#include "support/TestWorld.h"

namespace {

using namespace Korvel::Items;

TEST(ItemsContent, TheCatalogueHasBothTypesWithNineShopAndThreeGiftItemsEachAndEveryPicture) {
    TestWorld tw;
    Engine::ContentError error;
    // The tests in this group read the loaded prefab directly and never step the world, so they
    // check the content as authored.
    Engine::GameObject* items =
        Engine::Resources::Load<Engine::GameObject>(tw.world(), "prefabs/items/Items", &error);
    ASSERT_TRUE(items) << error.Message();
    auto* manager = items->GetComponent<ItemsManager>();
    ASSERT_TRUE(manager);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        auto list = manager->GetAllItems(type);
        int shop = 0, gift = 0;
        std::set<int> indexes;
        for (const ItemPtr& item : list) {
            (item->IsReward() ? gift : shop)++;
            // The set swallows repeats, so a size equal to the list's proves that no index occurs
            // twice. It is also sorted, which makes its first element the lowest index.
            indexes.insert(item->itemIndex);
            EXPECT_TRUE(item->previewBg && item->previewBg->texture) << item->path;
            EXPECT_TRUE(item->previewFg && item->previewFg->texture) << item->path;
            EXPECT_FALSE(item->model.empty()) << item->path;
        }
        // Both numbers are lower bounds, so the catalogue can grow without breaking this test.
        EXPECT_GE(shop, 9);
        EXPECT_GE(gift, 3);
        EXPECT_EQ(indexes.size(), list.size()) << "indexes are unique within a type";
        EXPECT_EQ(*indexes.begin(), 0);
        EXPECT_FALSE(list.front()->IsReward()) << "the starting item is a shop item";
        EXPECT_EQ(list.front()->itemType->typeName, type == 0 ? "HANDS" : "DISCS");
    }
}

TEST(ItemsContent, EachSkinHolderCarriesOneVariantPerItemOfItsType) {
    TestWorld tw;
    Engine::ContentError error;
    auto* items = Engine::Resources::Load<Engine::GameObject>(tw.world(), "prefabs/items/Items", &error);
    ASSERT_TRUE(items) << error.Message();
    auto* manager = items->GetComponent<ItemsManager>();
    // The hand's activator sits on the player above the arm, whose bones its variants move onto.
    struct Holder {
        // path is the prefab that carries the variants, and activatorOn the one whose activator
        // switches them. For discs they are the same prefab; for hands the activator is looked up
        // on the player.
        const char* path;
        int type;
        const char* activatorOn;
    };
    for (auto [path, type, activatorOn] : {Holder{"prefabs/items/HandSkins", 0, "prefabs/player/Player"},
                                           Holder{"prefabs/items/DiscSkins", 1, "prefabs/items/DiscSkins"}}) {
        SCOPED_TRACE(path);
        auto* holder = Engine::Resources::Load<Engine::GameObject>(tw.world(), path, &error);
        ASSERT_TRUE(holder) << error.Message();
        auto* owner = Engine::Resources::Load<Engine::GameObject>(tw.world(), activatorOn, &error);
        ASSERT_TRUE(owner) << error.Message();
        auto* activator = owner->GetComponentInChildren<ItemGameobjectActivator>(true);
        ASSERT_TRUE(activator && activator->itemType);
        // An activator set to the wrong type would look for the other type's variants, so its type
        // is checked against the holder's.
        EXPECT_EQ(activator->itemType->typeId, type);
        std::set<int> ids;
        for (auto* v : holder->GetComponentsInChildren<ItemGameobject>(true)) {
            ASSERT_TRUE(v->item);
            EXPECT_EQ(v->item->TypeId(), type);
            // Children and components together must be at least 3. A variant with two components
            // and no child fails, while one child more is enough.
            EXPECT_GT(size_t(v->transform().childCount()) + v->gameObject().components().size(), 2u)
                << "a variant has a look of its own";
            ids.insert(v->ItemId());
        }
        // Compares distinct item ids with the number of items of the type, so an item without a
        // variant fails. Two variants of one item count once here.
        EXPECT_EQ(ids.size(), manager->GetAllItems(type).size());
    }
}

TEST(ItemsContent, ABadItemFileIsRefusedWithTheFileAndThePointer) {
    TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "items");
    // The word in place of a number is the one fault meant to be found; the type file and the
    // catalogue around it are well formed.
    std::ofstream(dir.File("items/Bad.json"))
        << R"({"kind": "Item", "itemType": "items/Type", "itemIndex": "two"})";
    std::ofstream(dir.File("items/Type.json")) << R"({"typeId": 0, "typeName": "HANDS"})";
    // The catalogue names the item by path without its extension. The fault is thus met in a
    // nested load, and the error has to name the inner file rather than the catalogue.
    std::ofstream(dir.File("Catalogue.json"))
        << R"({"name": "Items", "components": [{"type": "ItemsManager", "fields": {"items": ["items/Bad"]}}]})";
    TestWorld tw;
    // The root must point at the temporary folder before the load, or the name Catalogue would be
    // looked up elsewhere.
    tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(dir.path());
    Engine::ContentError error;
    EXPECT_FALSE(Engine::Resources::Load<Engine::GameObject>(tw.world(), "Catalogue", &error));
    // The message has to carry both the file and the JSON pointer to the field, so that an author
    // can find the value to correct.
    EXPECT_NE(error.Message().find("items/Bad.json"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("/itemIndex"), std::string::npos) << error.Message();
}

} // namespace
