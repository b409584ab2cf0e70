/*
 * Sets up rigid bodies with the fixture's helpers, steps the world and compares their transforms,
 * velocities and sleep state with values worked out by hand. Frames last 1/45 s while physics
 * advances in fixed steps of 0.02 s, so a test that depends on an exact step count clears the
 * accumulated time first. Settings made on a body before a step must hold in that step, including
 * a velocity given before the body has ever been simulated.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed; // after one 0.02 s step, for 10 units on a body of mass 2
};

class Forces : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ChangeVelocityByMode) {
    GameObject* go = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody* rb = Body(go);
    // A mass other than 1 tells the modes apart: with mass 1, Force and Acceleration would both
    // expect 0.2, and Impulse and VelocityChange both 10.
    rb->mass = 2;
    rb->AddForce({10, 0, 0}, GetParam().mode);
    // Time carried over could push this frame to a second fixed step; from zero, 1/45 s gives one
    // step of 0.02 s and leaves about 0.002 s.
    tw.world().time().fixedAccumulator = 0;
    tw.Step(); // 1/45 s: exactly one fixed step
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-4f);
}

// Force and Impulse are divided by the mass, Force and Acceleration are multiplied by the step:
// 0.1, 0.2, 5 and 10 units per second in the order listed.
INSTANTIATE_TEST_SUITE_P(Physics, Forces,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The balls stand 3 apart with radius 0.5, so they never touch and each shows one setting alone.
TEST_F(PhysicsFixture, GravityConstraintsAndSleep) {
    Rigidbody* falls = Body(Ball("Falls", {0, 10, 0}, 0.5f), true);
    Rigidbody* floats = Body(Ball("Floats", {3, 10, 0}, 0.5f), false);
    Rigidbody* frozen = Body(Ball("Frozen", {6, 10, 0}, 0.5f), true);
    frozen->constraints = RigidbodyConstraints::FreezePositionY;
    Rigidbody* sleeper = Body(Ball("Sleeper", {9, 10, 0}, 0.5f), true);
    sleeper->Sleep();
    // Updating velocity before position, 50 steps drop a ball 9.81 * 0.0004 * 1275 = 5.003 instead
    // of the ideal 4.905; the tolerance of 0.15 covers that gap.
    tw.StepSeconds(1.0f);

    // Free fall for the 50 steps of one second.
    EXPECT_NEAR(falls->transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(floats->transform().position().y, 10);
    EXPECT_FLOAT_EQ(frozen->transform().position().y, 10);
    EXPECT_FLOAT_EQ(sleeper->transform().position().y, 10);
    EXPECT_TRUE(sleeper->IsSleeping());
    // The push is upward, so ending below 9 a second later shows that gravity acts again once the
    // body is awake.
    sleeper->AddForce({0, 1, 0}, ForceMode::Impulse);
    EXPECT_FALSE(sleeper->IsSleeping());
    tw.StepSeconds(1.0f);
    EXPECT_LT(sleeper->transform().position().y, 9.0f);
}

// A copy starts with the motion its original has, and a body that leaves the world before its
// first step keeps the velocity it was given (what a cut figure's pieces go through).
TEST_F(PhysicsFixture, MotionSurvivesCopiesAndLeavingTheWorldBeforeTheFirstStep) {
    Rigidbody* moving = Body(Ball("Moving", {0, 0, 0}, 0.5f));
    moving->SetVelocity({1, 0, 0});
    tw.Step();
    Rigidbody* copy = tw.world().Instantiate(moving->gameObject())->GetComponent<Rigidbody>();
    Rigidbody* fresh = Body(Ball("Fresh", {5, 0, 0}, 0.5f));
    fresh->SetVelocity({0, 0, 2});
    // Switched off and on before any step, the body must carry its given velocity through leaving
    // the world and joining it again.
    fresh->gameObject().SetActive(false);
    fresh->gameObject().SetActive(true);
    tw.Step();
    EXPECT_NEAR(copy->velocity().x, 1, 1e-4f);
    EXPECT_NEAR(fresh->velocity().z, 2, 1e-4f);
    // One step at 2 units per second covers 0.04, so this catches a body that reports its velocity
    // but does not move.
    EXPECT_GT(fresh->transform().position().z, 0.01f);
}

TEST_F(PhysicsFixture, ShotRestsKinematicThenFliesAndFallsWhenAsked) {
    // The life of a disc or an enemy shot: resting in a moving hand, launched, then dropped.
    GameObject* hand = Make("Hand", {0, 1, 0});
    GameObject* shot = Ball("Shot", {0, 1, 0}, 0.1f);
    shot->transform().SetParent(&hand->transform());
    Rigidbody* rb = Body(shot, false, true);
    rb->Sleep();
    // The hand ends at 0.1 * 9 = 0.9, and the sleeping kinematic shot must follow its parent
    // there.
    for (int i = 0; i < 10; ++i) {
        hand->transform().SetPosition({0.1f * i, 1, 0});
        tw.Step();
    }
    EXPECT_NEAR(shot->transform().position().x, 0.9f, 1e-5f);

    shot->transform().SetParent(nullptr);
    rb->isKinematic = false;
    // Sleeping comes before SetVelocity on purpose: giving a velocity has to wake the body. Half a
    // second at 10 units per second then carries it about 5 units, and the tolerance is a little
    // over one step of 0.2.
    rb->Sleep();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 10});
    tw.StepSeconds(0.5f);
    EXPECT_NEAR(shot->transform().position().z, 5.0f, 0.25f);
    EXPECT_NEAR(shot->transform().position().y, 1.0f, 1e-4f);
    // Gravity is switched on in mid-flight and must take hold without a new push: half a second of
    // fall is about 1.2 units, enough to pass below 0 from a height of 1.
    rb->useGravity = true;
    tw.StepSeconds(0.5f);
    EXPECT_LT(shot->transform().position().y, 0.0f);
}

TEST_F(PhysicsFixture, KinematicBodyPushesDynamicOnes) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* pusher = Box("Pusher", {-2, 0.5f, 0}, {0.5f, 1, 2});
    Rigidbody* kin = Body(pusher, false, true);
    Rigidbody* crate = Body(Box("Crate", {0, 0.5f, 0}, {1, 1, 1}), true);
    for (int i = 0; i < 90; ++i) {
        // Each frame spans at least one fixed step, so a target is reached before the next is set.
        // Ninety moves of 2/45 take the pusher 4 units to x = 2, its front face to 2.25, well into
        // where the crate stood.
        kin->MovePosition(kin->position() + Vector3(2.0f / 45, 0, 0));
        tw.Step();
    }
    EXPECT_GT(crate->transform().position().x, 1.0f);
}

TEST_F(PhysicsFixture, DepenetrationIsCappedPerBody) {
    // Each call builds its own world, so the two caps are measured from the same starting overlap.
    // The result is the gap gained in one step, with the initial 0.5 taken off.
    auto separationAfterOneStep = [&](float cap) {
        ::Test::TestWorld w;
        GameObject* a = w.Create("A");
        a->AddComponent<BoxCollider>();
        GameObject* b = w.Create("B");
        b->transform().SetPosition({0.5f, 0, 0});
        b->AddComponent<BoxCollider>();
        for (GameObject* go : {a, b}) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->useGravity = false;
            rb->maxDepenetrationVelocity = cap;
        }
        w.world().time().fixedAccumulator = 0;
        w.Step();
        return b->transform().position().x - a->transform().position().x - 0.5f;
    };
    float gentle = separationAfterOneStep(0.1f);
    float hard = separationAfterOneStep(100.0f);
    // Both bodies may back away at the cap, so the gap grows by at most 2 * 0.1 * 0.02 = 0.004.
    EXPECT_LE(gentle, 2 * 0.1f * 0.02f + 1e-4f);
    // The larger cap must separate them much faster, which shows that the cap, not the solver,
    // held the gentle pair back.
    EXPECT_GT(hard, 4 * gentle);
}

TEST_F(PhysicsFixture, DestroyedBodiesAndDisabledCollidersLeaveNothingBehind) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<GameObject*> balls;
    for (int i = 0; i < 10; ++i) {
        GameObject* b = Ball("B" + std::to_string(i), {float(i), 0.4f, 0}, 0.5f);
        Body(b, true);
        balls.push_back(b);
    }
    tw.Step(5);
    // The floor has a collider but no body, so it is not counted.
    EXPECT_EQ(PhysicsWorld::Current().bodyCount(), 10u);
    for (size_t i = 0; i < balls.size(); i += 2)
        tw.world().Destroy(balls[i]);
    balls[1]->GetComponent<SphereCollider>()->SetEnabled(false);
    balls[3]->GetComponent<Rigidbody>()->SetEnabled(false);
    Vector3 parked = balls[3]->transform().position();
    tw.StepSeconds(1.0f);
    // Balls 1, 3, 5, 7 and 9 outlive the destruction. Number 3 has lost its body, leaving four
    // bodies; number 1 has lost its collider, leaving four ball colliders beside the floor's.
    EXPECT_EQ(PhysicsWorld::Current().bodyCount(), 4u);
    EXPECT_EQ(PhysicsWorld::Current().colliderCount(), 1u + 4u);
    // Without its collider the body falls through the floor; without its body the ball stays put.
    EXPECT_LT(balls[1]->transform().position().y, 0.0f);
    EXPECT_EQ(balls[3]->transform().position(), parked);
    EXPECT_GT(balls[5]->transform().position().y, 0.3f);
}

} // namespace
} // namespace PhysicsTest
