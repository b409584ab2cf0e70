/*
 * Registers the shop's components with the fields and methods that loaded content can name, then
 * runs the screen. A tab click travels from TabButtonUI to its TabButtonsParentUI, which stores
 * the type id, recolours the tabs and hands the id to ShopBodyUI. Opening or reloading the shop
 * sends the stored id down the same path, so the page and buy button are refreshed as well.
 * ShopViewUI listens to signals and buttons only between OnEnable and OnDisable, and Inject has to
 * come before OnEnable for the signals to be connected.
 */
#include "game/items/ShopViewUI.h"

#include "engine/content/ComponentRegistry.h"
#include <string>

#include "engine/core/Prefs.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Signals.h"
#include "game/persistence/StorageManager.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ShopBodyUI) {
    fields.Add("itemLoaderUis", &ShopBodyUI::itemLoaderUis)
        .Add("randomBuyButtons", &ShopBodyUI::randomBuyButtons)
        .Check([](const ShopBodyUI& b, Engine::ReadContext& ctx) {
            // Only the counts are compared here, since UpdateBody matches pages and buttons by
            // type id and not by position. With 3 pages and 2 buttons the message reads "one buy
            // button per page (3), got 2", reported at randomBuyButtons.
            if (b.itemLoaderUis.size() == b.randomBuyButtons.size()) return true;
            Engine::PointerScope scope(ctx, "randomBuyButtons");
            return ctx.Fail("one buy button per page (" + std::to_string(b.itemLoaderUis.size()) + "), got " +
                            std::to_string(b.randomBuyButtons.size()));
        });
}

REGISTER_COMPONENT(TabButtonUI) {
    fields.Add("bgImg", &TabButtonUI::bgImg)
        .Add("tabButton", &TabButtonUI::tabButton)
        .Add("itemText", &TabButtonUI::itemText)
        .Add("itemType", &TabButtonUI::itemType);
}

REGISTER_COMPONENT(TabButtonsParentUI) {
    fields.Add("shopBodyUI", &TabButtonsParentUI::shopBodyUI)
        .Add("primary", &TabButtonsParentUI::primary)
        .Add("secondary", &TabButtonsParentUI::secondary)
        .Add("tabButtonUis", &TabButtonsParentUI::_tabButtonUis)
        .Method("SetTab", &TabButtonsParentUI::SetTab);
}

REGISTER_COMPONENT(ShopViewUI) {
    fields.Add("tabButtonsParentUI", &ShopViewUI::tabButtonsParentUI)
        .Add("shopButton", &ShopViewUI::shopButton)
        .Add("backButton", &ShopViewUI::backButton)
        .Add("pregameView", &ShopViewUI::pregameView)
        .Add("shopView", &ShopViewUI::shopView)
        .Add("currencyText", &ShopViewUI::currencyText)
        .Method("LoadShop", &ShopViewUI::LoadShop)
        .Method("UnloadShop", &ShopViewUI::UnloadShop)
        .Method("ReloadShopUI", &ShopViewUI::ReloadShopUI);
}

// ----- body -----

void ShopBodyUI::UpdateBody(int32_t id) {
    // Every page is reloaded, including those being hidden. A page without an item type matches no
    // id and is hidden.
    for (size_t i = 0; i < itemLoaderUis.size(); ++i) {
        ItemLoaderUI* page = itemLoaderUis[i].get();
        if (!page) continue;
        bool shown = page->ItemType() && page->ItemType()->typeId == id;
        page->gameObject().SetActive(shown);
        page->ReloadItems();
        if (shown) _activeItemLoader = page;
    }
    for (size_t i = 0; i < randomBuyButtons.size(); ++i) {
        BuyButton* button = randomBuyButtons[i].get();
        if (!button) continue;
        bool shown = button->ItemType() && button->ItemType()->typeId == id;
        button->gameObject().SetActive(shown);
        // The page loop has to run first: by now ActiveItemLoader already gives the page of this
        // type to a button that asks the body for it.
        if (shown) button->Init(this);
    }
}

// ----- tabs -----

void TabButtonUI::Start() {
    if (!_parent) _parent = GetComponentInParent<TabButtonsParentUI>(true);
    if (itemText && itemType) itemText->text = itemType->typeName;
}

void TabButtonUI::OnEnable() {
    if (tabButton) _clickToken = tabButton->onClick.Add([this] { Click(); });
}

void TabButtonUI::OnDisable() {
    // OnEnable adds a handler each time, so without this removal a tab that was switched off and
    // on would run Click twice per press.
    if (tabButton) tabButton->onClick.Remove(_clickToken);
    _clickToken = 0;
}

