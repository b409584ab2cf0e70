/*
 * Keeps the item records in memory and mirrors them to the key-value store under KEY_SHOP. The
 * methods that edit a record save the whole list straight after. LoadItemsData reads the store
 * again on each call and replaces the list, while EnsureLoaded does so only if nothing is loaded
 * yet. Reconcile merges the stored and retired records with the catalogue, so that ownership
 * survives items leaving and coming back.
 */
#include "game/items/ItemsStorage.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

namespace Korvel::Items {

REGISTER_COMPONENT(ItemsStorage) {
    fields.Method("ResetAll", &ItemsStorage::ResetAll)
        .Method("UnlockEverything", &ItemsStorage::UnlockEverything);
}

namespace {

using Json = nlohmann::json;

// Accepts a record only if all six fields are there with the right type. A failed read may leave
// out partly filled, so the caller must drop it.
bool ReadRecord(const Json& j, ItemData& out) {
    if (!j.is_object()) return false;
    auto integer = [&j](const char* key, int32_t& v) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        // Read as 64 bits first, so that a number too large for int32_t is refused instead of
        // being cut down to some other id.
        auto wide = it->get<int64_t>();
        if (wide < INT32_MIN || wide > INT32_MAX) return false;
        v = int32_t(wide);
        return true;
    };
    auto flag = [&j](const char* key, bool& v) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean()) return false;
        v = it->get<bool>();
        return true;
    };
    return integer("typeId", out.typeId) && integer("itemId", out.itemId) &&
           flag("itemLocked", out.itemLocked) && flag("itemActive", out.itemActive) &&
           flag("itemReward", out.itemReward) && flag("itemClaimed", out.itemClaimed);
}

std::string Dump(const std::vector<ItemData>& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const ItemData& d : list)
        j.push_back(d);
    return j.dump();
}

bool Owned(const ItemData& d) { return !d.itemLocked && d.itemClaimed; }

} // namespace

void ItemsStorage::Start() { EnsureLoaded(); }

void ItemsStorage::SetItemsManager(ItemsManager* manager) { _itemsManager = manager; }

ItemsManager* ItemsStorage::Manager() {
    if (!_itemsManager) _itemsManager = GetComponent<ItemsManager>();
    return _itemsManager.get();
}

ItemData ItemsStorage::DefaultRecord(const Item& item) {
    ItemData d;
    d.typeId = item.TypeId();
    d.itemId = item.itemIndex;
    // Index 0 is the starting item: unlocked, claimed and selected from the outset. Index 3, say,
    // begins locked, unclaimed and unselected.
    d.itemLocked = item.itemIndex != 0;
    d.itemActive = item.itemIndex == 0;
    d.itemReward = item.IsReward();
    d.itemClaimed = item.itemIndex == 0;
    return d;
}

void ItemsStorage::ResetAll() {
    _itemDatas.clear();
    if (ItemsManager* manager = Manager())
        for (const ItemPtr& item : manager->Items())
            if (item) _itemDatas.push_back(DefaultRecord(*item));
    _loaded = true;
    Save();
}

// An empty optional means there is no usable list, so the caller falls back to its own default; an
// empty array is a valid list. One bad record is dropped without losing the rest.
std::optional<std::vector<ItemData>> ItemsStorage::ReadList(const char* key) {
    auto& store = Engine::KeyValueStore::Default();
    auto text = store.LoadText(key);
    if (!text) return std::nullopt;
    // With exceptions off, text that does not parse gives a discarded value, which is not an array
    // and so takes the same path as JSON of the wrong shape.
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_array()) {
        Engine::Log::ErrorF(
            "{}: the value of \"{}\" is not a list of item records; it is kept under \"{}\" and "
            "the records start again from the defaults",
            store.file().string(), key, KEY_UNREADABLE);
        // The text may not be valid JSON, so it is wrapped as a JSON string.
        store.SaveText(KEY_UNREADABLE, Json(*text).dump());
        return std::nullopt;
    }
    std::vector<ItemData> list;
    list.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        ItemData d;
        if (ReadRecord(j[i], d))
            list.push_back(d);
        else
            Engine::Log::WarningF("{}: \"{}\" /{}: expected an item record (int typeId and itemId, bool "
                                  "itemLocked, itemActive, itemReward and itemClaimed); it is left out",
                                  store.file().string(), key, i);
    }
    return list;
}

std::vector<ItemData> ItemsStorage::LoadItemsData() {
    auto stored = ReadList(KEY_SHOP);
    if (!stored)
        ResetAll();
    else
        _itemDatas = std::move(*stored);
    _loaded = true;
    return _itemDatas;
}

void ItemsStorage::EnsureLoaded() {
    if (!_loaded) LoadItemsData();
}

void ItemsStorage::Save() { Engine::KeyValueStore::Default().SaveText(KEY_SHOP, Dump(_itemDatas)); }

std::vector<ItemData> ItemsStorage::GetItemDatas(int32_t typeId) {
    LoadItemsData();
    std::vector<ItemData> out;
    for (const ItemData& d : _itemDatas)
        if (d.typeId == typeId) out.push_back(d);
    return out;
}

// The claimed flag is left alone, so an unlocked reward still has to be claimed.
void ItemsStorage::UnlockItem(int32_t typeId, int32_t itemId) {
    EnsureLoaded();
    for (ItemData& d : _itemDatas)
        if (d.typeId == typeId && d.itemId == itemId) d.itemLocked = false;
    Save();
}

void ItemsStorage::ClaimItem(int32_t typeId, int32_t itemId) {
    EnsureLoaded();
    for (ItemData& d : _itemDatas)
        if (d.typeId == typeId && d.itemId == itemId) {
            d.itemClaimed = true;
            break;
        }
    Save();
}

