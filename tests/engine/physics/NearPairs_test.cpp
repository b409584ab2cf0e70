// A capsule and a box whose boxes overlap are tested cheaply for being apart before Bullet's
// general test runs: a capsule that meets a box at any angle must still land on it, and one close
// beside it must touch nothing.
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

namespace PhysicsTest {
namespace {

struct Landing {
    const char* name;
    Vector3 boxEuler;     // degrees
    Vector3 capsuleEuler; // degrees
};

class NearPairs : public PhysicsFixture, public ::testing::WithParamInterface<Landing> {};

TEST_P(NearPairs, ACapsuleDroppedOnATurnedBoxLandsOnItAndNeverEntersIt) {
    const Landing& c = GetParam();
    const Vector3 half(0.6f, 0.25f, 0.4f);
    GameObject* block = Box("Block", {0, 0, 0}, half * 2.0f);
    block->transform().SetRotation(Math::Euler(c.boxEuler));
    GameObject* limb = Make("Limb", {0.05f, 1.2f, 0.03f});
    limb->transform().SetRotation(Math::Euler(c.capsuleEuler));
    auto* part = limb->AddComponent<CapsuleCollider>();
    part->radius = 0.06f;
    part->height = 0.5f;
    Body(limb, true);
    auto* recorder = limb->AddComponent<Recorder>();
    float deepest = 1e9f; // how far inside the block the capsule's centre got, in units of the box
    for (int frame = 0; frame < 45 * 2; ++frame) {
        tw.Step();
        Vector3 local = block->transform().InverseTransformPoint(limb->transform().position());
        deepest = std::min(deepest, std::max({std::fabs(local.x) / half.x, std::fabs(local.y) / half.y,
                                              std::fabs(local.z) / half.z}));
    }
    EXPECT_GE(recorder->Count("CollisionEnter Block"), 1);
    EXPECT_GT(deepest, 1.0f) << "the capsule went into the box";
}

INSTANTIATE_TEST_SUITE_P(Angles, NearPairs,
                         ::testing::Values(Landing{"Flat", {0, 0, 0}, {0, 0, 90}},
                                           Landing{"Upright", {0, 0, 0}, {0, 0, 0}},
                                           Landing{"OnAnEdge", {0, 0, 45}, {0, 90, 90}},
                                           Landing{"OnACorner", {35, 0, 45}, {20, 30, 70}},
                                           Landing{"Across", {0, 30, 0}, {90, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, ACapsuleBesideABoxCornerTouchesNothingAndOneOnItsFaceDoes) {
    // Their boxes overlap, the shapes do not: the capsule lies along the box's turned corner.
    GameObject* block = Box("Block", {0, 0, 0}, {1, 1, 1});
    block->transform().SetRotation(Math::Euler({0, 45, 0}));
    GameObject* apart = Make("Apart", {0.62f, 0, 0.62f});
    auto* a = apart->AddComponent<CapsuleCollider>();
    a->radius = 0.1f;
    a->height = 0.8f;
    a->isTrigger = true;
    GameObject* touching = Make("Touching", {0.75f, 0, 0});
    auto* t = touching->AddComponent<CapsuleCollider>();
    t->radius = 0.1f;
    t->height = 0.8f;
    t->isTrigger = true;
    Body(apart, false, true);
    Body(touching, false, true);
    auto* apartSeen = apart->AddComponent<Recorder>();
    auto* touchingSeen = touching->AddComponent<Recorder>();
    tw.Step(3);
    EXPECT_EQ(apartSeen->Count("TriggerEnter Block"), 0);
    EXPECT_EQ(touchingSeen->Count("TriggerEnter Block"), 1);
}

} // namespace
} // namespace PhysicsTest
