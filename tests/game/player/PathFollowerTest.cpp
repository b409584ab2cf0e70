/*
 * Checks how a rider moves along a sampled path: distance per frame, stops at trigger nodes, the
 * end, looping and the announcement of blocks. Ride builds the nodes, samples the path and hands
 * it to the rider, but leaves StartFollow to the test, so listeners can be added before anything
 * is raised. Expected values rest on 0.02 s frames and a speed of 10 units a second, or 0.2 units
 * a frame.
 */
#include <gtest/gtest.h>

#include "game/player/PathFollower.h"
#include "support/TestWorld.h"

using namespace Engine;
using namespace Korvel::PathCreator;
using Vantor::PathFollower;

namespace {

// A straight track along +Z, one block per pair of nodes, 0.02 s frames.
struct Ride {
    TestWorld tw{0.02f};
    Path* path;
    PathFollower* rider;
    // Kept in the order of zs, so nodes[1] is the node at the second z given.
    std::vector<Node*> nodes;

    explicit Ride(std::vector<float> zs, int resolution = 10) {
        path = tw.CreateWith<Path>("Path");
        // Must be set before CreatePath samples the track. With nodes at 0 and 10, resolution 10
        // puts the samples 1 unit apart.
        path->resolution = resolution;
        auto* block = tw.Create("Block", &path->transform());
        block->AddComponent<Block>();
        for (float z : zs) {
            auto* n = tw.Create("Node", &block->transform());
            n->transform().SetPosition({0, 0, z});
            nodes.push_back(n->AddComponent<Node>());
        }
        path->CreatePath();
        rider = tw.CreateWith<PathFollower>("Rider");
        rider->path = path;
    }
};

TEST(PathFollowing, ReachedSampleMovesOnInTheSameFrame) {
    Ride r({0, 10});
    r.rider->StartFollow();
    ASSERT_TRUE(r.rider->follow);
    // Standing on sample 0: the first frame already advances towards sample 1.
    r.tw.Step();
    EXPECT_EQ(r.rider->Index(), 1);
    EXPECT_NEAR(r.rider->transform().position().z, 0.2f, 1e-4f);
}

TEST(PathFollowing, SpeedOverrideOfTheStepStartNodeApplies) {
    Ride r({0, 10, 20});
    r.nodes[1]->overrideSpeed = true;
    r.nodes[1]->speedMultiplier = 0.5f;
    r.rider->StartFollow();
    r.tw.StepUntil([&] { return r.rider->ActiveNode() == r.nodes[1]; });
    float z0 = r.rider->transform().position().z;
    r.tw.Step(10);
    // Ten frames at half speed cover 10 * 0.02 * 10 * 0.5 = 1 unit. Full speed would give 2, far
    // outside the tolerance.
    EXPECT_NEAR(r.rider->transform().position().z - z0, 10 * 0.02f * 10.0f * 0.5f, 0.05f);
}

TEST(PathFollowing, TriggerNodeStopsTheRiderAndRaisesItsIdentifier) {
    Ride r({0, 10, 20});
    r.nodes[1]->isTrigger = true;
    r.nodes[1]->triggerIndex = 17;
    std::vector<int> raised;
    r.rider->onTriggerReached.Add([&](int id) { raised.push_back(id); });
    r.rider->StartFollow();
    // Three seconds would carry an unstopped rider 30 units, past the end of this 20 unit track.
    r.tw.StepSeconds(3.0f);
    ASSERT_EQ(raised, std::vector<int>{17});
    EXPECT_FALSE(r.rider->follow);
    // It stops in the frame its step onto the trigger node's segment begins: within one sample.
    EXPECT_GT(r.rider->transform().position().z, 9.0f);
    EXPECT_LT(r.rider->transform().position().z, 10.0f);
    float stoppedAt = r.rider->transform().position().z;
    r.tw.Step(20);
    EXPECT_EQ(r.rider->transform().position().z, stoppedAt);
    // Setting follow again is enough to resume, and the same trigger must not hold the rider a
    // second time: half a second adds about 5 units to a stop between 9 and 10.
    r.rider->follow = true;
    r.tw.StepSeconds(0.5f);
    EXPECT_GT(r.rider->transform().position().z, 12.0f);
}

TEST(PathFollowing, TriggerOnTheFirstNodeIsRaisedAtStart) {
    Ride r({0, 10});
    r.nodes[0]->isTrigger = true;
    r.nodes[0]->triggerIndex = 4;
    int raised = -1;
    // Added before StartFollow because the first node's trigger is raised inside that call; no
    // frame is stepped in this test.
    r.rider->onTriggerReached.Add([&](int id) { raised = id; });
    r.rider->StartFollow();
    EXPECT_EQ(raised, 4);
    EXPECT_FALSE(r.rider->follow);
}

TEST(PathFollowing, EndIsReachedOnceAndProgressNeverHitsOne) {
    Ride r({0, 10});
    int ends = 0;
    float maxProgress = 0;
    r.rider->onEndReached.Add([&] { ++ends; });
    r.rider->StartFollow();
    // 200 frames are 4 seconds, while the ride takes about one, so the end would have time to be
    // raised again.
    for (int i = 0; i < 200; ++i) {
        r.tw.Step();
        maxProgress = std::max(maxProgress, r.rider->RelativePosition());
    }
    EXPECT_EQ(ends, 1);
    EXPECT_LT(maxProgress, 1.0f);
    // The last of the ten samples has index 9, hence 9 / 10 = 0.9 and a final z of 9.
    EXPECT_NEAR(maxProgress, 0.9f, 1e-5f);
    EXPECT_NEAR(r.rider->transform().position().z, 9.0f, 1e-4f) << "the last sample is one short of the end";
}

TEST(PathFollowing, LoopStartsOverWithoutRaisingTheFirstTrigger) {
    Ride r({0, 10});
    r.rider->loop = true;
    int ends = 0;
    r.rider->onEndReached.Add([&] { ++ends; });
    r.rider->StartFollow();
    // A lap takes roughly a second, so 2.5 seconds hold two ends but not a third.
    r.tw.StepSeconds(2.5f);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(r.rider->follow);
}

TEST(PathFollowing, ApproachingBlockFiresForEachNewBlock) {
    TestWorld tw{0.02f};
    auto* path = tw.CreateWith<Path>("Path");
    std::vector<Block*> blocks;
    for (int b = 0; b < 3; ++b) {
        auto* bo = tw.Create("Block", &path->transform());
        blocks.push_back(bo->AddComponent<Block>());
        for (float dz : {1.0f, 15.0f}) {
            auto* n = tw.Create("Node", &bo->transform());
            n->transform().SetPosition({0, 0, b * 20.0f + dz});
            n->AddComponent<Node>();
        }
    }
    path->GetNodes();
    // With several blocks the connector nodes have to exist before CreatePath; here they bridge
    // the gaps such as z 15 to 21.
    path->GenerateConnectorNodes();
    path->CreatePath();
    auto* rider = tw.CreateWith<PathFollower>("Rider");
    rider->path = path;
    std::vector<Block*> approached;
    rider->onApproachingBlock.Add([&](Block* b) { approached.push_back(b); });
    rider->StartFollow();
    tw.StepSeconds(12.0f);
    // The first block is announced too, and none is announced twice or out of order.
    EXPECT_EQ(approached, (std::vector<Block*>{blocks[0], blocks[1], blocks[2]}));
}

} // namespace
