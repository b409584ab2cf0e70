/*
 * Tests how trigger nodes and enemy encounters get matching identifiers, and how level records are
 * read and compared. Blocks builds a path whose blocks hold a start node, an end node and a chosen
 * number of encounters, and keeps trigger nodes and encounters in creation order so that the k-th
 * entries can be compared. LevelGenerator either pairs them or refuses the level and returns
 * false. The record tests start from one good JSON record and spoil a single field at a time.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/SettingsJson.h"
#include "game/path/LevelGenerator.h"
#include "game/path/LevelRecords.h"
#include "game/path/Path.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel::PathCreator;
using Vantor::EnemiesTrigger;

namespace {

struct Blocks {
    TestWorld tw;
    Path* path = nullptr;
    std::vector<Node*> triggers;
    std::vector<EnemiesTrigger*> encounters;

    // Nodes and encounters are counted separately: (3, 2) gives 3 trigger nodes and 6 encounters,
    // while (3, 0) leaves the nodes without partners.
    Blocks(int blocks, int encountersPerBlock = 1) {
        path = tw.CreateWith<Path>("Path");
        for (int b = 0; b < blocks; ++b) {
            auto* bo = tw.Create("Block", &path->transform());
            bo->AddComponent<Block>();
            auto* n = tw.Create("NodeStart", &bo->transform())->AddComponent<Node>();
            n->isTrigger = true;
            triggers.push_back(n);
            // End nodes are not marked as triggers and must not take part in the pairing.
            tw.Create("NodeEnd", &bo->transform())->AddComponent<Node>();
            for (int e = 0; e < encountersPerBlock; ++e)
                encounters.push_back(tw.Create("Trigger", &bo->transform())->AddComponent<EnemiesTrigger>());
        }
        path->GetNodes();
    }
};

TEST(TriggerAssignment, PairsTheKthTriggerNodeWithTheKthEncounterByDistinctIds) {
    Blocks b(3);
    auto* gen = b.tw.CreateWith<LevelGenerator>("Generator");
    b.tw.Step(); // AssignTriggers runs at start
    std::set<int> ids;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.triggers[k]->triggerIndex, b.encounters[k]->Trigger());
        // Identifiers lie in 0 to 49, which is why a level can hold at most 50 pairs.
        EXPECT_GE(b.triggers[k]->triggerIndex, 0);
        EXPECT_LT(b.triggers[k]->triggerIndex, 50);
        ids.insert(b.triggers[k]->triggerIndex);
    }
    EXPECT_EQ(ids.size(), 3u);
    std::vector<int> first;
    for (auto* n : b.triggers)
        first.push_back(n->triggerIndex);
    bool changed = false;
    // A new draw can repeat the old one by chance, so up to ten are tried and a single differing
    // identifier is enough.
    for (int run = 0; run < 10 && !changed; ++run) {
        ASSERT_TRUE(gen->AssignTriggers());
        for (int k = 0; k < 3; ++k)
            changed |= b.triggers[k]->triggerIndex != first[k];
    }
    EXPECT_TRUE(changed) << "every level start draws new identifiers";
}

TEST(TriggerAssignment, LevelsBreakingTheLimitsAreRefusedWithTheCounts) {
    struct Case {
        int blocks;
        int encountersPerBlock;
        const char* counts;
    };
    // 51 pairs are one too many for the 50 identifiers. In the second case the nodes have no
    // encounters to pair with.
    for (Case c : {Case{51, 1, "51 trigger nodes and 51 encounter triggers"},
                   Case{3, 0, "3 trigger nodes and 0 encounter triggers"}}) {
        Blocks b(c.blocks, c.encountersPerBlock);
        auto* gen = b.tw.Create("Generator")->AddComponent<LevelGenerator>();
        EXPECT_FALSE(gen->AssignTriggers());
        EXPECT_TRUE(Log::Contains(c.counts, LogLevel::Error)) << c.counts;
        EXPECT_TRUE(Log::Contains("level 'Untitled'", LogLevel::Error));
    }
}

// An encounter no trigger node is paired with must wake at no stop: a refused level leaves every
// encounter unpaired, a level with spare encounters leaves the spares.
TEST(TriggerAssignment, UnpairedEncountersGetAnIdentifierNoNodeHolds) {
    struct Case {
        int blocks;
        int encountersPerBlock;
        size_t paired;
    };
    // paired is 0 for the refused level. Three blocks of two give 6 encounters for 3 nodes, so 3
    // are spare, and one block of four leaves 3 spare as well.
    for (Case c : {Case{51, 1, 0}, Case{3, 2, 3}, Case{1, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks of " << c.encountersPerBlock);
        Blocks b(c.blocks, c.encountersPerBlock);
        auto* gen = b.tw.Create("Generator")->AddComponent<LevelGenerator>();
        EXPECT_EQ(gen->AssignTriggers(), c.paired > 0);
        std::set<int> nodeIds;
        for (auto* n : b.triggers)
            nodeIds.insert(n->triggerIndex);
        // Pairing goes by list position, not by block. With two encounters per block, the second
        // encounter of the first block pairs with the second block's node, and encounters 3 to 5
        // stay unpaired.
        for (size_t i = 0; i < b.encounters.size(); ++i) {
            // Encounters are listed block by block; the k-th trigger node pairs with the k-th.
            if (i < c.paired)
                EXPECT_EQ(b.encounters[i]->Trigger(), b.triggers[i]->triggerIndex);
            else
                EXPECT_FALSE(nodeIds.contains(b.encounters[i]->Trigger())) << "encounter " << i;
        }
    }
}

} // namespace

namespace {

TEST(LevelRecords, VisualsTakeTheSkysLowerColourAsFogAndKeepItWithoutASky) {
    Korvel::PathCreator::SimpleWorld::LevelVisuals v;
    v.fogColor = {0.1f, 0.2f, 0.3f, 1};
    v.UpdateFogColor();
    EXPECT_EQ(v.fogColor, Engine::Color(0.1f, 0.2f, 0.3f, 1)) << "no sky material: nothing changes";
    v.skyMat = Engine::Material::Create("Skybox");
    v.skyMat->SetColor("_Color2", {0.9f, 0.8f, 0.7f, 1});
    v.UpdateFogColor();
    EXPECT_EQ(v.fogColor, Engine::Color(0.9f, 0.8f, 0.7f, 1));
    // The values follow the record's field order: the seventh number is victims and the fourth
    // flag is hasRope.
    Korvel::PathCreator::Level level("7", 3, {1, 2, 0, 0, 0, 0, 1}, {true, false, false, true, false});
    EXPECT_EQ(level.npc.victims, 1);
    EXPECT_TRUE(level.features.hasRope);
}

} // namespace

namespace {

// A level record as its file holds it; each case spoils one field.
nlohmann::json GoodRecord() {
    return nlohmann::json::parse(R"({"sceneName": "7", "platforms": 4, "palette": "Mint",
        "npc": {"staticEnemies": 2, "movingEnemies": 3, "shootingPlayerEnemies": 1, "shootingVictimEnemies": 1,
                "shieldEnemies": 0, "jetpackEnemies": 1, "victims": 1},
        "features": {"hasMultiplier": true, "hasBarrel": false, "hasFence": false, "hasRope": true,
                     "hasPortal": false}, "blocks": []})");
}

TEST(LevelRecords, ALevelFileGivesItsRecordAndABadFieldIsNamedWithWhatWasExpected) {
    // The record comes from the JSON passed in; the file name is what an error reports back.
    Level level = LevelFromJson(GoodRecord(), "levels/7.json");
    EXPECT_EQ(level.sceneName, "7");
    EXPECT_EQ(level.platforms, 4);
    EXPECT_EQ(level.npc.movingEnemies, 3);
    EXPECT_EQ(level.npc.jetpackEnemies, 1);
    EXPECT_EQ(level.npc.victims, 1);
    EXPECT_TRUE(level.features.hasMultiplier);
    EXPECT_TRUE(level.features.hasRope);
    EXPECT_FALSE(level.features.hasPortal);

    struct Case {
        const char* pointer; // the field spoilt (removed when `value` is null)
        nlohmann::json value;
        const char* expected;
    };
    // A value of the wrong type is refused even where it could be converted: the string 2 is not a
    // number, 1 is not a boolean and 2.5 is not whole.
    for (const Case& c :
         {Case{"/sceneName", nullptr, "a value"}, Case{"/sceneName", 7, "the level scene's name"},
          Case{"/platforms", 0, "a whole number of at least 1"},
          Case{"/platforms", 2.5, "a whole number of at least 1"}, Case{"/npc/victims", nullptr, "a value"},
          Case{"/npc/movingEnemies", -1, "a whole number of at least 0"},
          Case{"/npc/shieldEnemies", "2", "a whole number of at least 0"},
          Case{"/npc", nlohmann::json::array(), "an object"}, Case{"/features/hasPortal", 1, "a boolean"},
          Case{"/features/hasBarrel", nullptr, "a value"}}) {
        SCOPED_TRACE(c.pointer);
        nlohmann::json j = GoodRecord();
        nlohmann::json::json_pointer at(c.pointer);
        // Erasing needs the object that holds the key, so /npc/victims is split into /npc and
        // victims. For a top-level key such as /sceneName the parent is the whole record.
        if (c.value.is_null())
            j.at(at.parent_pointer()).erase(at.back());
        else
            j[at] = c.value;
        try {
            LevelFromJson(j, "levels/7.json");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const Korvel::SettingsError& e) {
            EXPECT_EQ(e.file(), "levels/7.json");
            EXPECT_EQ(e.pointer(), c.pointer);
            EXPECT_EQ(e.expected(), c.expected);
        }
    }
}

TEST(LevelRecords, ComparingNamesEveryFieldThatDiffers) {
    Level record("5", 4, {1, 3, 1, 0, 0, 1, 0}, {true, false, false, false, false});
    EXPECT_EQ(CompareLevel(record, record), "");
    Level scene("5", 4, {1, 2, 1, 0, 0, 1, 1}, {true, false, false, false, true});
    // Differences come in field order, one per line with no newline after the last. Equal records
    // give an empty string.
    EXPECT_EQ(CompareLevel(record, scene),
              "/npc/movingEnemies: the record says 3, the scene holds 2\n"
              "/npc/victims: the record says 0, the scene holds 1\n"
              "/features/hasPortal: the record says false, the scene holds true");
}

} // namespace
