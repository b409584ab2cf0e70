/*
 * Fills a shop page's slots from the catalogue and the stored records, and runs selection,
 * claiming and the random unlock. ReloadItems copies both lists; UnlockRandom draws from the
 * records copied then, so a page that was never reloaded has no candidates. A selection is written
 * to the storage, announced with ActiveItemChanged and followed by a reload. The short draw and
 * the roulette both end in Award, which unlocks, claims, selects and calls back.
 */
#include "game/items/ItemLoaderUI.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Installers.h"
#include "game/items/ItemsManager.h"
#include "game/items/ItemsStorage.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemViewerUI) {
    fields.Add("button", &ItemViewerUI::button)
        .Add("backgroundImg", &ItemViewerUI::backgroundImg)
        .Add("previewImg", &ItemViewerUI::previewImg)
        .Add("selectionImg", &ItemViewerUI::selectionImg)
        .Add("randomSelectionImg", &ItemViewerUI::randomSelectionImg)
        .Add("rewardedItemUnlockImg", &ItemViewerUI::rewardedItemUnlockImg)
        .Method("ClaimItem", &ItemViewerUI::ClaimItem);
}

REGISTER_COMPONENT(ItemLoaderUI) {
    fields.Add("lockedColor", &ItemLoaderUI::lockedColor)
        .Add("unlockedColor", &ItemLoaderUI::unlockedColor)
        .Add("comingSoonSprite", &ItemLoaderUI::comingSoonSprite)
        .Add("itemType", &ItemLoaderUI::itemType)
        .Add("audioSource", &ItemLoaderUI::audioSource)
        .Add("randomClip", &ItemLoaderUI::randomClip)
        .Add("itemViewerUis", &ItemLoaderUI::itemViewerUis)
        .Method("ReloadItems", &ItemLoaderUI::ReloadItems);
}

namespace {
void Show(const Engine::Ref<Engine::UI::Image>& img, bool on) {
    if (img) img->gameObject().SetActive(on);
}
} // namespace

// ----- slot -----

ItemLoaderUI* ItemViewerUI::Page() {
    if (!_page) _page = GetComponentInParent<ItemLoaderUI>(true);
    return _page.get();
}

void ItemViewerUI::Start() {
    Page();
    SetRandomSelect(false);
}

void ItemViewerUI::OnEnable() {
    if (button) _clickToken = button->onClick.Add([this] { Select(); });
}

void ItemViewerUI::OnDisable() {
    if (button) button->onClick.Remove(_clickToken);
    _clickToken = 0;
}

void ItemViewerUI::LoadItem(int32_t typeId, int32_t itemId, std::shared_ptr<Engine::UI::Sprite> previewSprite,
                            Engine::Color bgColor, bool isActive, bool isUnlocked, bool isReward,
                            bool isClaimed) {
    _typeId = typeId;
    _itemId = itemId;
    if (backgroundImg) backgroundImg->color = bgColor;
    if (previewImg) {
        previewImg->sprite = std::move(previewSprite);
        previewImg->SetEnabled(previewImg->sprite != nullptr);
    }
    Show(selectionImg, isActive);
    // Only an unlocked and claimed item can be tapped. A reward that is unlocked but unclaimed
    // keeps the button off and shows the gift marker instead, so ClaimItem has to run first.
    if (button) button->interactable = isUnlocked && isClaimed;
    Show(rewardedItemUnlockImg, isUnlocked && isReward && !isClaimed);
}

void ItemViewerUI::SetRandomSelect(bool active) { Show(randomSelectionImg, active); }

void ItemViewerUI::Select() {
    // Spare slots are loaded with item id -1, and a slot not loaded yet has the same value, so
    // neither can select anything.
    if (_itemId < 0) return;
    if (ItemLoaderUI* page = Page()) page->SetItemActiveAndReload(_typeId, _itemId);
}

void ItemViewerUI::ClaimItem() {
    ItemLoaderUI* page = Page();
    if (!page || _itemId < 0 || !page->storage()) return;
    // Claiming comes before the reload, which reads the records back and needs the claimed flag to
    // enable the button.
    page->storage()->ClaimItem(_typeId, _itemId);
    page->SetItemActiveAndReload(_typeId, _itemId);
}

// ----- page -----

void ItemLoaderUI::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<ItemsManager>(), injector.TryResolve<ItemsStorage>(),
              injector.TryResolve<Engine::SignalBus>());
}

void ItemLoaderUI::Construct(ItemsManager* itemsManager, ItemsStorage* itemStorage, Engine::SignalBus* bus) {
    _itemsManager = itemsManager;
    _itemStorage = itemStorage;
    _signalBus = bus;
}

void ItemLoaderUI::Awake() {
    if (itemViewerUis.empty())
        for (ItemViewerUI* v : GetComponentsInChildren<ItemViewerUI>(true))
            itemViewerUis.push_back(v);
}

void ItemLoaderUI::FindServices() {
    for (const auto& scene : world().Scenes()) {
        // Live objects only: a prefab template's copies are never woken.
        if (!_itemsManager) _itemsManager = scene->FindObjectOfType<ItemsManager>(false);
        if (!_itemStorage) _itemStorage = scene->FindObjectOfType<ItemsStorage>(false);
    }
}

