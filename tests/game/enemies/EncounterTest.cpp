// Encounters and the enemy core: when an encounter completes (enemies and shots), the order and
// content of the kill signals, kill types, and the hostage rules.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/Victim.h"

namespace EnemyTest {
namespace {

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;
using KillType = GameSignals::KillType;
using Strings = std::vector<std::string>;

// A stand-in for a shot: the encounter only compares its address.
EnemyShootable* FakeShot(int i) {
    // Argument 1 gives the address 0x1010 and 2 gives 0x1020, so different arguments stand for
    // different shots. No object lives there: pass the result to AddShootable and RemoveShootable
    // and never dereference it.
    return reinterpret_cast<EnemyShootable*>(static_cast<uintptr_t>(0x1000 + 16 * i));
}

// The delay is bracketed instead of hit exactly: no completion 0.95 s after the second death, one
// by 1.05 s. The fixture steps in 0.02 s, so a check at exactly one second would hang on how the
// steps round.
TEST_F(EncounterFixture, CompletesOneSecondAfterItsLastEnemyDies) {
    Enemy* a = MakeEnemy();
    Enemy* b = MakeEnemy();
    tw.Step();
    // Later checks need both enemies on the encounter's list. With one missing, the first death
    // would already empty it.
    ASSERT_EQ(trigger->Enemies().size(), 2u);
    Wake();
    EXPECT_TRUE(a->Active() && b->Active() && trigger->IsActive());
    a->SetDead(KillType::Slice);
    // Two seconds is well past the one-second wait, so a completion wrongly scheduled by the first
    // death would show up here.
    tw.StepSeconds(2);
    EXPECT_EQ(Count("complete"), 0) << "one enemy still stands";
    b->SetDead(KillType::Slice);
    tw.StepSeconds(0.95f);
    EXPECT_EQ(Count("complete"), 0);
    tw.StepSeconds(0.1f);
    EXPECT_EQ(Count("complete"), 1);
    // The fixture stores the signal's Trigger number in the combo field, and it gave this
    // encounter the number 7.
    EXPECT_EQ(fired.back().combo, 7) << "carries the encounter's identifier";
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(trigger->IsActive());
}

TEST_F(EncounterFixture, AnEmptyEncounterCompletesAfterTheWaitOfTheLevel) {
    // With no enemy to wait for, the delay comes from this setting and not from the one second
    // after a death. At 0.5 s, the signal must be absent after 0.45 s and present after 0.55 s.
    level.Resolve<Korvel::GameConfig>()->playerVariables.waitTimeBeforeTrigger = 0.5f;
    tw.Step();
    Wake();
    // The log line is expected straight after Wake, while the signal itself is still half a second
    // away.
    EXPECT_TRUE(Log::Contains("Trigger Complete", LogLevel::Info));
    tw.StepSeconds(0.45f);
    EXPECT_EQ(Count("complete"), 0);
    tw.StepSeconds(0.1f);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(EncounterFixture, OtherIdentifiersDoNotWakeIt) {
    Enemy* a = MakeEnemy();
    tw.Step();
    // The fixture's encounter has number 7, so 8 belongs to some other one. The checks follow
    // without a step because Wake's effect is also visible at once in the first test.
    bus->Fire(GameSignals::SplineTriggerSignal{8});
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(trigger->IsActive());
}

TEST_F(EncounterFixture, AShotInFlightHoldsCompletionUntilItIsGone) {
    Enemy* a = MakeEnemy();
    tw.Step();
    Wake();
    trigger->AddShootable(FakeShot(1));
    // If the duplicate were stored, the single removal below would leave one entry behind and the
    // encounter would never count as empty.
    trigger->AddShootable(FakeShot(1)); // listed once
    a->SetDead(KillType::Slice);
    // The last enemy has been dead for three times the usual wait, so the shot alone is holding
    // the completion back.
    tw.StepSeconds(3);
    EXPECT_EQ(Count("complete"), 0) << "the shot still flies";
    // The second is counted from this removal, not from the death: 0.95 s later there is still
    // nothing, and by 1.05 s there is one completion.
    trigger->RemoveShootable(FakeShot(1));
    tw.StepSeconds(0.95f);
    EXPECT_EQ(Count("complete"), 0);
    tw.StepSeconds(0.1f);
    EXPECT_EQ(Count("complete"), 1);
}

// The completion is not guarded: every check that finds the encounter empty schedules one.
TEST_F(EncounterFixture, EachEmptyCheckSchedulesACompletion) {
    Enemy* a = MakeEnemy();
    tw.Step();
    Wake();
    // This death empties the encounter and schedules the first completion. Adding a shot
    // afterwards does not cancel it, so the count below is one for the death plus one for each of
    // the two removals.
    a->SetDead(KillType::Slice);
    trigger->AddShootable(FakeShot(2));
    trigger->RemoveShootable(FakeShot(2));
    trigger->RemoveShootable(FakeShot(2)); // a shot removed twice
    tw.StepSeconds(1.1f);
    EXPECT_EQ(Count("complete"), 3);
}

TEST_F(EncounterFixture, EnemiesKilledBeforeTheRiderArrivesCompleteItTwice) {
    Enemy* a = MakeEnemy();
    tw.Step();
    // The kill happens before Wake, so the signal carries active = false, but the death still
    // empties the list and starts the one-second wait.
    a->SetDead(KillType::Slice); // a long throw
    ASSERT_EQ(fired.back().what, "killed");
    EXPECT_FALSE(fired.back().active) << "killed before its encounter woke";
    tw.StepSeconds(1.1f);
    EXPECT_EQ(Count("complete"), 1);
    // Waking checks the list again and finds it empty. This second completion uses the level's own
    // wait, which is short by default, so 0.1 s is enough.
    Wake();
    tw.StepSeconds(0.1f);
    EXPECT_EQ(Count("complete"), 2);
}

TEST_F(EncounterFixture, AnEnemyOutsideAnyEncounterDiesAlone) {
    auto* loose = tw.Create("Elsewhere");
    // The parent is a separate object instead of the trigger, so the encounter does not own this
    // enemy. The kill signal still goes out, but no list becomes empty and nothing completes even
    // after 1.5 s.
    Enemy* e = MakeEnemy("", &loose->transform());
    tw.Step();
    e->SetDead(KillType::Ragdoll);
    EXPECT_TRUE(e->IsDead());
    EXPECT_EQ(Count("killed"), 1);
    tw.StepSeconds(1.5f);
    EXPECT_EQ(Count("complete"), 0);
}

// One disc through three enemies: each death reports perfect (when it went through the head
// volume), then the hit with the combo so far, then the kill.
TEST_F(EncounterFixture, KillSignalsComeInRuleOrderWithComboAndBounces) {
    Enemy* e[3] = {MakeEnemy(), MakeEnemy(), MakeEnemy()};
    auto* disc = tw.Create("Disc")->AddComponent<TestDisc>();
    tw.Step();
    Wake();
    // This enemy dies second, so its kill signal is fired[4], which is where the position is
    // checked.
    e[1]->GetEnemySlice()->SetSlicePosition({1, 2, 3});
    // Besides setting the bounce counts 0, 1 and 2, this is the one call that ties the disc to the
    // enemies. Without it the deaths would raise no hit signals and the disc would have no list to
    // grow.
    for (int i = 0; i < 3; ++i)
        e[i]->GetEnemyStats()->UpdateBounceCount(disc, i);
    // The disc crosses the first enemy's body, then its head; the second only at the body.
    e[0]->GetEnemyStats()->CheckPerfect(
        &CharacterOf(*e[0])->gameObject().transform().Find("Body")->gameObject());
    EXPECT_FALSE(e[0]->GetEnemyStats()->PerfectSliced());
    e[0]->GetEnemyStats()->CheckPerfect(&CharacterOf(*e[0])->PerfectTrigger()->gameObject());
    EXPECT_TRUE(e[0]->GetEnemyStats()->PerfectSliced());
    EXPECT_FALSE(CharacterOf(*e[0])->PerfectTrigger()->enabled()) << "only the first entry counts";
    EXPECT_TRUE(fired.empty()) << "the callout waits for the death";

    for (Enemy* x : {e[0], e[1], e[2]})
        x->SetDead(KillType::Slice);
    // The indexes used below follow from this order: 0 is the perfect, 1 and 2 are the first
    // enemy's hit and kill, 3 and 4 the second's, 5 and 6 the third's.
    EXPECT_EQ(Order(), (Strings{"perfect", "hit", "killed", "hit", "killed", "hit", "killed"}));
    EXPECT_EQ(fired[0].position, CharacterOf(*e[0])->PerfectTrigger()->transform().position());
    EXPECT_EQ(fired[1].enemy, e[0]);
    // The combo counts the enemies this disc has cut, the current one included, so the three hits
    // carry 1, 2 and 3.
    EXPECT_EQ(fired[1].combo, 1);
    EXPECT_EQ(fired[3].combo, 2);
    EXPECT_EQ(fired[5].combo, 3);
    EXPECT_EQ(fired[5].bounces, 2);
    EXPECT_EQ(fired[4].position, Vector3(1, 2, 3)) << "the kill is reported where the cut was";
    EXPECT_TRUE(fired[4].active);
    ASSERT_EQ(disc->sliced.size(), 3u);
    EXPECT_EQ(disc->sliced[2].get(), e[2]);

    // The second half of a cut, or a barrel after the cut, changes nothing.
    size_t before = fired.size();
    e[0]->SetDead(KillType::Ragdoll);
    EXPECT_EQ(fired.size(), before);
}

TEST_F(EncounterFixture, AKillWithoutADiscRaisesOnlyTheKill) {
    Enemy* e = MakeEnemy();
    tw.Step();
    // No disc was ever reported to this enemy's stats, so there is neither a perfect nor a hit,
    // and ForceDead reports the Ragdoll kill type.
    e->ForceDead(0, {0, 0, 0});
    EXPECT_EQ(Order(), (Strings{"killed"}));
    EXPECT_EQ(fired[0].killType, static_cast<int>(KillType::Ragdoll));
}

TEST_F(EncounterFixture, ADeadEnemyIsRemovedTenSecondsLater) {
    Enemy* e = MakeEnemy();
    int deaths = 0;
    e->onDead.Add([&] { ++deaths; });
    tw.Step();
    // A Ref turns false when its object is destroyed, so the removal can be tested without
    // touching a dangling pointer.
    Ref<GameObject> root = &e->gameObject();
    e->SetDead(KillType::Slice);
    // No step has run since SetDead, so onDead is raised inside that call and not on a later
    // frame.
    EXPECT_EQ(deaths, 1);
    tw.StepSeconds(9.9f);
    EXPECT_TRUE(root);
    tw.StepSeconds(0.2f);
    EXPECT_FALSE(root);
}

TEST_F(EncounterFixture, CuttingAHostageFailsTheLevelEvenAfterCompletion) {
    Victim* v = MakeHostage();
    tw.Step();
    Wake();
    // A hostage does not count as an enemy, so the encounter is empty on waking and completes
    // after the level's short wait.
    tw.StepSeconds(0.1f);
    ASSERT_EQ(Count("complete"), 1);
    EXPECT_TRUE(v->IsHappy()) << "its encounter completed";
    EXPECT_FALSE(v->helpText->activeSelf());
    // The two calls stand for the two halves of one cut. The earlier completion does not shield
    // the level, and there is no guard between the halves, so two fail signals are expected.
    v->GetVictimCharacter()->PostSliceCharacter(true);
    v->GetVictimCharacter()->PostSliceCharacter(false);
    EXPECT_EQ(Count("fail"), 2) << "both halves fail the level";
}

TEST_F(EncounterFixture, AHostageCheersOnlyForItsOwnEncounter) {
    Victim* v = MakeHostage();
    tw.Step();
    // The signals are fired straight on the bus, without running the encounter, so the match on
    // the number is tested alone: 8 is ignored, and 7 is the number of the trigger above this
    // hostage.
    bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{8});
    EXPECT_FALSE(v->IsHappy());
    EXPECT_TRUE(v->helpText->activeSelf());
    bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{7});
    EXPECT_TRUE(v->IsHappy());
}

TEST_F(EncounterFixture, AHostageOutOfThreatIsHiddenWhenTheLevelSaysSo) {
    // The setting and the underThreat flag are both in place before the first step. The second
    // hostage keeps the default flag and must stay visible, which shows that the setting alone
    // hides nobody.
    level.Resolve<Korvel::GameConfig>()->playerVariables.showNoThreatVictim = false;
    Victim* hidden = MakeHostage();
    hidden->underThreat = false;
    Victim* shown = MakeHostage();
    tw.Step();
    EXPECT_FALSE(hidden->gameObject().activeSelf());
    EXPECT_TRUE(shown->gameObject().activeSelf());
}

} // namespace
} // namespace EnemyTest
