#pragma once
// What other modules are given of the item records: reset, unlock, load, per-type view, selection,
// the active item of a type, and adding the record of a new catalogue item. Every change is saved
// at once, as the whole list.
#include <cstdint>
#include <vector>

#include "game/items/Item.h"
#include "game/items/ItemData.h"

namespace Korvel::Items {

class IItemStorage {
public:
    virtual ~IItemStorage() = default;

    virtual void ResetAll() = 0;
    virtual void UnlockItem(int32_t typeId, int32_t itemId) = 0;
    virtual std::vector<ItemData> LoadItemsData() = 0;
    virtual std::vector<ItemData> GetItemDatas(int32_t typeId) = 0;
    virtual void SetActiveItem(int32_t typeId, int32_t itemId) = 0;
    // The itemId of the type's selected record, -1 when none is selected.
    virtual int32_t GetActiveItem(int32_t typeId) = 0;
    virtual void AddItemData(const Item& item) = 0;
};

} // namespace Korvel::Items