void ItemLoaderUI::ReloadItems() {
    if (!_itemsManager || !_itemStorage) FindServices();
    if (!_itemsManager || !_itemStorage || !itemType) return;
    _items = _itemsManager->GetAllItems(itemType->typeId);
    _itemDatas = _itemStorage->GetItemDatas(itemType->typeId);
    if (_items.size() != _itemDatas.size())
        Engine::Log::Warning("Saved data does not match with amount of item scriptable objects!");
    // Records and items are matched by position, not by id, which relies on the storage keeping
    // the records of a type in catalogue order, as Reconcile does. With 5 items and 4 records,
    // slots 0 to 3 are filled and the rest show coming soon.
    size_t paired = std::min(_items.size(), _itemDatas.size());
    for (size_t a = 0; a < itemViewerUis.size(); ++a) {
        ItemViewerUI* slot = itemViewerUis[a].get();
        if (!slot) continue;
        if (a < paired) {
            const ItemData& d = _itemDatas[a];
            const ItemPtr& item = _items[a];
            slot->LoadItem(d.typeId, d.itemId, d.itemLocked ? item->previewBg : item->previewFg,
                           d.itemLocked ? lockedColor : unlockedColor, d.itemActive, !d.itemLocked,
                           d.itemReward, d.itemClaimed);
        } else {
            slot->LoadItem(-1, -1, comingSoonSprite, lockedColor, false, false, false, false);
        }
    }
}

void ItemLoaderUI::SetItemActiveAndReload(int32_t typeId, int32_t itemId) {
    if (!_itemStorage) FindServices();
    // The order matters: listeners such as ItemGameobjectActivator read the storage when the
    // signal arrives, so the selection must already be there.
    if (_itemStorage) _itemStorage->SetActiveItem(typeId, itemId);
    if (_signalBus) _signalBus->Fire(ItemsInstaller::ItemSignals::ActiveItemChanged{typeId, itemId});
    ReloadItems();
}

void ItemLoaderUI::LightSlot(int32_t itemId) {
    // One pass lights the matching slot and darkens the others. An itemId of -1 darkens them all,
    // since the first test fails before a spare slot's own -1 can match.
    for (const auto& slot : itemViewerUis)
        if (slot) slot->SetRandomSelect(itemId >= 0 && slot->ItemId() == itemId);
}

const ItemData& ItemLoaderUI::SelectRandom() {
    const ItemData& d =
        _lockedBuyableItems[size_t(Engine::Random::Range(0, int(_lockedBuyableItems.size())))];
    LightSlot(d.itemId);
    return d;
}

void ItemLoaderUI::Award(const ItemData& pick, const UnlockCallback& callback) {
    if (_itemStorage) {
        // Both flags are written because a slot can be tapped only when its item is unlocked and
        // claimed. This comes before the reload, which reads the storage back.
        _itemStorage->UnlockItem(pick.typeId, pick.itemId);
        _itemStorage->ClaimItem(pick.typeId, pick.itemId);
    }
    ReloadItems();
    LightSlot(-1);
    SetItemActiveAndReload(pick.typeId, pick.itemId);
    ItemData won = pick;
    won.itemLocked = false;
    won.itemClaimed = true;
    if (callback) callback(true, won);
}

void ItemLoaderUI::UnlockRandom(UnlockCallback callback) {
    if (_rouletteRunning) {
        if (callback) callback(false, ItemData{});
        return;
    }
    _lockedBuyableItems.clear();
    for (const ItemData& d : _itemDatas)
        if (d.itemLocked && !d.itemReward) _lockedBuyableItems.push_back(d);
    if (_lockedBuyableItems.empty()) {
        Engine::Log::Info("No Unlocked items remaining");
        LightSlot(-1);
        if (callback) callback(false, ItemData{});
        return;
    }
    // The roulette needs at least three candidates: its later draws leave out the first one, so
    // with two the result would be fixed and with one the redraw would never end.
    if (_lockedBuyableItems.size() <= 2) {
        ItemData pick = _lockedBuyableItems.size() == 1
                            ? _lockedBuyableItems[0]
                            : _lockedBuyableItems[size_t(Engine::Random::Range(0, 2))];
        Award(pick, callback);
        return;
    }
    _rouletteRunning = true;
    _pendingCallback = callback;
    _roulette = StartRoutine(Roulette(std::move(callback)));
}

Engine::Routine ItemLoaderUI::Roulette(UnlockCallback callback) {
    const ItemData first = SelectRandom();
    _currentPick = first;
    // With 3 candidates steps is 6 and the loop runs for counter 1 to 5, giving five more draws
    // after the first. Their waits are 0.125, 0.15, 0.175, 0.2 and 0.225 seconds, 0.875 in all.
    const int steps = 2 * int(_lockedBuyableItems.size());
    int counter = 1;
    float interval = 0.1f;
    const float increment = 0.025f;
    while (counter < steps) {
        if (audioSource && randomClip) {
            audioSource->pitch = Engine::Random::Range(0.8f, 1.0f);
            audioSource->PlayOneShot(randomClip);
        }
        ++counter;
        interval += increment;
        // The item lit first is not accepted again, so it cannot win; the others may repeat, even
        // twice running.
        ItemData drawn = SelectRandom();
        while (drawn.itemId == first.itemId)
            drawn = SelectRandom();
        // Updated before each wait, so OnDisable can award the item that is lit at that moment.
        _currentPick = drawn;
        co_await Engine::WaitForSeconds{interval};
    }
    // The running state is cleared before Award, so the callback may start another UnlockRandom
    // and OnDisable will not award a second time.
    _rouletteRunning = false;
    _pendingCallback = nullptr;
    Award(_currentPick, callback);
}

void ItemLoaderUI::OnDisable() {
    // The price is already paid: a page switched off mid-roulette hands over the lit item at once.
    if (!_rouletteRunning) return;
    // Stopped before Award, so the routine cannot resume later and award again.
    StopRoutine(_roulette);
    _rouletteRunning = false;
    UnlockCallback callback = std::move(_pendingCallback);
    _pendingCallback = nullptr;
    Award(_currentPick, callback);
}

} // namespace Korvel::Items
