#pragma once
// A catalogue item (a skin): its type, its number within the type (the stored record's itemId;
// index 0 of every type is the starting item), the pictures the shop shows while it is locked
// (previewBg) and once it is owned (previewFg), and the variant prefab those pictures are rendered
// from. A RewardItem is earned only through the gift box, never bought. Item files are authored
// assets ("items/hand/Hand03") read by a loader that picks the class from "kind".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/DrawList.h"
#include "game/items/ItemType.h"

namespace Korvel::Items {

class Item {
public:
    virtual ~Item() = default;

    ItemTypePtr itemType;
    int32_t itemIndex = 0;
    std::shared_ptr<Engine::UI::Sprite> previewBg;
    std::shared_ptr<Engine::UI::Sprite> previewFg;
    // Kept on the asset for the record; prices come from ItemCostOverride.
    int32_t itemCost = 100;
    // The name the shop and the preview tool know the variant by, and its model prefab.
    std::string displayName;
    std::string model;
    // The content path the item was loaded from (for messages).
    std::string path;

    int32_t TypeId() const { return itemType ? itemType->typeId : -1; }
    virtual bool IsReward() const { return false; }
};

class RewardItem final : public Item {
public:
    // Shown behind a gift-box item in the box itself; the game draws previewFg there.
    std::shared_ptr<Engine::UI::Sprite> rewardBg;

    bool IsReward() const override { return true; }
};

using ItemPtr = std::shared_ptr<Item>;

} // namespace Korvel::Items
