/*
 * Reads the level's style choice from JSON, keeping the defaults of SkinConfig as the starting
 * values, and offers a shortcut that unlocks everything in the first item store found in the
 * loaded scenes.
 */
#include "game/enemies/SkinConfig.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/flow/SettingsJson.h"
#include "game/items/ItemsStorage.h"

namespace Korvel {

SkinConfig SkinConfig::FromJson(const nlohmann::json& j, const std::string& file) {
    SkinConfig out;
    SettingsReader r(j, file);
    r.Enum("enemySkin", out.enemySkin,
           {{"Classic", EnemySkin::Classic}, {"Street", EnemySkin::Street}, {"Armored", EnemySkin::Armored}});
    r.Enum("playerHand", out.playerHand, {{"Male", PlayerHand::Male}, {"Female", PlayerHand::Female}});
    // Has to follow the reads above, which tell the reader which fields are known.
    r.WarnUnknown();
    return out;
}

bool SkinConfig::UnlockAllSkins() const {
    Engine::World* world = Engine::World::CurrentOrNull();
    Items::ItemsStorage* storage = nullptr;
    if (world)
        for (const auto& scene : world->Scenes())
            if (!storage && scene) storage = scene->FindObjectOfType<Items::ItemsStorage>(false);
    if (!storage) {
        Engine::Log::Warning("UnlockAllSkins: no item store is alive; nothing was unlocked");
        return false;
    }
    storage->UnlockEverything();
    return true;
}

} // namespace Korvel
