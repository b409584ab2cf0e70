#pragma once
// The price of the next random purchase of a type: baseCost plus increasePerUnlock for every
// unlocked record of the type (gift-box items included), or -1 once nothing of the type is left
// locked. One sits on each buy button.
#include <cstdint>

#include "engine/core/Component.h"

namespace Korvel::Items {

class IItemStorage;

class ItemCostOverride final : public Engine::Component {
    DR_COMPONENT(ItemCostOverride)
public:
    int32_t baseCost = 50;
    int32_t increasePerUnlock = 100;

    void Inject(Engine::Injector& injector) override;
    void SetItemStorage(IItemStorage* storage) { _itemStorage = storage; }

    int32_t GetCost(int32_t typeId);

private:
    IItemStorage* _itemStorage = nullptr;
};

} // namespace Korvel::Items
