/*
 * Answers lookups in the authored catalogue and brings the stored records in step with it at
 * Start. SyncCatalogue prefers the storage it was given and falls back to an ItemsStorage on the
 * same object; without either it does nothing. Null entries in the list are skipped.
 */
#include "game/items/ItemsManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/items/ItemsStorage.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemsManager) { fields.Add("items", &ItemsManager::items); }

void ItemsManager::Inject(Engine::Injector& injector) { _itemStorage = injector.TryResolve<IItemStorage>(); }

void ItemsManager::Start() { SyncCatalogue(); }

void ItemsManager::SyncCatalogue() {
    if (!_itemStorage) _itemStorage = GetComponent<ItemsStorage>();
    if (!_itemStorage) return;
    // ItemsStorage gets more than the plain rule: Reconcile also merges duplicates, retires
    // records and settles the selection.
    if (auto* storage = dynamic_cast<ItemsStorage*>(_itemStorage)) {
        storage->Reconcile(items);
        return;
    }
    // Another storage gets the plain rule: items without a record join the end of the list.
    std::vector<ItemData> stored = _itemStorage->LoadItemsData();
    for (const ItemPtr& item : items) {
        if (!item) continue;
        // A record matches on type and index together, since two types may use the same index.
        bool found = false;
        for (const ItemData& d : stored)
            found = found || (d.typeId == item->TypeId() && d.itemId == item->itemIndex);
        if (!found) _itemStorage->AddItemData(*item);
    }
}

std::vector<ItemPtr> ItemsManager::GetAllItems(int32_t typeId) const {
    std::vector<ItemPtr> out;
    for (const ItemPtr& item : items)
        if (item && item->TypeId() == typeId) out.push_back(item);
    return out;
}

ItemPtr ItemsManager::GetItem(const ItemData& itemData) const {
    for (const ItemPtr& item : items)
        if (item && item->TypeId() == itemData.typeId && item->itemIndex == itemData.itemId) return item;
    return nullptr;
}

} // namespace Korvel::Items
