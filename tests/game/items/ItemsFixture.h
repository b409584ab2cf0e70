#pragma once
// A small catalogue in code (hands and discs, shop and gift-box items) on a real ItemsStorage over
// prefs.db in a temporary data folder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Prefs.h"
#include "engine/platform/DataFolder.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"
#include "support/TestWorld.h"

namespace ItemsTest {

using namespace Korvel::Items;

inline ItemTypePtr MakeType(int id, const char* name) {
    auto t = std::make_shared<ItemType>();
    t->typeId = id;
    t->typeName = name;
    return t;
}

inline ItemPtr MakeItem(const ItemTypePtr& type, int index, bool reward = false) {
    ItemPtr item = reward ? ItemPtr(std::make_shared<RewardItem>()) : std::make_shared<Item>();
    item->itemType = type;
    item->itemIndex = index;
    return item;
}

// Hands: 0..3 shop, 4..5 gift. Discs: 0..2 shop, 3 gift.
inline std::vector<ItemPtr> SmallCatalogue(const ItemTypePtr& hand, const ItemTypePtr& disc) {
    return {MakeItem(hand, 0),       MakeItem(hand, 1),       MakeItem(hand, 2), MakeItem(hand, 3),
            MakeItem(hand, 4, true), MakeItem(hand, 5, true), MakeItem(disc, 0), MakeItem(disc, 1),
            MakeItem(disc, 2),       MakeItem(disc, 3, true)};
}

class ItemsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::DataFolder::Set(dir.path());
        catalogue = SmallCatalogue(hand, disc);
    }
    void TearDown() override {
        Engine::KeyValueStore::CloseDefault();
        Engine::Prefs::Close();
    }

    // The items object of the global part: catalogue and records on one object, started.
    ItemsStorage& Start() {
        auto* go = tw.Create("Items");
        manager = go->AddComponent<ItemsManager>();
        manager->items = catalogue;
        storage = go->AddComponent<ItemsStorage>();
        tw.Step();
        return *storage;
    }
    // The stored list as another reader of prefs.db sees it.
    nlohmann::json Stored(const char* key = ItemsStorage::KEY_SHOP) {
        Engine::KeyValueStore other(std::filesystem::path(dir.path()) / "prefs.db");
        auto text = other.LoadText(key);
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
    void StoreText(const std::string& text) {
        Engine::KeyValueStore::Default().SaveText(ItemsStorage::KEY_SHOP, text);
    }

    ::Test::TempDir dir;
    ::Test::TestWorld tw;
    ItemTypePtr hand = MakeType(0, "HANDS");
    ItemTypePtr disc = MakeType(1, "DISCS");
    std::vector<ItemPtr> catalogue;
    ItemsManager* manager = nullptr;
    ItemsStorage* storage = nullptr;
};

inline ItemData Find(const std::vector<ItemData>& list, int type, int id) {
    for (const auto& d : list)
        if (d.typeId == type && d.itemId == id) return d;
    ADD_FAILURE() << "no record " << type << "/" << id;
    return {};
}

} // namespace ItemsTest
