// How item files read: {"kind": "Item" or "RewardItem", "itemType": "items/types/Hand",
// "itemIndex": 3, "previewBg": "items/previews/hand_03_bg.png", "previewFg": ..., "itemCost": 100,
// "displayName": "Lava", "model": "prefabs/items/hand/Hand03"} (a RewardItem may add "rewardBg").
// Each file is one asset, shared by every field that names it.
#include <memory>
#include <string>

#include "engine/content/AssetRef.h"
#include "game/items/Item.h"

namespace Korvel::Items {
namespace {

// Builds one item from its parsed file. Each check that fails reports the problem and returns
// null, so a caller gets either an item that has passed them all or nothing.
std::shared_ptr<Item> BuildItem(const std::string& path, const Engine::Json& doc, Engine::ReadContext& ctx) {
    if (!doc.is_object()) {
        ctx.Fail("an item object {\"kind\", \"itemType\", \"itemIndex\", ...}, got " +
                 Engine::ContentDetail::Describe(doc));
        return nullptr;
    }
    // A file without a kind is a plain Item; otherwise only the two exact names are accepted.
    std::string kind = "Item";
    if (auto it = doc.find("kind"); it != doc.end()) {
        Engine::PointerScope scope(ctx, "kind");
        if (!it->is_string() || (*it != "Item" && *it != "RewardItem")) {
            ctx.Fail("\"Item\" or \"RewardItem\", got " + Engine::ContentDetail::Describe(*it));
            return nullptr;
        }
        kind = it->get<std::string>();
    }
    // The kind is settled before the other fields, because it decides which class to create and
    // whether rewardBg is read. The fields common to both are then read once, through the base
    // pointer.
    std::shared_ptr<Item> item;
    Engine::JsonReader r(doc, ctx, kind);
    r.Field("kind", kind);
    if (kind == "RewardItem") {
        auto reward = std::make_shared<RewardItem>();
        r.Field("rewardBg", reward->rewardBg);
        item = reward;
    } else {
        item = std::make_shared<Item>();
    }
    r.Field("itemType", item->itemType)
        .Field("itemIndex", item->itemIndex)
        .Field("previewBg", item->previewBg)
        .Field("previewFg", item->previewFg)
        .Field("itemCost", item->itemCost)
        .Field("displayName", item->displayName)
        .Field("model", item->model);
    if (!r.Finish()) return nullptr;
    if (!item->itemType) {
        r.Fail("itemType", "the path of an item type (\"items/types/Hand\")");
        return nullptr;
    }
    // Zero is allowed and marks the starting item. Negative indexes are refused because -1 stands
    // for no item or no selection elsewhere, as in ItemGameobject::ItemId and GetActiveItem.
    if (item->itemIndex < 0) {
        r.Fail("itemIndex", "an item index of 0 or more");
        return nullptr;
    }
    item->path = path;
    return item;
}

std::shared_ptr<Item> ReadItem(const Engine::Json& j, Engine::ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("the path of an item file (\"items/hand/Hand03\"), got " +
                 Engine::ContentDetail::Describe(j));
        return nullptr;
    }
    const std::string path = j.get<std::string>();
    // The builder holds its own copy of path, so it does not depend on this function's local
    // variable.
    return Engine::AssetRef::FromJsonFile<Item>(
        path, ctx,
        [path](const Engine::Json& doc, Engine::ReadContext& c) { return BuildItem(path, doc, c); });
}

} // namespace

DR_ASSET_LOADER(Item, "item", ReadItem);

} // namespace Korvel::Items
