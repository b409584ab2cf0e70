/*
 * Runs the shop's random purchase for one item type, from showing the price to reacting to the
 * unlock. Init takes the price from the cost override, stores it in _cost and switches the button
 * on or off against the balance; Buy then charges that stored price, so Init has to come first.
 * The unlock itself is done by the shown page, whose callback runs Init again for the next price.
 */
#include "game/items/BuyButton.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Signals.h"
#include "game/items/ItemCostOverride.h"
#include "game/items/ShopViewUI.h"
#include "game/persistence/StorageManager.h"

namespace Korvel::Items {

REGISTER_COMPONENT(BuyButton) {
    fields.Add("buyButton", &BuyButton::buyButton)
        .Add("costText", &BuyButton::costText)
        .Add("itemCostOverride", &BuyButton::itemCostOverride)
        .Add("itemType", &BuyButton::itemType)
        .Add("audioSource", &BuyButton::audioSource)
        .Add("buyClip", &BuyButton::buyClip);
}

void BuyButton::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<StorageManager>(), injector.TryResolve<Engine::SignalBus>());
}

// Either pointer may be null: without storage the button stays off and Buy does nothing, while
// without a bus only the signals are dropped.
void BuyButton::Construct(StorageManager* storageManager, Engine::SignalBus* bus) {
    _storageManager = storageManager;
    _signalBus = bus;
}

void BuyButton::OnEnable() {
    if (buyButton) _clickToken = buyButton->onClick.Add([this] { Buy(); });
}

void BuyButton::OnDisable() {
    if (buyButton) buyButton->onClick.Remove(_clickToken);
    _clickToken = 0;
    _buttonLoopTween.Kill();
}

bool BuyButton::BuyButtonInteraction() const { return buyButton && buyButton->interactable; }

void BuyButton::SetBuyButtonInteraction(bool value) {
    if (!buyButton) return;
    buyButton->interactable = value;
    Engine::Transform& t = buyButton->transform();
    // The old pulse is stopped before the scale is reset, since a running one would write its own
    // scale over it and two could fight over the button.
    _buttonLoopTween.Kill();
    t.SetLocalScale(Engine::Vector3{1});
    if (!value) return;
    _buttonLoopTween = Engine::Tween::Scale(t, 1.2f, 0.5f)
                           .SetLoops(-1, Engine::LoopType::Yoyo)
                           .SetEase(Engine::Ease::InOutSine)
                           .SetUpdate(true);
}

int32_t BuyButton::RefreshCost() {
    // -1 stands for "no price" throughout this class, and an unwired override or type counts as
    // that too.
    _cost = itemCostOverride && itemType ? itemCostOverride->GetCost(itemType->typeId) : -1;
    return _cost;
}

bool BuyButton::CanBuy() {
    RefreshCost();
    return _cost != -1 && _storageManager && _storageManager->Currency() >= _cost;
}

void BuyButton::Init(ShopBodyUI* shopBodyUI) {
    _shopBodyUI = shopBodyUI;
    RefreshCost();
    if (_cost == -1) {
        SetBuyButtonInteraction(false);
        if (costText) costText->text = "N/A";
        return;
    }
    if (costText) costText->text = std::to_string(_cost);
    SetBuyButtonInteraction(_storageManager && _storageManager->Currency() >= _cost);
}

void BuyButton::Buy() {
    if (!_storageManager || _cost == -1) return;
    if (_storageManager->Currency() < _cost) {
        Engine::Log::Warning("Not enough currency");
        return;
    }
    // The page is looked up before any currency is taken, so a missing page costs the player
    // nothing.
    ItemLoaderUI* page = _shopBodyUI ? _shopBodyUI->ActiveItemLoader() : nullptr;
    if (!page) return;
    Engine::Log::Info("Buying");
    _storageManager->SetCurrency(_storageManager->Currency() - _cost);
    if (_signalBus) _signalBus->Fire(CurrencyUpdateSignal{});
    // Switched off before the unlock is requested, so that a second tap cannot pay again while the
    // first is running.
    SetBuyButtonInteraction(false);
    Engine::Ref<BuyButton> self = this;
    page->UnlockRandom([self](bool unlocked, ItemData itemData) {
        BuyButton* b = self.get();
        if (!b) return;
        if (unlocked) {
            if (b->audioSource && b->buyClip) b->audioSource->PlayOneShot(b->buyClip);
            if (b->_signalBus) b->_signalBus->Fire(ShopItemUnlockSignal{itemData.typeId, itemData.itemId});
        }
        b->SetBuyButtonInteraction(true);
        // Price and balance have both moved after an unlock. With 200 in hand and a price of 150,
        // 50 is left against a next price of 250 (at a step of 100), and the button goes off.
        b->Init(b->_shopBodyUI.get());
    });
}

} // namespace Korvel::Items
