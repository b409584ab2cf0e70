#pragma once
// The player's item records: one ItemData per catalogue item, kept as one list under "SHOPKEY" in
// the save library's store (the "kvstore" table of prefs.db) and written back whole on every change.
// A missing list is the default one (index 0 of each type owned and selected, everything else
// locked). Reads that other modules rely on load the stored list again first, so they always see
// what is saved.
//
// Reconcile, run by ItemsManager when it starts, brings a stored list that no longer matches the
// catalogue (an update added, removed or reordered items; a record is damaged) back in step without
// losing anything the player owns: the list is rebuilt in catalogue order from the stored record of
// each item (duplicates merged, an owned copy winning), items without a record get a default one,
// records of items the catalogue no longer has are set aside under "SHOPKEY_RETIRED" and come back
// if the item returns, the starting item of each type is always owned, and a type whose selection
// is missing or not owned selects its starting item.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/items/IItemStorage.h"
#include "game/items/ItemsManager.h"

namespace Korvel::Items {

class ItemsStorage final : public Engine::Component, public IItemStorage {
    DR_COMPONENT(ItemsStorage)
public:
    static constexpr const char* KEY_SHOP = "SHOPKEY";
    static constexpr const char* KEY_RETIRED = "SHOPKEY_RETIRED";
    static constexpr const char* KEY_UNREADABLE = "SHOPKEY_UNREADABLE";

    void Start() override;

    void ResetAll() override;
    void UnlockItem(int32_t typeId, int32_t itemId) override;
    std::vector<ItemData> LoadItemsData() override;
    std::vector<ItemData> GetItemDatas(int32_t typeId) override;
    void SetActiveItem(int32_t typeId, int32_t itemId) override;
    int32_t GetActiveItem(int32_t typeId) override;
    void AddItemData(const Item& item) override;

    bool HasRewardedLockedItem();
    // The first locked gift-box record in list order (any type), or the all-zero record.
    ItemData GetNextRewardedLockedItem();
    // Unlocks that record (it stays unclaimed) and returns it.
    ItemData UnlockNextRewardedLockedItem();
    void ClaimItem(const ItemData& itemData) { ClaimItem(itemData.typeId, itemData.itemId); }
    void ClaimItem(int32_t typeId, int32_t itemId);
    void UnlockEverything();
    // Empties the list in memory only.
    void ClearItemDatas() { _itemDatas.clear(); }

    void Reconcile(const std::vector<ItemPtr>& catalogue);

    // The list as last loaded or changed.
    const std::vector<ItemData>& itemDatas() const { return _itemDatas; }
    // The catalogue the defaults are built from (the ItemsManager beside it unless set).
    void SetItemsManager(ItemsManager* manager);

    // The record a catalogue item starts with.
    static ItemData DefaultRecord(const Item& item);

private:
    ItemsManager* Manager();
    void EnsureLoaded();
    void Save();
    // The valid records of the stored list; null when the key is absent or its value is no list.
    std::optional<std::vector<ItemData>> ReadList(const char* key);

    std::vector<ItemData> _itemDatas;
    Engine::Ref<ItemsManager> _itemsManager;
    bool _loaded = false;
};

} // namespace Korvel::Items
