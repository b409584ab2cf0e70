/*
 * Sends bodies into walls and floors and checks which collision callbacks arrive, on which
 * objects, and with what contact normals. A Recorder on an object keeps what it heard for the
 * checks after stepping, while Bouncer acts inside the callback and sets a new velocity there, so
 * its later flight depends on the normal it was handed. Normals point from the surface towards the
 * object that receives the callback. The layer test changes a global setting, which the fixture
 * resets around each test.
 */
#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

// Flies straight without gravity and bounces off what it hits, as the game's disc does: the stored
// direction is reflected about the first contact's normal.
class Bouncer final : public Component {
    DR_COMPONENT(Bouncer)
public:
    Vector3 direction{0};
    float speed = 0;
    std::vector<Vector3> normals;
    std::vector<Vector3> reflected;
    // The direction is kept apart from the body because the body's own velocity may already have
    // been changed by the impact when the callback reads it.
    void Launch(const Vector3& d, float s) {
        direction = d;
        speed = s;
        GetComponent<Rigidbody>()->SetVelocity(d * s);
    }
    void OnCollisionEnter(const Collision& c) override {
        // A collision without contact points has no normal to reflect about, so the flight is left
        // alone.
        if (c.contactCount() == 0) return;
        Vector3 n = c.GetContact(0).normal;
        normals.push_back(n);
        // Reflecting (0.6, -0.8, 0) about (0, 1, 0) gives (0.6, 0.8, 0). The length stays 1, so
        // multiplying by speed below restores the launch speed after each bounce.
        direction = Math::Reflect(direction, n);
        reflected.push_back(direction);
        GetComponent<Rigidbody>()->SetVelocity(direction * speed);
    }
};

struct WallCase {
    const char* name;
    CollisionDetectionMode mode;
    bool reported;
};

class FastSphere : public PhysicsFixture, public ::testing::WithParamInterface<WallCase> {};

