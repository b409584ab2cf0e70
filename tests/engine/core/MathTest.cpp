/*
 * Checks the engine's basics by comparing results with values worked out by hand: math helpers,
 * planes, transform hierarchies, seeded random numbers, per-frame input and the log's memory sink.
 * The math and random tests call static functions directly, while the transform, input and log
 * tests first build a TestWorld. In the transform tests a parent is changed and the child is read
 * afterwards, so pose and version must reflect changes made higher up. Input is queued before a
 * Step and then queried through the global Input functions, which makes the order of queueing,
 * stepping and asking significant.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Compares per component with an absolute tolerance, because rotations go through trigonometry and
// rarely land on exact floats. The checks are non-fatal, so a mismatch in x still lets y and z be
// reported.
void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathHelpers, RotationsFollowTheLeftHandedConvention) {
    ExpectVec(Math::AngleAxis(90, Math::Up) * Math::Forward, Math::Right);
    ExpectVec(Math::Euler(0, 90, 0) * Math::Forward, Math::Right);
    ExpectVec(Math::Euler(90, 0, 0) * Math::Forward, Math::Down);
    // The direction has length √2, so the expected forward is normalized. It is also horizontal,
    // which is why the up axis stays exactly up; a tilted direction would tilt it too.
    Quaternion look = Math::LookRotation({1, 0, 1});
    ExpectVec(look * Math::Forward, Math::Normalized({1, 0, 1}));
    ExpectVec(look * Math::Up, Math::Up);
    ExpectVec(Math::FromToRotation(Math::Up, Math::Forward) * Math::Up, Math::Forward);
    // Going to a quaternion and back accumulates more rounding error, hence the tolerance ten
    // times looser than the default.
    Vector3 e = Math::EulerAngles(Math::Euler(10, 20, 30));
    ExpectVec(e, {10, 20, 30}, 1e-3f);
}

TEST(MathHelpers, TowardsAnglesAndReflect) {
    struct Case {
        float current, target, expected;
    };
    // The result is the shortest signed turn, with a half turn reported as positive. From 10 to
    // 350 the raw difference 340 wraps to -20; from 90 to -90 the raw -180 becomes 180.
    for (Case c : {Case{10, 350, -20}, Case{350, 10, 20}, Case{0, 180, 180}, Case{90, -90, 180}})
        EXPECT_FLOAT_EQ(Math::DeltaAngle(c.current, c.target), c.expected);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // A full step would give 12, so the result stops at the target instead of overshooting.
    EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    ExpectVec(Math::MoveTowards(Vector3(0), Vector3(0, 0, 10), 4), {0, 0, 4});
    ExpectVec(Math::Reflect(Math::Normalized({1, -1, 0}), Math::Up), Math::Normalized({1, 1, 0}));
    // The target is 90 degrees away and the step is capped at 30, so the angle from the start must
    // be 30.
    Quaternion q = Math::RotateTowards(Math::Identity, Math::Euler(0, 90, 0), 30);
    EXPECT_NEAR(Math::Angle(Math::Identity, q), 30.0f, 1e-3f);
    EXPECT_NEAR(Math::SignedAngle(Math::Forward, Math::Right, Math::Up), 90.0f, 1e-4f);
}

TEST(MathHelpers, PlanesClassifyAndCast) {
    // The plane lies at y = 2 facing up. A point at y = 5 is therefore 3 in front of it, y = 1 is
    // behind it, and a ray going down from y = 10 travels 8 before it hits.
    Plane p(Math::Up, Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_FALSE(p.GetSide({0, 1, 0}));
    float enter = 0;
    ASSERT_TRUE(p.Raycast({0, 10, 0}, Math::Down, enter));
    EXPECT_FLOAT_EQ(enter, 8.0f);
    Plane tri({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    ExpectVec(tri.normal, Math::Back); // clockwise as seen from -Z faces -Z
}

TEST(MathHelpers, TransformHierarchyComposesAndKeepsWorldPoseOnReparent) {
    TestWorld tw;
    auto* parent = tw.Create("p");
    auto* child = tw.Create("c", &parent->transform());
    parent->transform().SetPosition({1, 0, 0});
    parent->transform().SetRotation(Math::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0,0,1) doubles to (0,0,2), the 90
    // degree yaw turns it to (2,0,0), and the parent's position adds 1 in x.
    ExpectVec(child->transform().position(), {3, 0, 0});
    ExpectVec(child->transform().forward(), Math::Right);
    uint64_t v = child->transform().version();
    parent->transform().Translate({0, 1, 0}, true);
    EXPECT_GT(child->transform().version(), v) << "moving a parent moves its children";
    Vector3 before = child->transform().position();
    // Passing true keeps the world pose, so the child has to take over the parent's scale of 2 as
    // well as its position and rotation.
    child->transform().SetParent(nullptr, true);
    ExpectVec(child->transform().position(), before);
    ExpectVec(child->transform().lossyScale(), {2, 2, 2});
    ExpectVec(parent->transform().InverseTransformPoint(parent->transform().TransformPoint({1, 2, 3})),
              {1, 2, 3});
}

// Physics mirrors a pose again only when its version differs from the last one it saw, so every
// move above a transform must give it a number never seen before, however often a limb is moved
// unseen or a branch hops between parents; and moves made while nobody looked still compose.
TEST(MathHelpers, EveryMoveAboveATransformGivesItANewVersionAndItsPoseStaysRight) {
    TestWorld tw;
    auto* root = tw.Create("root");
    auto* limb = tw.Create("limb", &root->transform());
    auto* hand = tw.Create("hand", &limb->transform());
    auto* other = tw.Create("other");
    hand->transform().SetLocalPosition({0, 0, 1});
    std::vector<uint64_t> seen{hand->transform().version()};
    // Searches the whole history and not just the last entry, so falling back to an older number
    // fails as well. The initial version is in the list before the first move.
    auto fresh = [&](const char* what) {
        uint64_t v = hand->transform().version();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), v), 0) << what;
        seen.push_back(v);
    };
    // Moved twice before anybody reads the hand, at two levels above it.
    limb->transform().SetLocalPosition({1, 0, 0});
    root->transform().SetLocalPosition({0, 5, 0});
    limb->transform().SetLocalPosition({2, 0, 0});
    ExpectVec(hand->transform().position(), {2, 5, 1});
    fresh("the limb and the root moved");
    root->transform().SetLocalRotation(Math::Euler(0, 90, 0));
    fresh("the root turned");
    // The hand's offset from the root is (2,0,1). The yaw maps x to -z and z to x, giving
    // (1,0,-2), and the root's height of 5 is added on top.
    ExpectVec(hand->transform().position(), {1, 5, -2});
    // A parent with a long history, then back: versions go on, never back.
    for (int i = 0; i < 50; ++i)
        other->transform().SetLocalPosition({float(i), 0, 0});
    // Passing false keeps the local pose, so the limb jumps in the world: the new parent's last x
    // is 49, plus the limb's 2, plus the hand's 1 in z.
    limb->transform().SetParent(&other->transform(), false);
    fresh("the limb moved under another parent");
    ExpectVec(hand->transform().position(), {51, 0, 1});
    limb->transform().SetParent(&root->transform(), false);
    fresh("the limb came back");
    // The world pose is kept here, yet a new version is still demanded: a change of parent counts
    // as a move even when nothing shifts.
    limb->transform().SetParent(nullptr, true);
    fresh("the limb became a root");
    hand->transform().SetParent(&other->transform(), true);
    fresh("the hand moved to another parent");
    other->transform().SetLocalPosition({0, 0, 0});
    fresh("its new parent moved");
}

TEST(SharedRandom, SeededRangesHonourTheirBounds) {
    Random::InitState(42);
    int first = Random::Range(0, 50);
    bool sawLow = false, sawHigh = false;
    // With 50 possible values, 5000 draws give about 100 hits per value, enough for both ends of
    // the integer range to turn up.
    for (int i = 0; i < 5000; ++i) {
        int r = Random::Range(0, 50);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 50) << "integer upper bound is exclusive";
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        sawLow |= r == 0;
        sawHigh |= r == 49;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range returns its lower bound, although the upper bound is otherwise exclusive.
    EXPECT_EQ(Random::Range(5, 5), 5);
    // Thousands of draws lie between the two seedings, so a match shows that seeding resets the
    // whole state.
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 50), first) << "same seed, same sequence";
}

TEST(FrameInput, TapIsDownOneFrameAndUpTheNext) {
    TestWorld tw;
    tw.Tap({100, 200});
    tw.PressKey(KeyCode::E);
    // Queued input becomes visible with this step. The tap and the key press also release
    // themselves, since the test queues no release before the next step.
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 200));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::N));
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::E));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
    // The up state is an edge too and lasts a single frame.
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(EngineLog, MemorySinkKeepsLevelsAndTexts) {
    TestWorld tw;
    Log::Info("GameManager: Level Loaded");
    Log::Warning("careful");
    Log::Error("Banner Loading Failed with error msg: ");
    EXPECT_TRUE(Log::Contains("GameManager: Level Loaded", LogLevel::Info));
    // The text was logged, but as a warning, so the level filter must reject it.
    EXPECT_FALSE(Log::Contains("careful", LogLevel::Error));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_EQ(Log::Entries().back().text, "Banner Loading Failed with error msg: ");
}

} // namespace
