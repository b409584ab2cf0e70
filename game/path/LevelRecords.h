#pragma once
// Small records and markers of level scenes: the description of a level's contents (built only
// through their constructors, which take every field in order) and the look of a range of levels.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Korvel::PathCreator {

struct Level {
    struct Npc {
        Npc(int staticEnemies, int movingEnemies, int shootingPlayerEnemies, int shootingVictimEnemies,
            int shieldEnemies, int jetpackEnemies, int victims)
            : staticEnemies(staticEnemies), movingEnemies(movingEnemies),
              shootingPlayerEnemies(shootingPlayerEnemies), shootingVictimEnemies(shootingVictimEnemies),
              shieldEnemies(shieldEnemies), jetpackEnemies(jetpackEnemies), victims(victims) {}
        int staticEnemies, movingEnemies, shootingPlayerEnemies, shootingVictimEnemies, shieldEnemies,
            jetpackEnemies, victims;
    };
    struct Features {
        Features(bool hasMultiplier, bool hasBarrel, bool hasFence, bool hasRope, bool hasPortal)
            : hasMultiplier(hasMultiplier), hasBarrel(hasBarrel), hasFence(hasFence), hasRope(hasRope),
              hasPortal(hasPortal) {}
        bool hasMultiplier, hasBarrel, hasFence, hasRope, hasPortal;
    };

    Level(std::string sceneName, int platforms, Npc npc, Features features)
        : sceneName(std::move(sceneName)), platforms(platforms), npc(npc), features(features) {}

    std::string sceneName;
    int platforms;
    Npc npc;
    Features features;
};

// An authored data asset with no fields.
struct LevelData {};

// Reads the record part of a level file (content/levels/N.json): `sceneName`, `platforms`, `npc`
// and `features`, every field required. The rest of the file (blocks, palette) is the level
// generator's. Throws SettingsError naming `file`, the JSON pointer and what was expected.
Level LevelFromJson(const nlohmann::json& j, const std::string& file);

// What a level scene holds, counted the way its record counts it: blocks, enemies by kind,
// hostages and the level-object kinds in use. `sceneName` is left to the caller.
Level CountLevel(Engine::Scene& scene, const std::string& sceneName);

// Empty when `scene` holds what `record` says; else one line per field that differs, each
// "/npc/movingEnemies: the record says 3, the scene holds 2".
std::string CompareLevel(const Level& record, const Level& scene);

class SimpleWorld : public Engine::Component {
    DR_COMPONENT(SimpleWorld)
public:
    struct LevelVisuals {
        int fromLevel = 0;
        int toLevel = 0;
        bool defaultVisual = false;
        Engine::MaterialPtr skyMat;
        Engine::Color fogColor;
        std::vector<Engine::MaterialPtr> levelMaterials;
        Engine::TexturePtr levelTexture;

        // The fog takes the sky's lower colour, so the horizon never shows a seam.
        void UpdateFogColor() {
            if (skyMat) fogColor = skyMat->GetColor("_Color2");
        }
    };
};

} // namespace Korvel::PathCreator
