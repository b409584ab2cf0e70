#pragma once
// The stored state of one catalogue item, identified by (typeId, itemId). Saved as a JSON object
// with these six fields, written in this order, inside the list kept under "SHOPKEY".
#include <cstdint>
#include <nlohmann/json.hpp>

namespace Korvel::Items {

struct ItemData {
    int32_t typeId = 0;
    int32_t itemId = 0;
    bool itemLocked = false;
    bool itemActive = false;
    bool itemReward = false;
    bool itemClaimed = false;

    bool operator==(const ItemData&) const = default;
};

inline void to_json(nlohmann::ordered_json& j, const ItemData& d) {
    j = nlohmann::ordered_json::object();
    j["typeId"] = d.typeId;
    j["itemId"] = d.itemId;
    j["itemLocked"] = d.itemLocked;
    j["itemActive"] = d.itemActive;
    j["itemReward"] = d.itemReward;
    j["itemClaimed"] = d.itemClaimed;
}

} // namespace Korvel::Items
