#pragma once
// The shop screen: opened from the pre-game screen, one tab per item type over one page and one
// buy button per type. ShopViewUI opens and closes it and keeps "ISITEMAVAILABLE" (1 while some
// buy button could buy now) for the pre-game screen's badge; TabButtonsParentUI colours the tabs
// and switches the body; ShopBodyUI shows the page and buy button of the chosen type.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/items/BuyButton.h"
#include "game/items/ItemLoaderUI.h"
#include "game/items/ItemType.h"

namespace Engine {
class SignalBus;
}
namespace Korvel {
class StorageManager;
}

namespace Korvel::Items {

class TabButtonsParentUI;

class ShopBodyUI final : public Engine::Component {
    DR_COMPONENT(ShopBodyUI)
public:
    std::vector<Engine::Ref<ItemLoaderUI>> itemLoaderUis;
    std::vector<Engine::Ref<BuyButton>> randomBuyButtons;

    ItemLoaderUI* ActiveItemLoader() const { return _activeItemLoader.get(); }
    void UpdateBody(int32_t id);

private:
    Engine::Ref<ItemLoaderUI> _activeItemLoader;
};

class TabButtonUI final : public Engine::Component {
    DR_COMPONENT(TabButtonUI)
public:
    Engine::Ref<Engine::UI::Image> bgImg;
    Engine::Ref<Engine::UI::Button> tabButton;
    Engine::Ref<Engine::UI::Text> itemText;
    ItemTypePtr itemType;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateTabButton(Engine::Color bgColor, Engine::Color textColor);
    void Click();

private:
    Engine::Ref<TabButtonsParentUI> _parent;
    uint64_t _clickToken = 0;
};

class TabButtonsParentUI final : public Engine::Component {
    DR_COMPONENT(TabButtonsParentUI)
public:
    Engine::Ref<ShopBodyUI> shopBodyUI;
    Engine::Color primary{1, 0.78f, 0.2f, 1};
    Engine::Color secondary{0.16f, 0.18f, 0.3f, 1};

    void Awake() override;
    void UpdateTab(int32_t id);
    void SetTab() { UpdateTab(_currentId); }
    int32_t currentId() const { return _currentId; }
    const std::vector<Engine::Ref<TabButtonUI>>& tabButtons() const { return _tabButtonUis; }

private:
    std::vector<Engine::Ref<TabButtonUI>> _tabButtonUis;
    int32_t _currentId = 0;
};

class ShopViewUI final : public Engine::Component {
    DR_COMPONENT(ShopViewUI)
public:
    static constexpr const char* ITEM_AVAILABLE_KEY = "ISITEMAVAILABLE";

    Engine::Ref<TabButtonsParentUI> tabButtonsParentUI;
    Engine::Ref<Engine::UI::Button> shopButton;
    Engine::Ref<Engine::UI::Button> backButton;
    Engine::Ref<Engine::UI::View> pregameView;
    Engine::Ref<Engine::UI::View> shopView;
    // The player's coins, shown in the shop's header (optional).
    Engine::Ref<Engine::UI::Text> currencyText;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsItemAvailable();
    void LoadShop();
    void UnloadShop();
    void ReloadShopUI();
    // The pre-game screen is gone once the level runs: its shop entry goes with it.
    void OnLevelStart();
    void RefreshCurrency();

private:
    StorageManager* _storageManager = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::SignalBus* _subscribed = nullptr;
    std::vector<Engine::Ref<BuyButton>> _buyButtons;
    uint64_t _shopToken = 0, _backToken = 0;
};

} // namespace Korvel::Items
