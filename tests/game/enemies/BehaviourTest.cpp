// What makes enemies dangerous: the runner's attack and hit distances, the shooter's timing and
// aim, its shots' growth and arrival, a destroyed shot releasing its encounter and cheering its
// hostage, and nothing more firing once the level has failed.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/core/World.h"
#include "engine/slicer/SliceKnife.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/Victim.h"
#include "game/player/Player.h"

namespace EnemyTest {
namespace {

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;
using Strings = std::vector<std::string>;

std::vector<EnemyShootable*> Shots(TestWorld& tw) {
    std::vector<EnemyShootable*> out;
    for (auto* s : tw.scene().FindObjectsOfType<EnemyShootable>())
        if (!s->IsDestroying()) out.push_back(s);
    return out;
}

float SqrDistance(const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b); }

// A runner 10 units out at speed 10: it swings in the first frame it starts inside √70 and lands
// the hit in the first frame it starts inside √45, the player hit first, then the fail; then it
// stands.
TEST_F(EncounterFixture, ARunnerLeftAloneAttacksInReachThenHitsAndFailsTheLevel) {
    auto* runner = MakeEnemy<EnemyDynamic>();
    runner->transform().SetPosition({0, 0, 10});
    auto* mover = runner->gameObject().AddComponent<EnemyMover>();
    tw.Step();
    Wake();
    for (int i = 0; i < 200 && Count("fail") == 0; ++i) {
        float before = SqrDistance(runner->transform().position(), player->transform().position());
        bool swung = mover->AttackPlayed();
        tw.Step();
        if (!swung) {
            EXPECT_EQ(mover->AttackPlayed(), before < 70.0f) << "at d² " << before;
        }
        EXPECT_EQ(Count("fail") > 0, before < 45.0f) << "at d² " << before;
    }
    ASSERT_EQ(Count("fail"), 1);
    EXPECT_EQ(Order(), (Strings{"playerHit", "fail"}));
    Vector3 at = runner->transform().position();
    tw.StepSeconds(1);
    EXPECT_EQ(runner->transform().position(), at);
    EXPECT_EQ(Count("fail"), 1);
    EXPECT_NEAR(runner->transform().position().x, 0, 1e-4f) << "it ran straight at the player";
}

TEST_F(EncounterFixture, ARunnerStopsWhenTheLevelFailsElsewhere) {
    auto* runner = MakeEnemy<EnemyDynamic>();
    runner->transform().SetPosition({0, 0, 20});
    runner->gameObject().AddComponent<EnemyMover>();
    tw.Step();
    Wake();
    tw.StepSeconds(0.3f);
    bus->Fire(Korvel::LevelFailSignal{});
    Vector3 at = runner->transform().position();
    tw.StepSeconds(3);
    EXPECT_EQ(runner->transform().position(), at);
    EXPECT_EQ(Order(), (Strings{"fail"})) << "it fires nothing";
}

TEST_F(EncounterFixture, AShooterFiresAfterOneSecondThenEveryTenAtTheHeadAsItWasAtWaking) {
    EnemyShooter* shooter = MakeShooter({0, 0, 30});
    tw.Step();
    Wake();
    Vector3 aimed = player->PlayerHead()->position();
    player->PlayerHead()->SetPosition({3, 1.6f, 0}); // the head moves after waking
    tw.StepSeconds(0.95f);
    EXPECT_TRUE(Shots(tw).empty());
    tw.StepSeconds(0.1f);
    auto shots = Shots(tw);
    ASSERT_EQ(shots.size(), 1u);
    EnemyShootable* first = shots[0];
    EXPECT_EQ(first->TargetPosition(), aimed);
    Vector3 origin = shooter->WeaponRange()->shootableOrigin->position();
    EXPECT_LT(glm::distance(first->transform().position(), origin), 0.5f) << "leaves from the muzzle";
    EXPECT_NEAR(glm::dot(first->Direction(), glm::normalize(aimed - origin)), 1.0f, 1e-3f);
    EXPECT_EQ(first->Speed(), 5.0f);
    EXPECT_EQ(first->CloseDistance(), 15.0f);
    EXPECT_EQ(trigger->ShootableCount(), 1u) << "the encounter counts it";
    first->Deactivate(); // cut down, so the next flying one is the second shot
    auto flying = [&] {
        int n = 0;
        for (auto* s : Shots(tw))
            n += s->IsActive();
        return n;
    };
    tw.StepSeconds(9.85f); // 10.9 s after waking
    EXPECT_EQ(flying(), 0);
    tw.StepSeconds(0.2f);
    EXPECT_EQ(flying(), 1) << "the next shot ten seconds after the first";
}

TEST_F(EncounterFixture, AShotAtThePlayerGrowsToTwoAndAHalfTimesAndItsArrivalFailsTheLevel) {
    EnemyShooter* shooter = MakeShooter({0, 1.6f, 14});
    shooter->shootableSpeed = 2;
    tw.Step();
    Wake();
    tw.StepSeconds(1.05f);
    ASSERT_EQ(Shots(tw).size(), 1u);
    Ref<EnemyShootable> shot = Shots(tw)[0];
    Vector3 normal = shot->NormalScale();
    tw.StepSeconds(2.0f);
    ASSERT_TRUE(shot);
    EXPECT_NEAR(shot->transform().localScale().x, normal.x * 2.5f, 1e-3f);
    EXPECT_EQ(Count("fail"), 0);
    ASSERT_TRUE(tw.StepUntil([&] { return Count("fail") > 0; }, 45 * 10));
    EXPECT_EQ(Order(), (Strings{"playerHit", "fail"}));
    tw.Step();
    EXPECT_FALSE(shot) << "an arrived shot is gone";
    EXPECT_EQ(trigger->ShootableCount(), 1u) << "an arrival does not release the encounter";
}

TEST_F(EncounterFixture, AShotAtAHostageKeepsItsSizeAndItsArrivalCutsTheHostage) {
    Victim* hostage = MakeHostage("hostage");
    hostage->transform().SetPosition({2, 0, 8});
    EnemyShooter* shooter = MakeShooter({2, 0, 14});
    shooter->shootTarget = EnemyShooter::ShootTarget::Victim;
    shooter->victimTarget = hostage;
    shooter->shootableSpeed = 4;
    tw.Step();
    Wake();
    tw.StepSeconds(1.05f);
    ASSERT_EQ(Shots(tw).size(), 1u);
    Ref<EnemyShootable> shot = Shots(tw)[0];
    EXPECT_EQ(shot->CloseDistance(), 2.0f);
    EXPECT_EQ(shot->TargetPosition(), hostage->Head()->position()) << "aimed at the hostage's head";
    tw.StepSeconds(0.8f);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transform().localScale(), shot->NormalScale());
    ASSERT_TRUE(tw.StepUntil([&] { return Count("fail") > 0; }, 45 * 5));
    EXPECT_EQ(Count("fail"), 2) << "once from the hostage, once from the shooter";
    EXPECT_EQ(Count("playerHit"), 0);
    Vector3 slice = hostage->GetEnemySlice()->SliceDirection();
    EXPECT_NEAR(glm::length(slice), 1.0f, 1e-4f);
    EXPECT_LT(slice.z, -0.5f) << "pushed the way the shot flew";
}

