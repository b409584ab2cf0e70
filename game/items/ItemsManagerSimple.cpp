/*
 * Keeps the player's place in an ordered item list as one index in Prefs, and shows the object at
 * that place. UnlockNextItem moves the index one step, which unlocks the next item and makes it
 * active in the same write. ItemSelector reads the index once, at Start, and does not follow later
 * changes.
 */
#include "game/items/ItemsManagerSimple.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Prefs.h"
#include "engine/di/Container.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemsManagerSimple) {
    fields.Add("unlockableItems", &ItemsManagerSimple::unlockableItems);
}
REGISTER_COMPONENT(ItemSelector) { fields.Add("skins", &ItemSelector::skins); }

int32_t ItemsManagerSimple::ActiveItemIndex() {
    // The first read stores 0, so merely asking for the index creates the key.
    if (!Engine::Prefs::HasKey(ACTIVE_ITEM_INDEX)) Engine::Prefs::SetInt(ACTIVE_ITEM_INDEX, 0);
    return Engine::Prefs::GetInt(ACTIVE_ITEM_INDEX, 0);
}

void ItemsManagerSimple::SetActiveItemIndex(int32_t value) {
    Engine::Prefs::SetInt(ACTIVE_ITEM_INDEX, value);
}

bool ItemsManagerSimple::HasLockedItem() {
    // The sum is made in 64 bits so that a stored INT32_MAX cannot overflow. With 3 items, index 1
    // has a next item (2 < 3) and index 2 has none.
    int64_t next = int64_t(ActiveItemIndex()) + 1;
    return next >= 0 && next < int64_t(unlockableItems.size());
}

ItemPtr ItemsManagerSimple::GetNextItem() {
    // A stored index past the list (the list shrank) has no next item rather than reading out of it.
    if (!HasLockedItem()) return nullptr;
    return unlockableItems[size_t(ActiveItemIndex()) + 1];
}

ItemPtr ItemsManagerSimple::UnlockNextItem() {
    if (!HasLockedItem()) return nullptr;
    int32_t index = ActiveItemIndex() + 1;
    SetActiveItemIndex(index);
    return unlockableItems[size_t(index)];
}

void ItemSelector::Inject(Engine::Injector& injector) {
    _itemsManagerSimple = injector.TryResolve<ItemsManagerSimple>();
}

void ItemSelector::Start() {
    if (!_itemsManagerSimple) {
        auto found = gameObject().scene()->FindObjectsOfType<ItemsManagerSimple>(false);
        if (!found.empty()) _itemsManagerSimple = found.front();
    }
    if (!_itemsManagerSimple) return;
    int32_t active = _itemsManagerSimple->ActiveItemIndex();
    // An index with no matching entry hides all the skins.
    for (size_t i = 0; i < skins.size(); ++i)
        if (skins[i]) skins[i]->SetActive(int32_t(i) == active);
}

} // namespace Korvel::Items
