// The shipped campaign: every level scene holds what its level record says, the records rise from
// runners alone to every enemy kind and level object, and the first levels teach the tap.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyMover.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelScenePlay.h"
#include "game/flow/Signals.h"
#include "game/path/LevelAuthoring.h"
#include "game/path/TapHint.h"
#include "support/TestWorld.h"

using namespace Engine;
using Korvel::PathCreator::AuthorOptions;
using Korvel::PathCreator::AuthorResult;

namespace {

const std::string kContent = std::string(DISCRAIL_SOURCE_DIR) + "/content/";
constexpr int kLevels = 20;

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

std::string Record(int n) { return kContent + "levels/" + std::to_string(n) + ".json"; }
std::string SceneFile(int n) { return kContent + "scenes/levels/" + std::to_string(n) + ".json"; }

AuthorResult LevelCheck(const std::string& scene, const std::string& record) {
    AuthorOptions o;
    o.file = scene;
    o.commands = {"level-check:" + record};
    o.check = true;
    return Korvel::PathCreator::RunLevelAuthoring(o);
}

// The authoring tool counts the blocks, each enemy kind, the hostages and the level-object kinds
// in the built scene, prefabs and all, and compares them with the record. (The level generator
// runs the same check on every scene it writes, so the shipped ones are checked by its rerun.)
TEST(ShippedLevels, ARecordThatDriftsFromItsSceneIsRefusedAtEachField) {
    TempDir dir;
    nlohmann::json j = ReadJson(Record(9));
    const int runners = j["npc"]["movingEnemies"];
    j["npc"]["movingEnemies"] = runners + 1;
    j["features"]["hasPortal"] = true;
    const std::string drifted = std::string(dir.path()) + "/9.json";
    std::ofstream(drifted) << j.dump(2);
    AuthorResult r = LevelCheck(SceneFile(9), drifted);
    ASSERT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find("/npc/movingEnemies: the record says " + std::to_string(runners + 1) +
                             ", the scene holds " + std::to_string(runners)),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find("/features/hasPortal: the record says true, the scene holds false"),
              std::string::npos)
        << r.message;
    // The record of another level names another scene.
    r = LevelCheck(SceneFile(9), Record(8));
    ASSERT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find("/sceneName: the record says 8, the scene holds 9"), std::string::npos)
        << r.message;
    // A record that is not one is named with its field.
    j.erase("npc");
    std::ofstream(drifted) << j.dump(2);
    r = LevelCheck(SceneFile(9), drifted);
    ASSERT_EQ(r.status, AuthorResult::Status::Error);
    EXPECT_NE(r.message.find(drifted + ": /npc: expected a value"), std::string::npos) << r.message;
}

// What stands in each level, by kind: the enemies ("Shooter" split by what it shoots at) and the
// level objects.
std::map<std::string, std::set<int>> LevelsByKind(std::vector<nlohmann::json>& records) {
    std::map<std::string, std::set<int>> out;
    for (int n = 1; n <= kLevels; ++n)
        for (auto& block : records[n]["blocks"])
            for (auto& e : block["encounter"]) {
                std::string kind = e.contains("enemy") ? e["enemy"].get<std::string>()
                                                       : e.value("object", e.value("prefab", std::string()));
                if (kind == "Shooter") kind += e.value("shoots", std::string("Player"));
                out[kind].insert(n);
            }
    return out;
}

TEST(ShippedLevels, TheCampaignRisesFromRunnersToEveryEnemyKindAndLevelObject) {
    std::vector<nlohmann::json> records(kLevels + 1);
    for (int n = 1; n <= kLevels; ++n)
        records[n] = ReadJson(Record(n));

    // The build list holds the level scenes "1".."20" at indices 1..20, and the settings know it.
    nlohmann::json build = ReadJson(kContent + "build.json");
    ASSERT_EQ(build["scenes"].size(), static_cast<size_t>(kLevels + 3));
    for (int n = 1; n <= kLevels; ++n)
        EXPECT_EQ(build["scenes"][n], "scenes/levels/" + std::to_string(n) + ".json");
    EXPECT_EQ(ReadJson(kContent + "settings/GeneralSettings.json")["levelSettings"]["totalLevels"], kLevels);

    auto kinds = LevelsByKind(records);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(records[n].value("tapHint", false)) << "level " << n << " teaches the tap";
        for (auto& [kind, levels] : kinds)
            if (kind != "Runner") {
                EXPECT_FALSE(levels.contains(n)) << kind << " already in level " << n;
            }
    }
    for (const char* kind :
         {"Taunter", "Runner", "Hoverer", "Shielded", "ShooterPlayer", "ShooterHostage", "Hostage",
          "GateTrigger", "PortalPair", "Barrel", "RopeWeight", "Doors", "Wall", "Fence", "Key", "LockedDoor"})
        EXPECT_GE(kinds[kind].size(), 2u) << kind << " stands in fewer than two levels";
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        auto& blocks = records[n]["blocks"];
        EXPECT_GE(blocks.size(), 3u);
        EXPECT_LE(blocks.size(), 6u);
        if (n >= 4) {
            EXPECT_FALSE(records[n].value("tapHint", false));
        }
        // Doing nothing loses: the first encounter holds a runner or a shot at the player.
        bool threat = false;
        for (auto& e : blocks[0]["encounter"])
            threat = threat || e.value("enemy", "") == "Runner" ||
                     (e.value("enemy", "") == "Shooter" && e.value("shoots", "Player") == "Player");
        EXPECT_TRUE(threat);
    }
}