// Selecting one item clears the others of its type in the same pass. An id with no record
// therefore leaves the type without a selection, and GetActiveItem returns -1.
void ItemsStorage::SetActiveItem(int32_t typeId, int32_t itemId) {
    EnsureLoaded();
    for (ItemData& d : _itemDatas)
        if (d.typeId == typeId) d.itemActive = d.itemId == itemId;
    Save();
}

int32_t ItemsStorage::GetActiveItem(int32_t typeId) {
    LoadItemsData();
    for (const ItemData& d : _itemDatas)
        if (d.typeId == typeId && d.itemActive) return d.itemId;
    return -1;
}

void ItemsStorage::AddItemData(const Item& item) {
    LoadItemsData();
    _itemDatas.push_back(DefaultRecord(item));
    Save();
}

bool ItemsStorage::HasRewardedLockedItem() {
    EnsureLoaded();
    return std::any_of(_itemDatas.begin(), _itemDatas.end(),
                       [](const ItemData& d) { return d.itemReward && d.itemLocked; });
}

ItemData ItemsStorage::GetNextRewardedLockedItem() {
    EnsureLoaded();
    for (const ItemData& d : _itemDatas)
        if (d.itemReward && d.itemLocked) return d;
    // A default record has itemReward false, which is how a caller tells that nothing was found;
    // its ids of 0 could belong to a real item.
    return ItemData{};
}

ItemData ItemsStorage::UnlockNextRewardedLockedItem() {
    ItemData next = GetNextRewardedLockedItem();
    if (next.itemReward && next.itemLocked) {
        UnlockItem(next.typeId, next.itemId);
        next.itemLocked = false;
    }
    return next;
}

void ItemsStorage::UnlockEverything() {
    LoadItemsData();
    std::vector<ItemData> all = _itemDatas;
    for (const ItemData& d : all)
        UnlockItem(d.typeId, d.itemId);
    Engine::Log::Info("Unlocked All items in Shop");
}

// Rebuilds the list in catalogue order, which the shop page relies on when it pairs by position.
// It folds the copies, builds the new list, retires what the catalogue lacks, settles one
// selection per type and then saves what changed.
void ItemsStorage::Reconcile(const std::vector<ItemPtr>& catalogue) {
    std::vector<ItemData> stored = LoadItemsData();
    std::vector<ItemData> retired = ReadList(KEY_RETIRED).value_or(std::vector<ItemData>{});

    // Every copy of a record folds into one: owning any copy means owning the item.
    using Id = std::pair<int32_t, int32_t>;
    std::map<Id, ItemData> known;
    std::vector<Id> order;
    auto fold = [&](const ItemData& d) {
        Id id{d.typeId, d.itemId};
        auto [it, fresh] = known.try_emplace(id, d);
        if (fresh) {
            order.push_back(id);
            return;
        }
        ItemData& k = it->second;
        // Flags merge in the player's favour. If one copy of (1, 3) is locked and unclaimed and
        // another is unlocked and claimed, the result is unlocked and claimed.
        k.itemLocked = k.itemLocked && d.itemLocked;
        k.itemClaimed = k.itemClaimed || d.itemClaimed;
        k.itemActive = k.itemActive || d.itemActive;
    };
    for (const ItemData& d : stored)
        fold(d);
    for (const ItemData& d : retired)
        fold(d);

    std::vector<ItemData> list;
    std::map<Id, bool> inCatalogue;
    for (const ItemPtr& item : catalogue) {
        if (!item) continue;
        Id id{item->TypeId(), item->itemIndex};
        if (inCatalogue[id]) continue;
        inCatalogue[id] = true;
        auto it = known.find(id);
        ItemData d = it == known.end() ? DefaultRecord(*item) : it->second;
        // A new record never takes the selection from one the player made.
        if (it == known.end()) d.itemActive = false;
        d.itemReward = item->IsReward();
        // A claimed item is the player's; the starting item always is.
        if (d.itemClaimed || item->itemIndex == 0) {
            d.itemLocked = false;
            d.itemClaimed = true;
        }
        list.push_back(d);
    }
    std::vector<ItemData> nowRetired;
    // A record whose item has left the catalogue is set aside with its lock and claim flags, so
    // ownership returns if the item does. Its selection is dropped.
    for (const Id& id : order)
        if (!inCatalogue.count(id)) {
            ItemData d = known[id];
            d.itemActive = false;
            nowRetired.push_back(d);
        }

    // One owned selection per type: the first owned active record, else the starting item.
    std::map<int32_t, bool> chosen;
    for (ItemData& d : list) {
        // If items 2 and 4 of a type are both active and owned, the one earlier in the list is
        // kept and the other cleared. Looking up a type not seen yet in chosen gives false.
        bool keep = d.itemActive && Owned(d) && !chosen[d.typeId];
        d.itemActive = keep;
        if (keep) chosen[d.typeId] = true;
    }
    // Index 0 was made owned above, so a type that lists it ends with a selection; a type without
    // it may end with none.
    for (ItemData& d : list)
        if (!chosen[d.typeId] && d.itemId == 0 && Owned(d)) {
            d.itemActive = true;
            chosen[d.typeId] = true;
        }

    auto& store = Engine::KeyValueStore::Default();
    if (nowRetired != retired) {
        if (nowRetired.empty())
            store.DeleteKey(KEY_RETIRED);
        else
            store.SaveText(KEY_RETIRED, Dump(nowRetired));
    }
    // When nothing differs, _itemDatas already holds this list from the load at the top.
    if (list != stored) {
        _itemDatas = std::move(list);
        Save();
    }
}

} // namespace Korvel::Items
