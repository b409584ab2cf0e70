#pragma once
// Shows the selected skin of a type in the level. The object carrying the activator (the thrower's
// hand, the disc) holds one child per skin variant, each tagged with its catalogue item by an
// ItemGameobject; the activator keeps exactly the selected variant on, applying the stored
// selection when it wakes and again whenever the shop reports a new selection. A type with no
// selection leaves everything as authored. ItemActivatorBase is the seam for other kinds of
// item display: it runs ActivateItem once when it starts.
#include <cstdint>

#include "engine/core/Component.h"
#include "game/items/Item.h"
#include "game/items/ItemType.h"

namespace Engine {
class SignalBus;
}

namespace Korvel::Items {

class IItemStorage;
class ItemsManager;

class ItemGameobject final : public Engine::Component {
    DR_COMPONENT(ItemGameobject)
public:
    ItemPtr item;
    int32_t ItemId() const { return item ? item->itemIndex : -1; }
};

class ItemGameobjectActivator final : public Engine::Component {
    DR_COMPONENT(ItemGameobjectActivator)
public:
    ItemTypePtr itemType;
    Engine::Ref<Engine::GameObject> defaultItem;

    void Inject(Engine::Injector& injector) override;
    void Construct(ItemsManager* itemsManager, IItemStorage* itemStorage, Engine::SignalBus* bus);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Applies the stored selection of the type.
    void SetActiveItem();

private:
    ItemsManager* _itemsManager = nullptr;
    IItemStorage* _itemStorage = nullptr;
    Engine::SignalBus* _signalBus = nullptr;
    Engine::SignalBus* _subscribed = nullptr;
};

class ItemActivatorBase : public Engine::Component {
    DR_COMPONENT(ItemActivatorBase)
public:
    int32_t typeId = 0;

    void Inject(Engine::Injector& injector) override;
    void Start() override { ActivateItem(); }
    virtual void ActivateItem() {}

protected:
    ItemsManager* _itemsManager = nullptr;
};

} // namespace Korvel::Items
