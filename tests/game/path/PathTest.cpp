/*
 * Tests how a path gathers nodes from its blocks, bridges the gaps with connector nodes and turns
 * the node list into samples. Track builds the hierarchy in memory, after which GetNodes collects
 * the nodes, GenerateConnectorNodes adds the bridges and CreatePath computes positions and
 * normals. The stored-path test skips these calls and loads samples from a scene file, where a
 * count that doesn't fit the nodes and the resolution must stop the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"

#include "game/path/Path.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel::PathCreator;

namespace {

// A path with blocks laid along +Z; each block gets nodes at the given world positions.
struct Track {
    TestWorld tw;
    Path* path = nullptr;
    std::vector<Block*> blocks;

    Track() { path = tw.CreateWith<Path>("Path"); }
    // Node positions are in world space, so the numbers in a test are the ones the path works
    // with. Nodes become children in the order given, which is also their order along the path.
    Block* AddBlock(std::initializer_list<Vector3> nodes) {
        auto* go = tw.Create("Block", &path->transform());
        auto* b = go->AddComponent<Block>();
        for (auto p : nodes) {
            auto* n = tw.Create("Node", &go->transform());
            n->transform().SetPosition(p);
            n->AddComponent<Node>();
        }
        blocks.push_back(b);
        return b;
    }
};

TEST(PathModel, ZeroAndOneNodePathsHaveNoSamples) {
    Track t0;
    // Samples belong to the steps between nodes, so two nodes are the fewest that can give one.
    t0.path->CreatePath();
    EXPECT_TRUE(t0.path->Positions().empty());
    EXPECT_FALSE(t0.path->HasBlock());
    Track t1;
    t1.AddBlock({{0, 0, 0}});
    // GetNodes is not called first, yet the node is listed afterwards.
    t1.path->CreatePath();
    EXPECT_TRUE(t1.path->Positions().empty());
    EXPECT_EQ(t1.path->Nodes().size(), 1u);
}

TEST(PathModel, TwoBlocksWithAConnectorGiveFortySamples) {
    Track t;
    t.AddBlock({{0, 0, 0}, {0, 0, 10}});
    t.AddBlock({{0, 0, 20}, {0, 0, 30}});
    t.path->GetNodes();
    t.path->GenerateConnectorNodes();
    t.path->CreatePath();
    auto nodes = t.path->Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_TRUE(nodes[2]->isConnector);
    EXPECT_TRUE(nodes[2]->isBezier);
    EXPECT_EQ(nodes[2]->gameObject().name(), "Node [Procedural]");
    // Five nodes give 4 steps of 10 samples: 0 to 9 run from start A, 10 to 29 form the curve,
    // which spans two steps, and 30 to 39 run from start B.
    ASSERT_EQ(t.path->Positions().size(), 40u);
    ASSERT_EQ(t.path->Normals().size(), 40u);
    // Straight first step, from start A towards end A.
    EXPECT_NEAR(t.path->Positions()[0].z, 0.0f, 1e-5f);
    EXPECT_NEAR(t.path->Positions()[5].z, 5.0f, 1e-5f);
    // The curve starts at end A, passes through the connector halfway and heads for start B.
    EXPECT_NEAR(t.path->Positions()[10].z, 10.0f, 1e-5f);
    EXPECT_NEAR(t.path->Positions()[20].y, nodes[2]->Position().y, 1e-4f);
    EXPECT_NEAR(t.path->Positions()[20].z, 15.0f, 1e-4f);
    EXPECT_NEAR(t.path->Positions()[30].z, 20.0f, 1e-5f);
    // The last node itself is never a sample.
    EXPECT_NEAR(t.path->Positions()[39].z, 29.0f, 1e-4f);
    // The sample index divided by the resolution of 10 gives the node: 25 gives 2, 30 gives 3 and
    // 9 gives 0.
    EXPECT_EQ(t.path->GetNode(25), nodes[2]);
    EXPECT_EQ(t.path->GetNode(30), nodes[3]);
    EXPECT_EQ(t.path->GetNode(9), nodes[0]);
    for (auto& n : t.path->Normals())
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

TEST(PathModel, ConnectorSitsAboveTheHigherNodeAndRegeneratesIdempotently) {
    Track t;
    t.AddBlock({{0, 0, 0}, {0, 2, 10}});
    t.AddBlock({{4, 5, 20}, {4, 5, 30}});
    t.path->GetNodes();
    t.path->GenerateConnectorNodes();
    EXPECT_TRUE(Log::Contains("Generating Connector Node", LogLevel::Info));
    // A second round of collecting and generating must replace the first connector. Otherwise the
    // gap would hold two, and the node count would be 6 instead of 5.
    t.path->GetNodes();
    t.path->GenerateConnectorNodes();
    t.path->GetNodes();
    auto nodes = t.path->Nodes();
    ASSERT_EQ(nodes.size(), 5u) << "one connector per block boundary";
    Vector3 c = nodes[2]->Position();
    // The connector lies midway between (0, 2, 10) and (4, 5, 20) in x and z, which gives 2 and
    // 15. Its height is 3 above the higher of the two: 5 + 3 = 8.
    EXPECT_NEAR(c.x, 2.0f, 1e-5f);
    EXPECT_NEAR(c.y, 8.0f, 1e-5f);
    EXPECT_NEAR(c.z, 15.0f, 1e-5f);
    EXPECT_EQ(nodes[2]->GetBlock(), t.blocks[0]) << "created under the block before the gap";
    EXPECT_EQ(t.blocks[0]->transform().childCount(), 3);
}

TEST(PathModel, NextNodeAndClosestBlockRules) {
    Track t;
    t.AddBlock({{0, 0, 0}, {0, 0, 10}});
    t.AddBlock({{0, 0, 20}});
    t.path->GetNodes();
    auto nodes = t.path->Nodes();
    EXPECT_EQ(t.path->GetNextNode(nodes[0]), nodes[1]);
    EXPECT_EQ(t.path->GetNextNode(nodes[2]), nullptr);
    auto* stray = t.tw.CreateWith<Node>("stray");
    EXPECT_EQ(t.path->GetNextNode(stray), nullptr);
    // Equidistant from nodes 1 and 2: the earlier one wins.
    EXPECT_EQ(t.path->GetClosestBlock({0, 0, 15}), t.blocks[0]);
    EXPECT_EQ(t.path->GetClosestBlock({0, 0, 19}), t.blocks[1]);
    EXPECT_EQ(nodes[0]->GetPath(), t.path);
}

TEST(PathModel, InactiveNodesAndBlocksAreLeftOut) {
    Track t;
    t.AddBlock({{0, 0, 0}, {0, 0, 10}});
    Block* hidden = t.AddBlock({{0, 0, 20}});
    hidden->gameObject().SetActive(false);
    // Hiding the second node of the first block leaves 1 of the 3 nodes, because the node in the
    // hidden block drops out with its parent.
    t.blocks[0]->transform().GetChild(1)->gameObject().SetActive(false);
    t.path->GetNodes();
    EXPECT_EQ(t.path->Blocks().size(), 1u);
    EXPECT_EQ(t.path->Nodes().size(), 1u);
}

} // namespace

namespace {

// A track of three nodes as a level file stores it, with its sample data as given.
std::string StoredTrack(int resolution, int positions, int normals) {
    // The ids in _nodes have to match those of the Node components written below for the
    // references to resolve. Just the number of samples matters to the cases, not their values.
    nlohmann::json path = {{"type", "Path"},
                           {"fields",
                            {{"resolution", resolution},
                             {"_nodes", {11, 12, 13}},
                             {"_positions", nlohmann::json::array()},
                             {"_normals", nlohmann::json::array()}}}};
    for (int i = 0; i < positions; ++i)
        path["fields"]["_positions"].push_back({0, 0, i});
    for (int i = 0; i < normals; ++i)
        path["fields"]["_normals"].push_back({0, 1, 0});
    nlohmann::json nodes = nlohmann::json::array();
    for (int id : {11, 12, 13})
        nodes.push_back({{"name", "Node"}, {"components", {{{"type", "Node"}, {"id", id}}}}});
    nlohmann::json block = {{"name", "Block"}, {"components", {{{"type", "Block"}}}}, {"children", nodes}};
    nlohmann::json doc = {{"objects", {{{"name", "Path"}, {"components", {path}}, {"children", {block}}}}}};
    return doc.dump();
}

// Stored samples that disagree with the nodes and the resolution would make the rider divide by
// zero or run past the node list at its first node change: such a level is refused at load.
TEST(StoredPath, SamplesThatDisagreeWithTheResolutionAreRefusedNamingTheField) {
    struct Case {
        int resolution, positions, normals;
        const char* pointer; // "" : loads
        const char* expected;
    };
    // The expected count is (nodes - 1) * resolution: 2 * 2 = 4, or 2 * 10 = 20. A resolution
    // below 1 is refused even with no samples stored, and the normals are counted against the
    // positions.
    const Case cases[] = {
        {2, 4, 4, "", ""},
        {0, 0, 0, "/fields/resolution", "expected a resolution of at least 1 sample per node step, got 0"},
        {-3, 0, 0, "/fields/resolution", "got -3"},
        {2, 5, 5, "/fields/_positions",
         "expected 4 samples (3 nodes at resolution 2; run create-path), got 5"},
        {2, 3, 3, "/fields/_positions", "got 3"},
        {10, 4, 4, "/fields/_positions", "expected 20 samples"},
        {2, 4, 3, "/fields/_normals", "expected one normal per sample (4), got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " " << c.positions << " " << c.normals);
        TempDir content;
        std::filesystem::create_directories(content.File("scenes"));
        // The scene is loaded by name, so build.json lists its file, and the content root is set
        // before the load.
        std::ofstream(content.File("build.json")) << R"({"scenes": ["scenes/Track.json"]})";
        std::ofstream(content.File("scenes/Track.json")) << StoredTrack(c.resolution, c.positions, c.normals);
        TestWorld tw;
        tw.world().GetSubsystem<ContentCache>().SetRoot(content.path());
        auto& scenes = tw.world().GetSubsystem<SceneManager>();
        Scene* scene = scenes.LoadScene("Track");
        if (!*c.pointer) {
            ASSERT_NE(scene, nullptr) << scenes.lastError().Message();
            continue;
        }
        EXPECT_EQ(scene, nullptr);
        const ContentError& e = scenes.lastError();
        EXPECT_EQ(e.file, "scenes/Track.json");
        // The Path is the first component of the first object, hence the fixed prefix; the case
        // adds the field.
        EXPECT_EQ(e.pointer, std::string("/objects/0/components/0") + c.pointer);
        EXPECT_NE(e.Message().find(c.expected), std::string::npos) << e.Message();
    }
}

} // namespace
