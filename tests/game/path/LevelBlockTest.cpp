/*
 * Checks how a block measures its tile and lays out its start node, end node and enemies trigger.
 * BlockFixture builds a moved and turned block with a second mesh beside the tile; the tests run
 * the setup and look up the resulting children by name. Running the setup again must replace what
 * it made before, and a missing tile must end in a logged error.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/path/LevelBlock.h"
#include "game/path/Path.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel::PathCreator;

namespace {

struct BlockFixture {
    TestWorld tw;
    LevelBlock* block = nullptr;
    GameObject* tile = nullptr;

    explicit BlockFixture(float tileLength, bool withCollider = false) {
        auto* go = tw.Create("Block");
        go->transform().SetPosition({3, 0, 40});
        go->transform().SetRotation(Math::Euler(0, 30, 0)); // layout ignores the block's own turn
        go->AddComponent<Block>();
        block = go->AddComponent<LevelBlock>();
        // This child comes before the tile and also has a mesh, 2 deep. Measuring it instead of
        // the tile would give the wrong length.
        auto* deco = tw.Create("Deco", &go->transform());
        deco->AddComponent<MeshRenderer>(MeshBuilder::Box({1, 1, 2}), Material::Create());
        tile = tw.Create("Tile", &go->transform());
        // The mesh has half the wanted length and this scale doubles it: for 20, a depth of 10
        // times 2.
        tile->transform().SetLocalScale({1, 1, 2});
        tile->AddComponent<MeshRenderer>(MeshBuilder::Box({4, 0.2f, tileLength / 2}), Material::Create());
        if (withCollider) tile->AddComponent<BoxCollider>();
    }
    // Returns a list so that a test can see duplicates as well as absence. Grandchildren are not
    // searched.
    std::vector<GameObject*> Named(const std::string& name) {
        std::vector<GameObject*> out;
        for (auto* c : block->transform().children())
            if (c->gameObject().name() == name) out.push_back(&c->gameObject());
        return out;
    }
};

TEST(BlockAuthoring, TileOfTwentyPutsNodesAtOneAndFifteenAlongWorldZ) {
    BlockFixture f(20.0f);
    f.block->DefaultSetup();
    EXPECT_FLOAT_EQ(f.block->ZLength(), 20.0f) << "mesh depth times the local z scale";
    EXPECT_EQ(f.tile->tag(), "Floor");
    EXPECT_EQ(f.tile->layer(), 10);
    EXPECT_NE(f.tile->GetComponent<MeshCollider>(), nullptr);
    EXPECT_TRUE(Log::Contains("No collider found on tile!!Added a mesh collider.", LogLevel::Warning));
    auto start = f.Named("NodeStart"), end = f.Named("NodeEnd"), trig = f.Named("Trigger");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    ASSERT_EQ(trig.size(), 1u);
    EXPECT_TRUE(start[0]->GetComponent<Node>()->isTrigger);
    EXPECT_FALSE(end[0]->GetComponent<Node>()->isTrigger);
    Vector3 s = start[0]->transform().position(), e = end[0]->transform().position();
    // The block stands at (3, 0, 40), so the nodes lie at z 40 + 1 and 40 + 15. If its 30 degree
    // turn counted, the start node's x would shift by sin 30 = 0.5.
    EXPECT_NEAR(s.x, 3.0f, 1e-4f);
    EXPECT_NEAR(s.z, 41.0f, 1e-4f);
    EXPECT_NEAR(e.z, 55.0f, 1e-4f);
    EXPECT_NE(trig[0]->GetComponent<Vantor::EnemiesTrigger>(), nullptr);
    EXPECT_EQ(trig[0]->transform().localPosition(), Vector3(0));
}

TEST(BlockAuthoring, RunningTheLayoutTwiceLeavesOneOfEach) {
    BlockFixture f(20.0f, true);
    f.block->DefaultSetup();
    auto* enemy = f.tw.Create("Enemy", &f.Named("Trigger")[0]->transform());
    // A Ref tests false once its object is destroyed, where the raw pointer would dangle.
    Ref<GameObject> enemyRef(enemy);
    f.block->DefaultSetup();
    EXPECT_EQ(f.Named("NodeStart").size(), 1u);
    EXPECT_EQ(f.Named("NodeEnd").size(), 1u);
    EXPECT_EQ(f.Named("Trigger").size(), 1u);
    EXPECT_FALSE(enemyRef) << "what stood under the old trigger goes with it";
    EXPECT_FALSE(Log::Contains("No collider found", LogLevel::Warning)) << "the tile had a collider";
}

TEST(BlockAuthoring, NoTileIsAnErrorAndLeavesTheLengthAtZero) {
    TestWorld tw;
    auto* go = tw.Create("Block");
    auto* block = go->AddComponent<LevelBlock>();
    // The block has no children, so the tile lookup finds nothing to measure.
    block->SetupTile();
    EXPECT_EQ(block->ZLength(), 0.0f);
    EXPECT_TRUE(Log::Contains("Tile not found!", LogLevel::Error));
}

} // namespace
