#pragma once
// The item catalogue: every Item asset of every type, in catalogue order (the order the shop shows
// within a type), authored on the component. When it starts it brings the stored records in step
// with the catalogue (see ItemsStorage::Reconcile).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "game/items/IItemStorage.h"
#include "game/items/Item.h"
#include "game/items/ItemData.h"

namespace Korvel::Items {

class ItemsManager final : public Engine::Component {
    DR_COMPONENT(ItemsManager)
public:
    std::vector<ItemPtr> items;

    void Inject(Engine::Injector& injector) override;
    void Start() override;

    const std::vector<ItemPtr>& Items() const { return items; }
    IItemStorage* ItemStorage() const { return _itemStorage; }
    void SetItemStorage(IItemStorage* storage) { _itemStorage = storage; }

    // The catalogue items of one type, in catalogue order.
    std::vector<ItemPtr> GetAllItems(int32_t typeId) const;
    // The first catalogue item the record names, or null.
    ItemPtr GetItem(const ItemData& itemData) const;
    // The catalogue and the stored records in step (see ItemsStorage::Reconcile).
    void SyncCatalogue();

private:
    IItemStorage* _itemStorage = nullptr;
};

} // namespace Korvel::Items
