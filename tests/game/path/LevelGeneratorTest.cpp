#include <gtest/gtest.h>

#include <set>

#include "game/enemies/EnemiesTrigger.h"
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

    Blocks(int blocks, int encountersPerBlock = 1) {
        path = tw.CreateWith<Path>("Path");
        for (int b = 0; b < blocks; ++b) {
            auto* bo = tw.Create("Block", &path->transform());
            bo->AddComponent<Block>();
            auto* n = tw.Create("NodeStart", &bo->transform())->AddComponent<Node>();
            n->isTrigger = true;
            triggers.push_back(n);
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
        EXPECT_GE(b.triggers[k]->triggerIndex, 0);
        EXPECT_LT(b.triggers[k]->triggerIndex, 50);
        ids.insert(b.triggers[k]->triggerIndex);
    }
    EXPECT_EQ(ids.size(), 3u);
    std::vector<int> first;
    for (auto* n : b.triggers)
        first.push_back(n->triggerIndex);
    bool changed = false;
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
    for (Case c : {Case{51, 1, 0}, Case{3, 2, 3}, Case{1, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks of " << c.encountersPerBlock);
        Blocks b(c.blocks, c.encountersPerBlock);
        auto* gen = b.tw.Create("Generator")->AddComponent<LevelGenerator>();
        EXPECT_EQ(gen->AssignTriggers(), c.paired > 0);
        std::set<int> nodeIds;
        for (auto* n : b.triggers)
            nodeIds.insert(n->triggerIndex);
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
    Korvel::PathCreator::Level level("7", 3, {1, 2, 0, 0, 0, 0, 1}, {true, false, false, true, false});
    EXPECT_EQ(level.npc.victims, 1);
    EXPECT_TRUE(level.features.hasRope);
}

} // namespace
