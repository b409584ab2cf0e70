#pragma once
// A plain linear unlock scheme kept beside the catalogue: the player's position in an ordered list
// of items, stored as "ACTIVE_ITEM" in the preferences store. ItemSelector shows the object of the
// list position reached and hides the others.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "game/items/Item.h"

namespace Korvel::Items {

class ItemsManagerSimple final : public Engine::Component {
    DR_COMPONENT(ItemsManagerSimple)
public:
    static constexpr const char* ACTIVE_ITEM_INDEX = "ACTIVE_ITEM";

    std::vector<ItemPtr> unlockableItems;

    int32_t ActiveItemIndex();
    void SetActiveItemIndex(int32_t value);
    bool HasLockedItem();
    // The next item of the list; null when there is none.
    ItemPtr GetNextItem();
    ItemPtr UnlockNextItem();
};

class ItemSelector final : public Engine::Component {
    DR_COMPONENT(ItemSelector)
public:
    std::vector<Engine::Ref<Engine::GameObject>> skins;

    void Inject(Engine::Injector& injector) override;
    void Start() override;

private:
    Engine::Ref<ItemsManagerSimple> _itemsManagerSimple;
};

} // namespace Korvel::Items