// A disc's sweep may cut a shot while it still flies, before the disc's touch deactivates it. The
// pieces are copies of the shot as it was then; they must be debris, not two more shots flying on
// at the hostage with the shot's blade.
TEST_F(EncounterFixture, AShotCutInFlightFallsApartIntoPiecesThatHarmNobody) {
    Victim* hostage = MakeHostage("hostage");
    hostage->transform().SetPosition({2, 0, 6});
    EnemyShooter* shooter = MakeShooter({2, 0, 14});
    shooter->shootTarget = EnemyShooter::ShootTarget::Victim;
    shooter->victimTarget = hostage;
    shooter->shootableSpeed = 4;
    // A cut arrives the frame after it is asked for, as in the game, however busy the workers are.
    tw.world().GetSubsystem<SliceSystem>().SetLockstep(true);
    tw.Step();
    Wake();
    tw.StepSeconds(1.05f);
    ASSERT_EQ(Shots(tw).size(), 1u);
    Ref<EnemyShootable> shot = Shots(tw)[0];
    ASSERT_TRUE(tw.StepUntil(
        [&] { return SqrDistance(shot->transform().position(), shot->TargetPosition()) < 9; }, 45 * 5));
    ASSERT_TRUE(shot->IsActive());
    shot->ForceSlice(); // cut with its own blade, as a sweep cuts it, while it is still live
    ASSERT_TRUE(tw.StepUntil([&] { return !shot; }, 20)) << "the cut is delivered and the shot goes";
    tw.Step();
    for (auto* s : tw.scene().FindObjectsOfType<EnemyShootable>())
        EXPECT_FALSE(s->IsActive()) << "a piece flies on as a shot";
    EXPECT_TRUE(tw.scene().FindObjectsOfType<SliceKnife>().empty()) << "a piece keeps the shot's blade";
    EXPECT_EQ(Count("shotSliced"), 1);
    EXPECT_EQ(trigger->ShootableCount(), 0u);
    tw.StepSeconds(4);
    EXPECT_EQ(Count("fail"), 0) << "nothing reached the hostage";
}

TEST_F(EncounterFixture, ADestroyedShotCheersItsHostageAtOnceAndCompletesTheEncounterASecondLater) {
    Victim* hostage = MakeHostage();
    hostage->transform().SetPosition({2, 0, 8});
    EnemyShooter* shooter = MakeShooter({2, 0, 20});
    shooter->shootTarget = EnemyShooter::ShootTarget::Victim;
    shooter->victimTarget = hostage;
    tw.Step();
    Wake();
    tw.StepSeconds(1.05f);
    ASSERT_EQ(Shots(tw).size(), 1u);
    EnemyShootable* shot = Shots(tw)[0];
    shooter->ForceDead(0, {0, 0, 0});
    tw.StepSeconds(2);
    EXPECT_EQ(Count("complete"), 0) << "the shot still flies";
    EXPECT_FALSE(hostage->IsHappy());
    shot->Deactivate();
    EXPECT_TRUE(hostage->IsHappy()) << "at once";
    EXPECT_EQ(Count("shotSliced"), 1);
    tw.StepSeconds(0.95f);
    EXPECT_EQ(Count("complete"), 0);
    tw.StepSeconds(0.1f);
    EXPECT_EQ(Count("complete"), 1);
    tw.StepSeconds(10);
    EXPECT_EQ(Count("fail"), 0);
}

TEST_F(EncounterFixture, AfterAFailShootersNoLongerShoot) {
    MakeShooter({0, 0, 30});
    tw.Step();
    Wake();
    bus->Fire(Korvel::LevelFailSignal{});
    tw.StepSeconds(12);
    EXPECT_TRUE(Shots(tw).empty());
}

} // namespace
} // namespace EnemyTest