// The hardest levels name their own numbers (each kill pays half as much again), and the others
// play with the game's defaults.
TEST(ShippedLevels, EachLevelPlaysWithTheNumbersItsSceneNames) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    auto& root = world.GetSubsystem<Korvel::GameRoot>();
    root.BuildGlobal();
    for (auto [level, killScore] : {std::pair{"1", 10}, {"15", 10}, {"16", 15}, {"20", 15}}) {
        SCOPED_TRACE(std::string("level ") + level);
        Scene* scene = Korvel::LoadLevelScene(world, level);
        ASSERT_NE(scene, nullptr);
        Container* container = root.LevelContainer(*scene);
        ASSERT_NE(container, nullptr);
        const Korvel::GameConfig* config = container->TryResolve<Korvel::GameConfig>();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->playerVariables.normalKillScore, killScore);
        EXPECT_EQ(config->playerVariables.discSpeed, 20) << "the rest comes from the game's own";
    }
}

// The tap hint of the first levels: the hand taps on the nearest enemy of the encounter the rider
// has reached, following it as it runs, until the player throws at that encounter.
TEST(TapHint, PointsAtTheNearestEnemyOfTheAwakeEncounterUntilTheFirstThrowAtIt) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    auto& root = world.GetSubsystem<Korvel::GameRoot>();
    root.BuildGlobal();
    Scene* scene = Korvel::LoadLevelScene(world, "2"); // two runners in its first encounter
    ASSERT_NE(scene, nullptr);
    const float dt = 1.0f / 45.0f;
    world.Step(dt);
    ASSERT_NE(scene->FindObjectOfType<Korvel::PathCreator::TapHint>(), nullptr);
    std::vector<Korvel::GameGestureSignal> hints;
    root.bus().Subscribe<Korvel::GameGestureSignal>(
        &hints, [&](const Korvel::GameGestureSignal& s) { hints.push_back(s); });
    auto encounters = scene->FindObjectsOfType<Vantor::EnemiesTrigger>();
    ASSERT_GE(encounters.size(), 2u);

    // Start from the top of the screen: the start tap throws nothing at the first encounter.
    Input::SimulateTap({Screen::width() * 0.5f, Screen::height() * 0.02f});
    size_t beforeArrival = 0;
    for (int i = 0; i < 45 * 10 && !encounters[0]->IsActive(); ++i) {
        beforeArrival = hints.size();
        world.Step(dt);
    }
    ASSERT_TRUE(encounters[0]->IsActive());
    for (size_t i = 0; i < beforeArrival; ++i)
        EXPECT_EQ(hints[i].GestureType, Korvel::GestureType::None) << "no hint before the rider arrives";
    hints.clear();

    // The nearer runner of the first encounter, followed on the screen as it comes.
    Camera* camera = Camera::main();
    auto& pair = encounters[0]->Enemies();
    ASSERT_EQ(pair.size(), 2u);
    auto distance = [&](Vantor::Enemy* e) {
        return glm::length(e->transform().position() - camera->transform().position());
    };
    Vantor::Enemy* runner = distance(pair[0].get()) < distance(pair[1].get()) ? pair[0].get() : pair[1].get();
    for (int i = 0; i < 20; ++i) {
        world.Step(dt);
        ASSERT_FALSE(hints.empty());
        const auto& last = hints.back();
        ASSERT_EQ(last.GestureType, Korvel::GestureType::Tap);
        Vector3 at = camera->WorldToScreenPoint(runner->transform().position() + Vector3(0, 1.1f, 0));
        EXPECT_NEAR(last.ScreenPosition.x, at.x, 2.0f);
        EXPECT_NEAR(last.ScreenPosition.y, at.y, 2.0f);
    }
    EXPECT_GT(runner->transform().position().z, 0); // it is still coming

    // A throw, even one that goes wide to the floor at the rider's feet, puts the hint away for
    // this encounter while both runners still come.
    int throws = 0;
    SignalBus& level = *root.LevelContainer(*scene)->Bus();
    level.Subscribe<Korvel::GameSignals::WeaponShootSignal>(
        &throws, [&](const Korvel::GameSignals::WeaponShootSignal&) { ++throws; });
    Input::SimulateTap({Screen::width() * 0.1f, Screen::height() * 0.95f});
    for (int i = 0; i < 20; ++i)
        world.Step(dt);
    EXPECT_EQ(throws, 1);
    for (auto& e : pair)
        ASSERT_TRUE(e && !e->IsDead());
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back().GestureType, Korvel::GestureType::None);
    const size_t after = hints.size();
    for (int i = 0; i < 20; ++i)
        world.Step(dt);
    EXPECT_EQ(hints.size(), after) << "nothing more while the encounter lasts";
    root.bus().UnsubscribeAll(&hints);
    level.UnsubscribeAll(&throws);
}

TEST(TapHint, LaterLevelsShowNone) {
    TempDir data;
    DataFolder::Set(data.path());
    World world;
    world.GetSubsystem<Korvel::GameRoot>().BuildGlobal();
    Scene* scene = Korvel::LoadLevelScene(world, "4");
    ASSERT_NE(scene, nullptr);
    world.Step(1.0f / 45.0f);
    EXPECT_EQ(scene->FindObjectOfType<Korvel::PathCreator::TapHint>(), nullptr);
}

} // namespace
