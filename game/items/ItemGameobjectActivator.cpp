/*
 * Switches on the skin variant matching the stored selection of one item type. SetActiveItem runs
 * from Awake and again on each ActiveItemChanged while the component is enabled. The handler
 * ignores what the signal carries and reads the selection back from the storage, so a new
 * selection must be stored before the signal is fired.
 */
#include "game/items/ItemGameobjectActivator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "game/flow/Installers.h"
#include "game/items/IItemStorage.h"
#include "game/items/ItemsManager.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemGameobject) { fields.Add("item", &ItemGameobject::item); }
REGISTER_COMPONENT(ItemGameobjectActivator) {
    fields.Add("itemType", &ItemGameobjectActivator::itemType)
        .Add("defaultItem", &ItemGameobjectActivator::defaultItem)
        .Method("SetActiveItem", &ItemGameobjectActivator::SetActiveItem);
}
REGISTER_COMPONENT(ItemActivatorBase) { fields.Add("typeId", &ItemActivatorBase::typeId); }

using ActiveItemChanged = ItemsInstaller::ItemSignals::ActiveItemChanged;

void ItemGameobjectActivator::Inject(Engine::Injector& injector) {
    Construct(injector.TryResolve<ItemsManager>(), injector.TryResolve<IItemStorage>(),
              injector.TryResolve<Engine::SignalBus>());
}

void ItemGameobjectActivator::Construct(ItemsManager* itemsManager, IItemStorage* itemStorage,
                                        Engine::SignalBus* bus) {
    _itemsManager = itemsManager;
    // With no storage given, the one the manager holds now is used; with neither, SetActiveItem
    // does nothing.
    _itemStorage = itemStorage ? itemStorage : (itemsManager ? itemsManager->ItemStorage() : nullptr);
    _signalBus = bus;
}

void ItemGameobjectActivator::Awake() { SetActiveItem(); }

void ItemGameobjectActivator::OnEnable() {
    if (!_signalBus || !_signalBus->IsDeclared<ActiveItemChanged>()) return;
    _signalBus->Subscribe<ActiveItemChanged>(this, &ItemGameobjectActivator::SetActiveItem);
    // Remembers the bus that was really subscribed to, so OnDisable unsubscribes from it even if
    // Construct has since set another.
    _subscribed = _signalBus;
}

void ItemGameobjectActivator::OnDisable() {
    if (_subscribed)
        _subscribed->Unsubscribe<ActiveItemChanged>(this, &ItemGameobjectActivator::SetActiveItem);
    _subscribed = nullptr;
}

void ItemGameobjectActivator::SetActiveItem() {
    if (!_itemStorage || !itemType) return;
    int32_t active = _itemStorage->GetActiveItem(itemType->typeId);
    if (active == -1) return;
    // The default goes off first, so a default that is itself the selected variant is switched
    // back on by the loop. With 3 selected, index 3 goes on and 0 to 2 go off; a variant without
    // an item counts as -1 and goes off too.
    if (defaultItem) defaultItem->SetActive(false);
    // Only variants of this type: a hand holding a disc has the disc's variants below it too.
    for (ItemGameobject* variant : GetComponentsInChildren<ItemGameobject>(true))
        if (!variant->item || variant->item->TypeId() == itemType->typeId)
            variant->gameObject().SetActive(variant->ItemId() == active);
}

void ItemActivatorBase::Inject(Engine::Injector& injector) {
    _itemsManager = injector.TryResolve<ItemsManager>();
}

} // namespace Korvel::Items
