// Bodies marked as parts of one assembly (a ragdoll's bones): their triggers leave each other
// alone, while other bodies, and solid parts of the same assembly, still meet as before.
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

struct AssemblyCase {
    const char* name;
    uint64_t assemblyA, assemblyB;
    bool triggerA, triggerB;
    bool kinematic;      // both bodies; else dynamic without gravity
    const char* expectA; // what A hears of B ("" for nothing)
};

class AssemblyCases : public PhysicsFixture, public ::testing::WithParamInterface<AssemblyCase> {};

TEST_P(AssemblyCases, PairsOfOneAssemblyNeedASolidOnEachSide) {
    const AssemblyCase& tc = GetParam();
    GameObject* a = Ball("A", {0, 0, 0}, 0.25f, tc.triggerA);
    GameObject* b = Ball("B", {0.3f, 0, 0}, 0.25f, tc.triggerB);
    Body(a, false, tc.kinematic)->assembly = tc.assemblyA;
    Body(b, false, tc.kinematic)->assembly = tc.assemblyB;
    auto* logA = a->AddComponent<Recorder>();
    auto* logB = b->AddComponent<Recorder>();
    tw.Step(5);
    const std::string expected = tc.expectA;
    if (expected.empty()) {
        EXPECT_TRUE(logA->events.empty()) << logA->events.front();
        EXPECT_TRUE(logB->events.empty()) << logB->events.front();
        return;
    }
    // Each side hears of the pair once, though both of two triggers hold it.
    ASSERT_FALSE(logA->events.empty());
    ASSERT_FALSE(logB->events.empty());
    EXPECT_EQ(logA->events.front(), expected + " B");
    EXPECT_EQ(logB->events.front(), expected + " A");
    EXPECT_EQ(logA->Count(expected), 1);
    EXPECT_EQ(logB->Count(expected), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, AssemblyCases,
    ::testing::Values(
        AssemblyCase{"TriggersOfOneAssembly", 7, 7, true, true, true, ""},
        AssemblyCase{"TriggerAndSolidOfOneAssembly", 7, 7, true, false, true, ""},
        AssemblyCase{"DynamicTriggerAndSolidOfOneAssembly", 7, 7, false, true, false, ""},
        AssemblyCase{"TriggersOfTwoAssemblies", 7, 8, true, true, true, "TriggerEnter"},
        AssemblyCase{"TriggersOfNoAssembly", 0, 0, true, true, true, "TriggerEnter"},
        AssemblyCase{"TriggerOfAnAssemblyAndAPlainBody", 7, 0, true, false, true, "TriggerEnter"},
        AssemblyCase{"SolidPartsOfOneAssemblyStillCollide", 7, 7, false, false, false, "CollisionEnter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, JoiningAnAssemblyEndsTheTriggerPairsWithinIt) {
    GameObject* a = Ball("A", {0, 0, 0}, 0.25f, true);
    GameObject* b = Ball("B", {0.3f, 0, 0}, 0.25f, true);
    Body(a, false, true)->assembly = 1;
    Rigidbody* rb = Body(b, false, true);
    rb->assembly = 2;
    auto* log = a->AddComponent<Recorder>();
    tw.Step(3);
    ASSERT_EQ(log->events, std::vector<std::string>{"TriggerEnter B"});
    rb->assembly = 1;
    tw.Step(3);
    EXPECT_EQ(log->events, (std::vector<std::string>{"TriggerEnter B", "TriggerExit B"}));
    // A third trigger outside the assembly still meets both.
    GameObject* c = Ball("C", {0.15f, 0.2f, 0}, 0.25f, true);
    Body(c, false, true);
    tw.Step(3);
    EXPECT_EQ(log->events, (std::vector<std::string>{"TriggerEnter B", "TriggerExit B", "TriggerEnter C"}));
}

} // namespace
} // namespace PhysicsTest
