/*
 * Checks trigger enter and exit events when colliders cross, are switched off and on, or are
 * destroyed inside a callback. The parameterised test drives a mover over a zone and back, and
 * compares the full event logs of both sides. The other two tests start with the shapes already
 * overlapping, then change the zone's collider or let a handler remove the balls. Events are read
 * only after the world has stepped.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

// How the mover gets across the zone at x = 0 and back again.
enum class Drive { Velocity, Transform, MovePosition };

// One row of the crossing test. Exactly one of the two shapes is a trigger, so zoneTrigger also
// decides the mover's collider.
struct TriggerCase {
    const char* name;
    bool zoneTrigger; // the zone is a trigger (else the mover carries one)
    bool moverBody;   // the mover has a rigid body
    bool moverKinematic;
    bool triggerOnChild; // the mover's collider sits on a child object
    Drive drive;
    bool expectEvents;
};

class TriggerCases : public PhysicsFixture, public ::testing::WithParamInterface<TriggerCase> {};

// The mover goes from x = -3 to 3 and back. With a zone half-width of 0.5 and a radius of 0.25,
// they overlap while its centre is between -0.75 and 0.75, so both ends of the trip are well
// clear.
TEST_P(TriggerCases, EnterOncePerOverlapAndAgainAfterExit) {
    const TriggerCase& tc = GetParam();
    GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, tc.zoneTrigger);
    auto* zoneLog = zone->AddComponent<Recorder>();

    GameObject* mover = Make("Mover", {-3, 0, 0});
    GameObject* shapeHolder = tc.triggerOnChild ? Make("MoverPart", {-3, 0, 0}, &mover->transform()) : mover;
    auto* sphere = shapeHolder->AddComponent<SphereCollider>();
    sphere->radius = 0.25f;
    sphere->isTrigger = !tc.zoneTrigger;
    // Without a body rb stays null, and the two drives that need one then do nothing.
    Rigidbody* rb = tc.moverBody ? Body(mover, false, tc.moverKinematic) : nullptr;
    auto* moverLog = mover->AddComponent<Recorder>();

    auto travel = [&](float dir) {
        // 3 units per second for 2 seconds: across the zone, well past it.
        for (int frame = 0; frame < 90; ++frame) {
            // The velocity is set again before each step, so the speed holds whatever the step
            // does to it.
            if (tc.drive == Drive::Velocity && rb) rb->SetVelocity({3 * dir, 0, 0});
            if (tc.drive == Drive::Transform)
                mover->transform().SetPosition(mover->transform().position() +
                                               Vector3(3 * dir / 45.0f, 0, 0));
            if (tc.drive == Drive::MovePosition && rb)
                rb->MovePosition(rb->position() + Vector3(3 * dir / 45.0f, 0, 0));
            tw.Step();
        }
    };
    travel(+1);
    travel(-1);

    // Events name the object that holds the collider, which is the child when the shape sits
    // there, not the object with the body.
    std::string other = tc.triggerOnChild ? "MoverPart" : "Mover";
    if (!tc.expectEvents) {
        EXPECT_TRUE(zoneLog->events.empty());
        EXPECT_TRUE(moverLog->events.empty());
        return;
    }
    // Comparing whole lists also catches repeated events and wrong order, which a count of enters
    // would miss.
    std::vector<std::string> expectedZone = {"TriggerEnter " + other, "TriggerExit " + other,
                                             "TriggerEnter " + other, "TriggerExit " + other};
    EXPECT_EQ(zoneLog->events, expectedZone);
    std::vector<std::string> expectedMover = {"TriggerEnter Zone", "TriggerExit Zone", "TriggerEnter Zone",
                                              "TriggerExit Zone"};
    // The body's object hears about its child's trigger too.
    EXPECT_EQ(moverLog->events, expectedMover);
}

// The last row is the only one without a body on either side, and the only one that expects
// silence.
INSTANTIATE_TEST_SUITE_P(Physics, TriggerCases,
                         ::testing::Values(TriggerCase{"DynamicBodyThroughStaticTrigger", true, true, false,
                                                       false, Drive::Velocity, true},
                                           TriggerCase{"KinematicBodyThroughStaticTrigger", true, true, true,
                                                       false, Drive::Transform, true},
                                           TriggerCase{"KinematicBodyCarriesTriggerOverStaticSolid", false,
                                                       true, true, true, Drive::Transform, true},
                                           TriggerCase{"KinematicMovePositionCarriesTrigger", false, true,
                                                       true, true, Drive::MovePosition, true},
                                           TriggerCase{"DynamicBodyCarriesTriggerOverStaticSolid", false,
                                                       true, false, true, Drive::Velocity, true},
                                           TriggerCase{"StaticTriggerMovedOverStaticSolidIsSilent", false,
                                                       false, false, false, Drive::Transform, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, DisabledTriggerLeavesTheWorldAndComesBack) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    Body(ball);
    auto* log = ball->AddComponent<Recorder>();
    tw.Step(3);
    ASSERT_EQ(log->Count("TriggerEnter"), 1);

    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    tw.Step(3);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    // The ray runs down at x = 0.8, inside the zone's half-width of 1 but outside the ball's
    // radius of 0.25, so only the zone could be hit. Collide makes the query include triggers;
    // without it a miss would prove nothing.
    EXPECT_FALSE(
        Physics::Raycast({0.8f, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, QueryTriggerInteraction::Collide));

    zone->GetComponent<BoxCollider>()->SetEnabled(true);
    tw.Step(3);
    // The count is cumulative: the second enter comes from enabling the collider again, though the
    // ball never left by moving.
    EXPECT_EQ(log->Count("TriggerEnter"), 2);
}

// A trigger handler that destroys, deactivates and spawns while the step's callbacks are running.
class Havoc final : public Component {
    DR_COMPONENT(Havoc)
public:
    GameObject* spawnTemplate = nullptr;
    int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        // The object is used again on the next line, so this relies on Destroy not freeing it at
        // once.
        world().Destroy(&other.gameObject());
        other.gameObject().SetActive(false);
        if (spawnTemplate) world().Instantiate(*spawnTemplate, Vector3(0, 5, 0), Math::Identity);
    }
};

TEST_F(PhysicsFixture, ObjectsDestroyedOrSpawnedInsideCallbacksAreSafe) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {6, 1, 6}, true);
    auto* havoc = zone->AddComponent<Havoc>();
    // The template gets neither a Body call nor a Recorder, and its copies appear at y 5, far
    // above the zone's top at 0.5. They therefore add nothing to the enter or Recorder counts.
    GameObject* proto = Ball("Proto", {0, 50, 0}, 0.2f);
    havoc->spawnTemplate = proto;
    for (int i = 0; i < 20; ++i) {
        // All twenty start inside the zone: x runs from -2.0 to 1.8, and the highest, at y 0.6,
        // reaches down to 0.4. Neighbours overlap each other too, so pairs between balls must also
        // be cleaned up.
        GameObject* b = Ball("Ball" + std::to_string(i), {-2.0f + 0.2f * i, 0.3f * (i % 3), 0}, 0.2f);
        Body(b);
        b->AddComponent<Recorder>();
    }
    tw.Step(10);
    EXPECT_EQ(havoc->enters, 20);
    EXPECT_EQ(tw.scene().template FindObjectsOfType<Recorder>().size(), 0u);
    EXPECT_EQ(PhysicsWorld::Current().touchingPairCount(), 0u);
}

} // namespace
} // namespace PhysicsTest
