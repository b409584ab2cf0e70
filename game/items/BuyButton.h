#pragma once
// A type's random-purchase button: shows the next price (or "N/A" once nothing is left to buy),
// pulses while the player can afford it, and on a tap pays the price and asks the shown page for a
// random unlock. It stays off from the tap until the unlock has finished.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/items/ItemCostOverride.h"
#include "game/items/ItemType.h"

namespace Engine {
class SignalBus;
}

namespace Korvel {
class StorageManager;
}

namespace Korvel::Items {

class ShopBodyUI;

class BuyButton final : public Engine::Component {
    DR_COMPONENT(BuyButton)
public:
    Engine::Ref<Engine::UI::Button> buyButton;
    Engine::Ref<Engine::UI::Text> costText;
    Engine::Ref<ItemCostOverride> itemCostOverride;
    ItemTypePtr itemType;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::shared_ptr<Engine::AudioClip> buyClip;

    void Inject(Engine::Injector& injector) override;
    void Construct(StorageManager* storageManager, Engine::SignalBus* bus);
    void OnEnable() override;
    void OnDisable() override;

    bool BuyButtonInteraction() const;
    void SetBuyButtonInteraction(bool value);
    const ItemTypePtr& ItemType() const { return itemType; }
    bool CanBuy();
    void Init(ShopBodyUI* shopBodyUI);
    // What a tap does.
    void Buy();
    int32_t cost() const { return _cost; }

private:
    int32_t RefreshCost();

    StorageManager* _storageManager = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    int32_t _cost = -1;
    Engine::Ref<ShopBodyUI> _shopBodyUI;
    Engine::Tween _buttonLoopTween;
    uint64_t _clickToken = 0;
};

} // namespace Korvel::Items
