/*
 * Works out the price from the stored records on each call and keeps none of its own, so an unlock
 * counts in the next GetCost.
 */
#include "game/items/ItemCostOverride.h"

#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "game/items/IItemStorage.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemCostOverride) {
    fields.Add("baseCost", &ItemCostOverride::baseCost)
        .Add("increasePerUnlock", &ItemCostOverride::increasePerUnlock);
}

void ItemCostOverride::Inject(Engine::Injector& injector) {
    _itemStorage = injector.TryResolve<IItemStorage>();
}

// With base 50 and step 100, one unlocked record out of three gives 150.
int32_t ItemCostOverride::GetCost(int32_t typeId) {
    if (!_itemStorage) return -1;
    auto records = _itemStorage->GetItemDatas(typeId);
    int64_t unlocked = 0;
    for (const auto& d : records)
        if (!d.itemLocked) ++unlocked;
    // Also true for a type without records (0 equals 0), which therefore has no price.
    if (unlocked == int64_t(records.size())) return -1;
    // A long catalogue must not wrap the price round to a cheap or negative one.
    int64_t cost = int64_t(baseCost) + unlocked * int64_t(increasePerUnlock);
    return int32_t(std::min<int64_t>(cost, std::numeric_limits<int32_t>::max()));
}

} // namespace Korvel::Items
