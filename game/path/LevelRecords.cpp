/*
 * Turns the record part of a level file into a Level, counts the same fields from a loaded scene,
 * and describes where two such records differ. Reading goes through Require, Count and Flag, which
 * throw at the first bad value with its JSON pointer, so a Level is built only from complete
 * input. CountLevel yields the same type from live components, which lets CompareLevel set file
 * and scene side by side field by field.
 */
#include "game/path/LevelRecords.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/Victim.h"
#include "game/flow/SettingsJson.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/Doors.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Portal.h"
#include "game/objects/Ropes.h"
#include "game/path/LevelBlock.h"

namespace Korvel::PathCreator {

namespace {

// Describes a value for an error message. A primitive shows its type and content, such as "number
// -1"; an object or array shows just its type, which keeps a large subtree out of the message.
std::string Found(const nlohmann::json& v) {
    std::string shown = v.type_name();
    if (v.is_primitive()) shown += " " + v.dump();
    return shown;
}

// A record field is never left out: a level file that forgets one would silently count as 0.
const nlohmann::json& Require(const nlohmann::json& j, const char* key, const std::string& file,
                              const std::string& pointer) {
    // The parent is checked before the lookup, so an "npc" that is a list is reported at "/npc"
    // itself, while a missing key is reported at the full pointer, such as "/npc/victims". The
    // returned reference points into `j` and is valid only as long as `j` is.
    if (!j.is_object()) throw SettingsError(file, pointer, "an object", Found(j));
    auto it = j.find(key);
    if (it == j.end()) throw SettingsError(file, pointer + "/" + key, "a value", "nothing");
    return *it;
}

int Count(const nlohmann::json& j, const char* key, const std::string& file, const std::string& pointer,
          int lowest) {
    const auto& v = Require(j, key, file, pointer);
    // The type test comes first because get would throw the JSON library's own error on a string.
    // The range is tested in 64 bits, before the cast to int could cut the value. 3.0 is refused,
    // since the library stores it as a float.
    if (!v.is_number_integer() || v.get<int64_t>() < lowest ||
        v.get<int64_t>() > std::numeric_limits<int>::max())
        throw SettingsError(file, pointer + "/" + key, fmt::format("a whole number of at least {}", lowest),
                            Found(v));
    return static_cast<int>(v.get<int64_t>());
}

bool Flag(const nlohmann::json& j, const char* key, const std::string& file, const std::string& pointer) {
    const auto& v = Require(j, key, file, pointer);
    // Numbers are not taken as booleans: 0 or 1 is refused.
    if (!v.is_boolean()) throw SettingsError(file, pointer + "/" + key, "a boolean", Found(v));
    return v.get<bool>();
}

} // namespace

Level LevelFromJson(const nlohmann::json& j, const std::string& file) {
    const auto& name = Require(j, "sceneName", file, "");
    if (!name.is_string() || name.get_ref<const std::string&>().empty())
        throw SettingsError(file, "/sceneName", "the level scene's name", Found(name));
    // A level needs at least one platform, whereas the enemy and victim counts below may be 0.
    const int platforms = Count(j, "platforms", file, "", 1);
    const auto& npc = Require(j, "npc", file, "");
    // C++ leaves the order of these argument evaluations open, so when two counts are bad, either
    // one may be the one reported.
    Level::Npc n(Count(npc, "staticEnemies", file, "/npc", 0), Count(npc, "movingEnemies", file, "/npc", 0),
                 Count(npc, "shootingPlayerEnemies", file, "/npc", 0),
                 Count(npc, "shootingVictimEnemies", file, "/npc", 0),
                 Count(npc, "shieldEnemies", file, "/npc", 0), Count(npc, "jetpackEnemies", file, "/npc", 0),
                 Count(npc, "victims", file, "/npc", 0));
    const auto& features = Require(j, "features", file, "");
    Level::Features f(
        Flag(features, "hasMultiplier", file, "/features"), Flag(features, "hasBarrel", file, "/features"),
        Flag(features, "hasFence", file, "/features"), Flag(features, "hasRope", file, "/features"),
        Flag(features, "hasPortal", file, "/features"));
    return Level(name.get<std::string>(), platforms, n, f);
}

Level CountLevel(Engine::Scene& scene, const std::string& sceneName) {
    Level::Npc n(0, 0, 0, 0, 0, 0, 0);
    // Each enemy adds to exactly one count, and the first matching test wins. A shooter that also
    // has a mover counts as a shooter, a shielded enemy with a mover as shielded, and one with
    // both movers as jetpack. Reordering the tests would change the counts that existing records
    // are compared with.
    for (Vantor::Enemy* e : scene.FindObjectsOfType<Vantor::Enemy>(true)) {
        if (auto* shooter = dynamic_cast<Vantor::EnemyShooter*>(e))
            ++(shooter->ShootingTarget() == Vantor::EnemyShooter::ShootTarget::Victim
                   ? n.shootingVictimEnemies
                   : n.shootingPlayerEnemies);
        else if (dynamic_cast<Vantor::EnemyShielded*>(e))
            ++n.shieldEnemies;
        else if (e->GetComponent<Vantor::EnemySaucerMover>())
            ++n.jetpackEnemies;
        else if (e->GetComponent<Vantor::EnemyMover>())
            ++n.movingEnemies;
        else
            ++n.staticEnemies;
    }
    n.victims = static_cast<int>(scene.FindObjectsOfType<Vantor::Victim>(true).size());
    // The type cannot be deduced from an argument, as there is none, hence the explicit operator()
    // calls below.
    auto any = [&]<typename T>() { return !scene.FindObjectsOfType<T>(true).empty(); };
    // The order must follow the Features constructor: multiplier, barrel, fence, rope, portal.
    // They are all bools, so a swapped pair would still compile.
    Level::Features f(any.operator()<Vantor::DiscMultiplier>(), any.operator()<Vantor::ExplosiveObject>(),
                      any.operator()<Vantor::Fence>(), any.operator()<Vantor::RopeConnectedObject>(),
                      any.operator()<Vantor::Portal>());
    // The platform count is the number of LevelBlock components.
    return Level(sceneName, static_cast<int>(scene.FindObjectsOfType<LevelBlock>(true).size()), n, f);
}

std::string CompareLevel(const Level& record, const Level& scene) {
    std::string out;
    // Generic parameters let one lambda compare strings, ints and bools. The newline goes before
    // each line but the first, so the text has no trailing newline and stays empty when nothing
    // differs.
    auto line = [&](const char* pointer, auto said, auto held) {
        if (said == held) return;
        out += fmt::format("{}{}: the record says {}, the scene holds {}", out.empty() ? "" : "\n", pointer,
                           said, held);
    };
    // Fields are listed by hand, so one added to Level goes uncompared until it gets a line here.
    // The scene's name is the one its caller gave to CountLevel.
    line("/sceneName", record.sceneName, scene.sceneName);
    line("/platforms", record.platforms, scene.platforms);
    line("/npc/staticEnemies", record.npc.staticEnemies, scene.npc.staticEnemies);
    line("/npc/movingEnemies", record.npc.movingEnemies, scene.npc.movingEnemies);
    line("/npc/shootingPlayerEnemies", record.npc.shootingPlayerEnemies, scene.npc.shootingPlayerEnemies);
    line("/npc/shootingVictimEnemies", record.npc.shootingVictimEnemies, scene.npc.shootingVictimEnemies);
    line("/npc/shieldEnemies", record.npc.shieldEnemies, scene.npc.shieldEnemies);
    line("/npc/jetpackEnemies", record.npc.jetpackEnemies, scene.npc.jetpackEnemies);
    line("/npc/victims", record.npc.victims, scene.npc.victims);
    line("/features/hasMultiplier", record.features.hasMultiplier, scene.features.hasMultiplier);
    line("/features/hasBarrel", record.features.hasBarrel, scene.features.hasBarrel);
    line("/features/hasFence", record.features.hasFence, scene.features.hasFence);
    line("/features/hasRope", record.features.hasRope, scene.features.hasRope);
    line("/features/hasPortal", record.features.hasPortal, scene.features.hasPortal);
    return out;
}

} // namespace Korvel::PathCreator
