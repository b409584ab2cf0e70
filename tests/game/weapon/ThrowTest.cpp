// Tap to throw through the shipped player prefab: the release waits the hand's throw delay on
// real time, a second tap during the wait adds no disc, and a fresh disc is in the hand 0.2 s of
// game time after each throw.
#include "tests/game/weapon/DiscFixture.h"

namespace DiscTest {
namespace {

TEST(DiscThrow, ReleaseWaitsTheThrowDelayOnRealTimeWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.2f}) {
        DiscLevel l;
        ASSERT_NE(l.shooter, nullptr);
        Time::SetTimeScale(scale);
        l.StartLevel();
        // The hand is empty until 0.2 s of game time after start: a tap now throws nothing.
        l.tw.Tap(l.ScreenOf({0, 0, 8}));
        l.tw.Step(3);
        EXPECT_FALSE(l.shooter->PreparingThrow());
        ASSERT_TRUE(l.tw.StepUntil([&] { return l.shooter->ActiveWeapon() != nullptr; }, 200));
        l.tw.Tap(l.ScreenOf({0, 0, 8}));
        l.tw.Step();
        uint64_t tapFrame = Time::frameCount();
        ASSERT_TRUE(l.shooter->PreparingThrow()) << "scale " << scale;
        ASSERT_TRUE(l.tw.StepUntil([&] { return !l.shots.empty(); }, 200));
        // 0.2 s of real time at 1/45 s frames is 9 frames, at either time scale.
        EXPECT_EQ(l.shotFrames[0] - tapFrame, 9u) << "scale " << scale;
        Vantor::Weapon* disc = l.shots[0];
        EXPECT_EQ(disc->transform().parent(), nullptr);
        EXPECT_TRUE(disc->Activated());
        EXPECT_NEAR(Math::Magnitude(disc->rigidbody()->velocity()), 20.0f, 1e-3f);
        // The disc flies at the tapped point.
        Vector3 toTarget = Math::Normalized(l.shooter->LastHit().point - disc->transform().position());
        EXPECT_GT(glm::dot(toTarget, disc->Direction()), 0.99f);
        // The hand holds it smaller than it flies; once out it has the template's size, hit
        // shapes included.
        l.tw.StepSeconds(0.15f);
        GameObject* tmpl = Resources::Load<GameObject>(l.tw.world(), "prefabs/weapon/Disc", nullptr);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(disc->transform().lossyScale(), tmpl->transform().localScale()) << "scale " << scale;
        Time::SetTimeScale(1);
    }
}

TEST(DiscThrow, SecondTapDuringTheWaitReplaysTheThrowButSendsOneDiscToItsPoint) {
    DiscLevel l;
    l.StartLevel();
    ASSERT_TRUE(l.tw.StepUntil([&] { return l.shooter->ActiveWeapon() != nullptr; }, 200));
    auto* hand = l.shooter->gameObject().GetComponentInChildren<Vantor::PlayerHand>();
    ASSERT_NE(hand, nullptr);
    l.tw.Tap(l.ScreenOf({-2, 0, 8}));
    l.tw.Step(4);
    l.tw.Tap(l.ScreenOf({2, 0, 8}));
    l.tw.Step(20);
    ASSERT_EQ(l.shots.size(), 1u);
    EXPECT_EQ(hand->throwCount(), 2);
    EXPECT_GT(l.shots[0]->Direction().x, 0.1f) << "towards the second tap";
    // A new disc is in the hand again, and a throw now goes out as usual.
    ASSERT_NE(l.shooter->ActiveWeapon(), nullptr);
    EXPECT_NE(l.shooter->ActiveWeapon(), l.shots[0]);
    l.tw.Tap(l.ScreenOf({0, 0, 8}));
    l.tw.Step(12);
    EXPECT_EQ(l.shots.size(), 2u);
}

TEST(DiscThrow, AfterTheLevelEndsTapsNoLongerThrowButAPreparedThrowGoesOut) {
    DiscLevel l;
    l.StartLevel();
    ASSERT_TRUE(l.tw.StepUntil([&] { return l.shooter->ActiveWeapon() != nullptr; }, 200));
    l.tw.Tap(l.ScreenOf({0, 0, 8}));
    l.tw.Step(2);
    l.bus->Fire(Korvel::LevelFailSignal{});
    l.tw.Step(12);
    EXPECT_EQ(l.shots.size(), 1u);
    ASSERT_TRUE(l.tw.StepUntil([&] { return l.shooter->ActiveWeapon() != nullptr; }, 200));
    l.tw.Tap(l.ScreenOf({0, 0, 8}));
    l.tw.Step(15);
    EXPECT_EQ(l.shots.size(), 1u);
}

TEST(DiscThrow, TapWhoseRayMissesTheClickableLayersDoesNothing) {
    DiscLevel l;
    l.StartLevel();
    ASSERT_TRUE(l.tw.StepUntil([&] { return l.shooter->ActiveWeapon() != nullptr; }, 200));
    // The sky: nothing within reach.
    l.tw.Tap({l.camera->pixelWidth() * 0.5f, l.camera->pixelHeight() * 0.98f});
    l.tw.Step(15);
    EXPECT_TRUE(l.shots.empty());
    EXPECT_FALSE(l.shooter->PreparingThrow());
}

} // namespace
} // namespace DiscTest