// 20 units per second at 45 frames per second: 0.4 units per 0.02 s step, more than the wall's
// thickness plus the sphere's diameter.
TEST_P(FastSphere, ThroughThinWall) {
    GameObject* wall = Box("Wall", {0, 0, 0}, {4, 4, 0.2f});
    (void)wall;
    // Steps of 0.4 from -2.2 put the centre at -0.2 and then 0.2. The ball touches the wall only
    // within 0.15 of z = 0, so both places are clear of it and testing positions alone sees
    // nothing.
    GameObject* ball = Ball("Ball", {0, 0, -2.2f}, 0.05f);
    Rigidbody* rb = Body(ball);
    rb->collisionDetectionMode = GetParam().mode;
    auto* log = ball->AddComponent<Recorder>();
    rb->SetVelocity({0, 0, 20});
    tw.StepSeconds(0.5f);

    if (GetParam().reported) {
        EXPECT_EQ(log->Count("CollisionEnter Wall"), 1) << "one hit, however many manifolds Bullet made";
        EXPECT_LT(ball->transform().position().z, 0.0f) << "tunnelled";
        ASSERT_FALSE(log->enters.empty());
        // The wall's near face looks back along -z at the approaching ball.
        EXPECT_NEAR(log->enters[0].GetContact(0).normal.z, -1.0f, 1e-3f);
    } else {
        EXPECT_EQ(log->Count("CollisionEnter"), 0);
        // Unhindered, the ball covers about 10 units in half a second, so passing z = 1 means it
        // went through rather than stopping at the wall.
        EXPECT_GT(ball->transform().position().z, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, FastSphere,
    ::testing::Values(WallCase{"Continuous", CollisionDetectionMode::Continuous, true},
                      WallCase{"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic, true},
                      WallCase{"DiscreteTunnels", CollisionDetectionMode::Discrete, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SurfaceCase {
    const char* name;
    Vector3 start;
    Vector3 direction; // unit
    Vector3 normal;    // of the surface it meets
    bool mesh;
};

class Reflect : public PhysicsFixture, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(Reflect, OffContactNormalIsExact) {
    const SurfaceCase& sc = GetParam();
    if (sc.mesh) {
        // A 10 x 10 quad in the XZ plane facing up.
        auto mesh = std::make_shared<Mesh>();
        // The winding decides which way the quad faces: the first triangle's edges (0, 0, 10) and
        // (10, 0, 10) have the cross product (0, 100, 0), which is up, and the second triangle
        // agrees.
        mesh->positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
        mesh->submeshes = {{0, 1, 2, 0, 2, 3}};
        GameObject* floor = Make("Floor", {0, 0, 0});
        floor->AddComponent<MeshCollider>()->sharedMesh = mesh;
    } else if (sc.normal.y > 0.5f) {
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 like the mesh floor.
        Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    } else {
        Box("Floor", {3.5f, 0, 0}, {1, 10, 10}); // a wall whose face at x = 3 looks down -x
    }
    GameObject* disc = Ball("Disc", sc.start, 0.25f);
    Body(disc);
    auto* bouncer = disc->AddComponent<Bouncer>();
    tw.Step();
    bouncer->Launch(sc.direction, 5);
    tw.StepSeconds(1.5f);

    // Exactly one hit is expected: a second would mean the disc was reported again while leaving,
    // and would turn its direction back.
    ASSERT_EQ(bouncer->normals.size(), 1u);
    Vector3 n = bouncer->normals[0];
    // Worked out here without Math::Reflect. For the wall, (0.8, 0, 0.6) on (-1, 0, 0) has a dot
    // product of -0.8 and gives (-0.8, 0, 0.6).
    Vector3 expected = sc.direction - 2.0f * glm::dot(sc.direction, sc.normal) * sc.normal;
    // The tolerance is tight because the stored direction feeds the next bounce, so small errors
    // in a normal would build up.
    EXPECT_NEAR(n.x, sc.normal.x, 1e-6f);
    EXPECT_NEAR(n.y, sc.normal.y, 1e-6f);
    EXPECT_NEAR(n.z, sc.normal.z, 1e-6f);
    EXPECT_NEAR(bouncer->reflected[0].x, expected.x, 1e-6f);
    EXPECT_NEAR(bouncer->reflected[0].y, expected.y, 1e-6f);
    EXPECT_NEAR(bouncer->reflected[0].z, expected.z, 1e-6f);
    // It flies off along the reflection, not along what the solver made of the impact.
    Vector3 v = disc->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::dot(Math::Normalized(v), expected), 1.0f, 1e-4f);
}

// The directions are built from 0.6 and 0.8, so they have unit length. The mesh case starts at z =
// 1 and meets the floor near (-1.44, 0, 1), away from the diagonal x = z that its two triangles
// share.
INSTANTIATE_TEST_SUITE_P(
    Physics, Reflect,
    ::testing::Values(SurfaceCase{"BoxFloor", {-2, 1, 0}, {0.6f, -0.8f, 0}, {0, 1, 0}, false},
                      SurfaceCase{"BoxWall", {1, 0, -1}, {0.8f, 0, 0.6f}, {-1, 0, 0}, false},
                      SurfaceCase{"MeshFloor", {-2, 1, 1}, {0.6f, -0.8f, 0}, {0, 1, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The body sits on Root and its only collider on the child Part, so one landing must be reported
// to both, while the floor hears of the collider that touched it.
TEST_F(PhysicsFixture, CollisionReachesColliderObjectAndBodyObjectWithOpposedNormals) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10})->AddComponent<Recorder>();
    GameObject* root = Make("Root", {0, 1, 0});
    Body(root, true);
    GameObject* part = Ball("Part", {0, 1, 0}, 0.25f);
    part->transform().SetParent(&root->transform());
    part->transform().SetLocalPosition({0, -0.2f, 0});
    auto* rootLog = root->AddComponent<Recorder>();
    auto* partLog = part->AddComponent<Recorder>();
    tw.StepSeconds(1.0f);

    // This relies on the floor's Recorder, the first one created, also being the first one found.
    auto* floorLog = tw.scene().template FindObjectsOfType<Recorder>()[0];
    ASSERT_EQ(rootLog->Count("CollisionEnter Floor"), 1);
    ASSERT_EQ(partLog->Count("CollisionEnter Floor"), 1);
    ASSERT_EQ(floorLog->Count("CollisionEnter Part"), 1);
    const Collision& onBall = partLog->enters[0];
    const Collision& onFloor = floorLog->enters[0];
    // A collision names the other side's body: the floor is told of Root's, and the ball gets null
    // because the floor has none.
    EXPECT_EQ(onFloor.rigidbody, root->GetComponent<Rigidbody>());
    EXPECT_EQ(onBall.rigidbody, nullptr);
    ASSERT_GT(onBall.contactCount(), 0);
    // A negative separation means the shapes overlap at that point.
    for (auto& p : onBall.contacts)
        EXPECT_LT(p.separation, 0.0f);
    EXPECT_NEAR(onBall.GetContact(0).normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(onFloor.GetContact(0).normal.y, -1.0f, 1e-4f);
    // Resting on the floor is one contact, not a flicker of enters and exits.
    EXPECT_EQ(partLog->Count("CollisionExit"), 0);
}

struct MatrixCase {
    const char* name;
    bool ignore;
    bool fallsThrough;
};

class LayerMatrix : public PhysicsFixture, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(LayerMatrix, DecidesWhetherLayersCollide) {
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->SetLayer(10);
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.25f);
    ball->SetLayer(9);
    Body(ball, true);
    auto* log = ball->AddComponent<Recorder>();
    // The rule is set after both objects have their layers and before the first step, so no
    // contact can arise under the default rule.
    Physics::IgnoreLayerCollision(9, 10, GetParam().ignore);
    tw.StepSeconds(1.5f);
    // A ball that falls freely for 1.5 s drops about 11 units, while one resting on the floor
    // stays near 0.25, so -2 separates the two clearly.
    EXPECT_EQ(ball->transform().position().y < -2.0f, GetParam().fallsThrough);
    EXPECT_EQ(log->Count("CollisionEnter"), GetParam().fallsThrough ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Physics, LayerMatrix,
                         ::testing::Values(MatrixCase{"Collide", false, false},
                                           MatrixCase{"Ignored", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace PhysicsTest