void TabButtonUI::Click() {
    // A click can arrive before Start has found the parent, so the lookup is repeated here when
    // needed.
    if (!_parent) _parent = GetComponentInParent<TabButtonsParentUI>(true);
    if (_parent && itemType) _parent->UpdateTab(itemType->typeId);
}

void TabButtonUI::UpdateTabButton(Engine::Color bgColor, Engine::Color textColor) {
    if (bgImg) bgImg->color = bgColor;
    if (itemText) itemText->color = textColor;
}

void TabButtonsParentUI::Awake() {
    // A list given by the loaded content is kept; the children are searched only when there is
    // none.
    if (_tabButtonUis.empty())
        for (TabButtonUI* t : GetComponentsInChildren<TabButtonUI>(true))
            _tabButtonUis.push_back(t);
}

void TabButtonsParentUI::UpdateTab(int32_t id) {
    _currentId = id;
    for (const auto& tab : _tabButtonUis) {
        if (!tab) continue;
        bool current = tab->itemType && tab->itemType->typeId == _currentId;
        // The current tab swaps the two colours: primary background with secondary text, and the
        // reverse for the others. With id 2, only tabs whose type id is 2 get the primary
        // background.
        tab->UpdateTabButton(current ? primary : secondary, current ? secondary : primary);
    }
    if (shopBodyUI) shopBodyUI->UpdateBody(id);
}

// ----- screen -----

bool ShopViewUI::IsItemAvailable() {
    // One button that can buy is enough; an empty list gives false.
    for (const auto& b : _buyButtons)
        if (b && b->CanBuy()) return true;
    return false;
}

void ShopViewUI::Awake() {
    for (BuyButton* b : GetComponentsInChildren<BuyButton>(true))
        _buyButtons.push_back(b);
    // Written at start-up too, so the key is up to date before the shop has ever been opened.
    Engine::Prefs::SetInt(ITEM_AVAILABLE_KEY, IsItemAvailable() ? 1 : 0);
}

void ShopViewUI::Inject(Engine::Injector& injector) {
    _signalBus = injector.TryResolve<Engine::SignalBus>();
    _storageManager = injector.TryResolve<StorageManager>();
}

void ShopViewUI::RefreshCurrency() {
    if (currencyText && _storageManager) currencyText->text = std::to_string(_storageManager->Currency());
}

void ShopViewUI::OnEnable() {
    if (_signalBus && _signalBus->IsDeclared<LevelStartSignal>()) {
        _signalBus->Subscribe<LevelStartSignal>(this, &ShopViewUI::OnLevelStart);
        _signalBus->Subscribe<CurrencyUpdateSignal>(this, &ShopViewUI::RefreshCurrency);
        // Remembers the bus that was really subscribed to, so OnDisable undoes exactly that and
        // does nothing when the signal was not declared.
        _subscribed = _signalBus;
    }
    if (shopButton) _shopToken = shopButton->onClick.Add([this] { LoadShop(); });
    if (backButton) _backToken = backButton->onClick.Add([this] { UnloadShop(); });
}

void ShopViewUI::OnDisable() {
    if (_subscribed) {
        _subscribed->Unsubscribe<LevelStartSignal>(this, &ShopViewUI::OnLevelStart);
        _subscribed->Unsubscribe<CurrencyUpdateSignal>(this, &ShopViewUI::RefreshCurrency);
    }
    _subscribed = nullptr;
    if (shopButton) shopButton->onClick.Remove(_shopToken);
    if (backButton) backButton->onClick.Remove(_backToken);
    _shopToken = _backToken = 0;
}

void ShopViewUI::LoadShop() {
    RefreshCurrency();
    if (pregameView) pregameView->Hide(true);
    if (shopView) shopView->Show();
    // Reopens on the type chosen last, or type 0 at first, and reloads its items and buy button.
    if (tabButtonsParentUI) tabButtonsParentUI->UpdateTab(tabButtonsParentUI->currentId());
}

void ShopViewUI::UnloadShop() {
    // Purchases may have changed the answer, so the key is stored before the pre-game screen is
    // shown again.
    Engine::Prefs::SetInt(ITEM_AVAILABLE_KEY, IsItemAvailable() ? 1 : 0);
    if (pregameView) pregameView->Show(true);
    if (shopView) shopView->Hide();
}

void ShopViewUI::OnLevelStart() {
    if (pregameView) pregameView->Hide();
    // UnloadShop is not used here because it would bring the pre-game screen back. The key needs a
    // new value only if the shop was open.
    if (shopView && shopView->isVisible()) {
        Engine::Prefs::SetInt(ITEM_AVAILABLE_KEY, IsItemAvailable() ? 1 : 0);
        shopView->Hide();
    }
}

void ShopViewUI::ReloadShopUI() {
    if (tabButtonsParentUI) tabButtonsParentUI->SetTab();
}

} // namespace Korvel::Items
