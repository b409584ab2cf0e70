/*
 * Simulates a weight hanging from a hook on a rope and checks that the rope carries it, lets go
 * once torn and reports contacts with colliders. The fixture puts the solver on a root object and
 * the rope on a child of it, and both tests start from that built rope. Results are read from the
 * weight's position and from the solver's collision callback after stepping the world.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "support/TestWorld.h"

namespace {
using namespace Engine;

// A weight of mass 1 hung 2 units below a fixed hook by a rope of 8 elements.
class HangingWeight : public ::testing::Test {
protected:
    void SetUp() override {
        Physics::ResetSettings();
        GameObject* root = tw.Create("Ropes");
        solver = root->AddComponent<RopeSolver>();
        hook = tw.Create("Hook");
        hook->transform().SetPosition({0, 5, 0});
        weight = tw.Create("Weight");
        // Two units straight below the hook, so the rope starts out vertical between its anchors.
        weight->transform().SetPosition({0, 3, 0});
        weight->AddComponent<SphereCollider>()->radius = 0.2f;
        weight->AddComponent<Rigidbody>();
        GameObject* ropeObject = tw.Create("Rope", &root->transform());
        ropeObject->SetActive(false); // the rope is built when it wakes, with its anchors set
        rope = ropeObject->AddComponent<Rope>();
        rope->resolution = 8;
        rope->startAnchor = &hook->transform();
        rope->endAnchor = &weight->transform();
        ropeObject->SetActive(true);
    }
    ::Test::TestWorld tw;
    // These point at objects made in tw, which is a member of the fixture and so outlives the test
    // body.
    RopeSolver* solver = nullptr;
    Rope* rope = nullptr;
    GameObject* hook = nullptr;
    GameObject* weight = nullptr;
};

TEST_F(HangingWeight, HoldsUntilTornThenLetsGo) {
    ASSERT_TRUE(rope->isBuilt());
    ASSERT_EQ(rope->elements().size(), 8u);
    EXPECT_EQ(solver->RopeOfParticle(rope->elements()[3].particle1), rope);
    tw.StepSeconds(2.0f);
    // The weight starts at y = 3, so up to one unit of stretch is allowed; an unheld weight would
    // be far lower after two seconds.
    EXPECT_GT(weight->transform().position().y, 2.0f) << "the rope should carry the weight";

    ASSERT_TRUE(rope->Tear(4));
    EXPECT_FALSE(rope->Tear(4)) << "an element tears once";
    // Done after the tear and before the next step, so the simulation goes on with the torn rope.
    rope->RebuildConstraints();
    tw.StepSeconds(1.0f);
    EXPECT_LT(weight->transform().position().y, -1.0f);
}

TEST_F(HangingWeight, ReportsParticleContactsWithColliders) {
    GameObject* blade = tw.Create("Blade");
    // Halfway between hook and weight. The box is 0.2 high and spans y = 3.9 to 4.1, so the rope
    // runs right through it.
    blade->transform().SetPosition({0, 4, 0});
    blade->AddComponent<BoxCollider>()->size = {0.5f, 0.2f, 0.5f};
    int reports = 0;
    std::vector<RopeContact> touching;
    solver->onCollision.Add([&](RopeSolver& s, const RopeCollisionReport& r) {
        ++reports;
        // A report can list contacts that are still apart, so the distance and the collider are
        // both tested before one counts as touching the blade.
        for (auto& c : r.contacts)
            if (c.distance < 0.01f && s.ColliderAt(c.collider) == blade->GetComponent<BoxCollider>())
                touching.push_back(c);
    });
    tw.StepSeconds(0.5f);
    EXPECT_GT(reports, 0);
    // Must stop the test when empty, because touching[0] is read next.
    ASSERT_FALSE(touching.empty());
    EXPECT_EQ(solver->RopeOfParticle(touching[0].particle), rope);
    EXPECT_EQ(solver->RopeOfParticle(100000), nullptr);
}

} // namespace
