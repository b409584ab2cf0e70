#pragma once
// One kind of item (the thrower's hand, the disc): every stored state and lookup keys on typeId,
// and typeName labels the type's shop tab. An authored asset ("items/types/Hand").
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/JsonRead.h"

namespace Korvel::Items {

struct ItemType {
    int32_t typeId = 0;
    std::string typeName;

    void FromJson(Engine::JsonReader& r) { r.Field("typeId", typeId).Field("typeName", typeName); }
};

using ItemTypePtr = std::shared_ptr<ItemType>;

} // namespace Korvel::Items
