/*
 * Asks the physics world about rays, box sweeps and sphere overlaps, and compares the nearest or
 * collected hits with distances worked out from the shapes. Lane lays out a row of targets once
 * for the filter tests, while the others build their own few shapes. Several tests query without
 * stepping, because a query must first bring over the transforms that moved since the last one.
 * Changed collider fields are different and wait for a full sync.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

// Along +z from the origin: a floor tile (layer 10) at z 2, a sliceable part (layer 9) at z 4, a
// trigger on layer 9 at z 6 and a body whose two parts sit on layers 0 and 11 at z 8.
class Lane : public PhysicsFixture {
protected:
    // The base resets the settings first. The two body parts are placed in world space and then
    // parented, and the closing step brings the whole row into the physics world before any query.
    void SetUp() override {
        PhysicsFixture::SetUp();
        Box("Tile", {0, 0, 2}, {1, 1, 0.2f})->SetLayer(10);
        Box("Part", {0, 0, 4}, {1, 1, 0.2f})->SetLayer(9);
        Box("Sensor", {0, 0, 6}, {1, 1, 0.2f}, true)->SetLayer(9);
        GameObject* body = Make("Body", {0, 0, 8});
        Body(body, false, true);
        GameObject* front = Box("Front", {0, 0, 7.9f}, {1, 1, 0.1f});
        front->transform().SetParent(&body->transform());
        GameObject* back = Box("Back", {0, 0, 8.5f}, {1, 1, 0.1f});
        back->transform().SetParent(&body->transform());
        back->SetLayer(11);
        tw.Step();
    }
};

struct QueryCase {
    const char* name;
    bool sweep;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    const char* first; // expected nearest hit, or "" for none
};

// Rays and sweeps share the same expectations, so a filter that works for one and not for the
// other shows up as a single failing case.
class LaneQueries : public Lane, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(LaneQueries, LayerMaskChoosesTheHit) {
    const QueryCase& q = GetParam();
    RaycastHit hit;
    // The box is given by half its size, so its front face starts 0.1 ahead of the origin.
    bool any = q.sweep ? Physics::BoxCast({0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, hit, Math::Identity, 100,
                                          q.mask, q.triggers)
                       : Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, q.mask, q.triggers);
    if (std::string(q.first).empty()) {
        EXPECT_FALSE(any);
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.collider->name(), q.first);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    // A sweep measures how far the box travels, not how far the hit lies from its centre: the
    // tile's face at z = 1.9 is 1.9 away for a ray and 1.8 for the box.
    EXPECT_NEAR(hit.distance, Math::Distance(Vector3(0), hit.point) - (q.sweep ? 0.1f : 0.0f), 2e-3f);
    // The collider stays the part that was hit, but the transform is the body's when there is one:
    // hitting Front gives Body's transform.
    EXPECT_EQ(hit.transform, hit.rigidbody ? &hit.rigidbody->transform() : &hit.collider->transform());
}

// Masks hold one bit per layer: L(9) is 512, and ~L(9) means every layer but 9.
constexpr LayerMask L(int layer) { return 1 << layer; }
const auto kCollide = QueryTriggerInteraction::Collide;
const auto kIgnore = QueryTriggerInteraction::Ignore;

// Filtering has to happen before the nearest hit is chosen: with L(11) the ray must pass Tile,
// Part and even Front, which belongs to the same body, to report Back. Each part answers for its
// own layer and not for its body's.
INSTANTIATE_TEST_SUITE_P(
    Physics, LaneQueries,
    ::testing::Values(QueryCase{"RayAll", false, Physics::AllLayers, kCollide, "Tile"},
                      QueryCase{"RaySliceable", false, L(9), kCollide, "Part"},
                      QueryCase{"RayFloorOnly", false, L(10), kCollide, "Tile"},
                      QueryCase{"RayBodyPartByItsOwnLayer", false, L(11), kCollide, "Back"},
                      QueryCase{"RayBodyPartDefaultLayer", false, L(0), kCollide, "Front"},
                      QueryCase{"RayNothingOnLayer", false, L(5), kCollide, ""},
                      QueryCase{"SweepAll", true, Physics::AllLayers, kCollide, "Tile"},
                      QueryCase{"SweepSliceable", true, L(9), kCollide, "Part"},
                      QueryCase{"SweepBodyPartByItsOwnLayer", true, L(11), kCollide, "Back"},
                      QueryCase{"SweepNothingOnLayer", true, L(3), kIgnore, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lane, TriggersAreSeenOrSkippedAsAsked) {
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits)
            out.push_back(h.collider->name());
        return out;
    };
    std::vector<std::string> withTriggers = {"Part", "Sensor"};
    std::vector<std::string> without = {"Part"};
    // Whole lists are compared, so the order counts too: the nearer Part must come before Sensor.
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, L(9), kCollide)), withTriggers);
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, L(9), kIgnore)), without);
    EXPECT_EQ(names(Physics::BoxCastAll({0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, Math::Identity, 100, L(9),
                                        kIgnore)),
              without);
    // A query that is not told how to treat triggers falls back on this global switch; the fixture
    // restores it afterwards.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, L(9))), without);
}

TEST_F(Lane, SweepsAreBoundedAndSkipWhatTheyStartIn) {
    RaycastHit hit;
    // The box needs 1.8 units to reach the tile, so a limit of 1.5 stops it short.
    EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, hit, Math::Identity, 1.5f));
    EXPECT_FALSE(Physics::BoxCast({0, 0, 2}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, hit, Math::Identity, 0.0f))
        << "a zero-length sweep finds nothing";
    // The box starts inside the tile, which must be skipped rather than reported at distance 0;
    // the next thing in its way is Part.
    ASSERT_TRUE(Physics::BoxCast({0, 0, 2}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, hit, Math::Identity, 10.0f));
    EXPECT_EQ(hit.collider->name(), "Part");
}

TEST_F(PhysicsFixture, StaticCollidersFollowTheirTransformAndScale) {
    GameObject* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    // No step has run yet: the query itself has to bring the new box in.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    box->transform().SetLocalScale({1, 1, 4});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    // Scaling stretches the depth to 4, so the near face moves from 4.5 to 5 - 2 = 3.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    box->transform().SetPosition({0, 0, 10});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    // At z = 10 the same half depth of 2 puts the near face at 8.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    box->GetComponent<BoxCollider>()->center = {0, 0, -0.25f}; // local units: one world unit nearer
    // An authored field changed without a move reaches queries with the next full sync (every
    // step makes one); queries themselves only bring over what moved.
    PhysicsWorld::Current().SyncFromScene();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    // The centre offset is scaled as well: -0.25 * 4 moves the face from 8 to 7.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    box->SetActive(false);
    // Deactivating the object takes effect in the next query, without a full sync.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
}

TEST_F(PhysicsFixture, OverlapSphereFindsCollidersInReach) {
    Ball("Near", {1, 0, 0}, 0.5f);
    Ball("Far", {5, 0, 0}, 0.5f);
    Ball("Sensor", {0, 1, 0}, 0.5f, true)->SetLayer(9);
    auto found = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    // Near reaches in to 0.5 from the origin and so does Sensor, while Far stays 4.5 away.
    // Triggers count here because nothing asks to leave them out.
    EXPECT_EQ(found.size(), 2u);
    // Sensor drops out here by its layer, and in the next check by being a trigger.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~L(9)).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::AllLayers, kIgnore).size(), 1u);
    // A radius that is not a number must give an empty answer.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, std::nanf("")).empty());
}

// Rays against spheres, capsules and boxes (turned, scaled, on kinematic bodies like ragdoll bones)
// land on the true surface, and a ray that starts inside a shape passes out of it unseen.
struct ShapeRay {
    const char* name;
    Vector3 origin, direction;
    float distance; // < 0: no hit
    Vector3 normal;
};

class PrimitiveRays : public PhysicsFixture, public ::testing::WithParamInterface<ShapeRay> {};

TEST_P(PrimitiveRays, HitTheTrueSurface) {
    const ShapeRay& r = GetParam();
    // A capsule lying along x (radius 0.5, 3 long) at z 5, turned 90 degrees about y so it runs along z.
    GameObject* cap = Make("Capsule", {0, 0, 5});
    cap->transform().SetRotation(Math::Euler(0, 90, 0));
    auto* c = cap->AddComponent<CapsuleCollider>();
    c->radius = 0.5f;
    // The height includes the round ends, so the turned capsule runs from z = 3.5 to 6.5.
    c->height = 3;
    c->direction = 0;
    Body(cap, false, true);
    // The scale doubles the radius to 1, so the ball's lowest point is at y = -1.
    Ball("Ball", {4, 0, 0}, 0.5f)->transform().SetLocalScale({2, 2, 2});
    GameObject* box = Box("Box", {0, 4, 0}, {1, 1, 1});
    box->transform().SetRotation(Math::Euler(0, 0, 45));
    RaycastHit hit;
    bool any = Physics::Raycast(r.origin, r.direction, hit, 100);
    if (r.distance < 0) {
        // The message is evaluated only when the check fails, which means there was a hit, so the
        // collider is not read after a miss.
        EXPECT_FALSE(any) << hit.collider->name();
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, r.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, r.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, r.normal.z, 1e-3f);
}

// The side ray goes from x = -3 to the surface at -0.5, a distance of 2.5, and the ray from inside
// must not report the far wall. The box case strikes the lower edge exactly, half a diagonal
// (about 0.707) below the centre at y = 4; two faces meet there, and the expected normal is that
// of the one looking towards -x.
INSTANTIATE_TEST_SUITE_P(
    Physics, PrimitiveRays,
    ::testing::Values(ShapeRay{"CapsuleSide", {-3, 0, 5}, {1, 0, 0}, 2.5f, {-1, 0, 0}},
                      ShapeRay{"CapsuleEnd", {0, 0, 0}, {0, 0, 1}, 3.5f, {0, 0, -1}},
                      ShapeRay{"CapsuleFromInside", {0, 0, 5}, {1, 0, 0}, -1, {}},
                      ShapeRay{"CapsuleMissedPastItsEnd", {-3, 0.4f, 6.9f}, {1, 0, 0}, -1, {}},
                      ShapeRay{"ScaledBall", {4, -5, 0}, {0, 1, 0}, 4.0f, {0, -1, 0}},
                      ShapeRay{"TurnedBoxCorner",
                               {0, 0, 0},
                               {0, 1, 0},
                               4.0f - std::sqrt(0.5f),
                               {-std::sqrt(0.5f), -std::sqrt(0.5f), 0}},
                      ShapeRay{"Nothing", {0, -1, 0}, {0, -1, 0}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bone is never stepped, so each new distance can only come from the query noticing the move:
// directly, through the parent, or through the body.
TEST_F(PhysicsFixture, QueriesSeeBonesMovedSinceTheLastOneWithoutAStep) {
    GameObject* root = Make("Figure", {0, 0, 5});
    GameObject* arm = Box("Arm", {0, 0, 5}, {1, 1, 1});
    arm->transform().SetParent(&root->transform());
    Body(arm, false, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Asking again with nothing moved covers the case where there is nothing to bring over.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100)); // nothing moved: same answer
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Only the parent's transform is written. The arm keeps its offset and lands at z = 9, with
    // its near face at 8.5.
    root->transform().SetPosition({0, 0, 9}); // the parent moves, carrying the bone
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    // A kinematic body's move must be visible to queries at once, before a step carries it out:
    // the near face is at 3 - 0.5 = 2.5.
    arm->GetComponent<Rigidbody>()->MovePosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

// A step moves bodies after Bullet last placed them in its broadphase: a query after the step,
// or after the body was sent to sleep where the step left it, must still find it there.
TEST_F(PhysicsFixture, QueriesFindBodiesWhereTheLastStepLeftThemAwakeOrAsleep) {
    GameObject* ball = Ball("Ball", {0, 0, 5}, 0.5f);
    Rigidbody* rb = Body(ball);
    rb->SetVelocity({100, 0, 0}); // two metres a step: more than the ball's size
    // Looks along z at a given x, so a hit means the ball is at that x within its radius of 0.5,
    // and a stale position two units back cannot pass for the present one.
    auto along = [&](float x, RaycastHit& hit) { return Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit, 100); };
    RaycastHit hit;
    for (int frame = 0; frame < 10; ++frame) {
        tw.Step();
        const float x = ball->transform().position().x;
        ASSERT_TRUE(along(x, hit)) << "frame " << frame << " at x=" << x;
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    }
    // Ten frames have carried the ball at least 20 units away, so a hit here would come from a
    // place it has left.
    EXPECT_FALSE(along(0, hit)) << "nothing is left where the ball started";
    tw.Step();
    // Sleep comes right after a step, when the body has moved but may not have been placed again.
    // The next step leaves it where it is, and the query must still find it there.
    rb->Sleep();
    tw.Step();
    const float x = ball->transform().position().x;
    ASSERT_TRUE(along(x, hit)) << "asleep at x=" << x;
    EXPECT_FALSE(along(x - 2.0f, hit)) << "nor a step behind it";
}

} // namespace
} // namespace PhysicsTest
