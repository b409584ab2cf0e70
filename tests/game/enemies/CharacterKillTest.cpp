// Deaths on the shipped character figures: knocked over whole (a ragdoll from rest, pushed) and
// cut in two by the real figure slicer, each piece running its own part of the death.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/character/FigureSlicer.h"
#include "engine/character/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Figure.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/Victim.h"

namespace EnemyTest {
namespace {

using namespace Engine;
using namespace Vantor;
using Korvel::GameSignals;
using KillType = GameSignals::KillType;

// The plain mean over the bodies, not weighted by mass; falling bodies count as negative. An empty
// list gives 0, which avoids a division by zero.
float MeanUpwardSpeed(const std::vector<Rigidbody*>& bodies) {
    float sum = 0;
    for (auto* rb : bodies)
        sum += rb->velocity().y;
    return bodies.empty() ? 0 : sum / bodies.size();
}

// Cuts `model` at height `y` with the real slicer, at once, and hands both pieces to their
// characters' logic the way the game's character slicer does: lower piece first.
void CutAt(GameObject& model, float y) {
    // A failed ASSERT returns from CutAt only. The test is marked as failed, but its own body
    // carries on after the call.
    auto* slicer = model.GetComponent<CharacterSlicerBase>();
    ASSERT_NE(slicer, nullptr);
    // Makes Slice run the callback before it returns. The lambda holds a reference to the local
    // called, which is checked right after.
    slicer->asynchronously = false;
    bool called = false;
    // The normal points up, so resultPos is the part above y and resultNeg the part below, which
    // is passed on as the bottom.
    slicer->Slice(Plane(Vector3(0, 1, 0), Vector3(0, y, 0)), [&](SliceResult& r) {
        called = true;
        ASSERT_TRUE(r.sliced);
        for (auto [piece, bottom] :
             {std::pair{r.resultNeg.get(), true}, std::pair{r.resultPos.get(), false}}) {
            if (auto* c = piece->GetComponentInChildren<ISliceableCharacter>(true))
                c->PostSliceCharacter(bottom);
        }
    });
    ASSERT_TRUE(called);
}

TEST_F(EncounterFixture, AKnockOverTurnsTheFigureIntoARagdollFromRestAndPushesIt) {
    Enemy* e = MakeEnemy<EnemyStatic>("runner");
    tw.StepSeconds(0.3f); // running its idle
    EnemyCharacter* c = CharacterOf(*e);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->PerfectTrigger(), nullptr) << "the head volume of the figure's ragdoll";
    // Collected before the kill, so the checks below look at the same eleven bodies once the
    // figure has become a ragdoll.
    auto bodies = c->GetComponentsInChildren<Rigidbody>(true);
    ASSERT_EQ(bodies.size(), 11u);
    e->ForceDead(30, {0, 1, 0});
    // No step has run since ForceDead, so the kill must be reported within that call.
    EXPECT_EQ(fired.back().what, "killed");
    EXPECT_EQ(fired.back().killType, static_cast<int>(KillType::Ragdoll));
    tw.Step();
    EXPECT_EQ(c->GetComponent<AnimationDriver>(), nullptr) << "the animation is gone";
    for (auto* rb : bodies)
        EXPECT_FALSE(rb->isKinematic);
    for (auto* col : c->GetComponentsInChildren<Collider>(false))
        if (col != c->PerfectTrigger()) {
            EXPECT_FALSE(col->isTrigger) << col->gameObject().name();
        }
    EXPECT_FALSE(c->PerfectTrigger()->enabled());
    EXPECT_GT(MeanUpwardSpeed(bodies), 1.0f) << "pushed up by the blast";
}

TEST_F(EncounterFixture, ACutKillsOnceAndThrowsTheUpperHalfUp) {
    Enemy* e = MakeEnemy<EnemyStatic>("runner");
    e->transform().SetPosition({0, 0, 5});
    tw.StepSeconds(0.2f);
    Wake();
    // Set before the cut, because the death it causes uses this direction: the upper half is later
    // expected to move along +z.
    e->GetEnemySlice()->SetSliceDirection({0, 0, 1});
    GameObject& model = CharacterOf(*e)->gameObject();
    CutAt(model, 1.0f);
    tw.Step();
    // Both pieces run PostSliceCharacter, yet the enemy may report only one death.
    EXPECT_EQ(Count("killed"), 1) << "the second piece's death changes nothing";
    EXPECT_EQ(fired.back().killType, static_cast<int>(KillType::Slice));
    // Both pieces stay below the enemy object, so one search from it finds them.
    std::vector<EnemyCharacter*> pieces = e->GetComponentsInChildren<EnemyCharacter>(true);
    ASSERT_EQ(pieces.size(), 2u);
    // The upper piece is the one holding the head's body.
    auto holdsHead = [](EnemyCharacter* c) {
        for (auto* rb : c->GetComponentsInChildren<Rigidbody>(true))
            if (rb->gameObject().name() == "Head") return true;
        return false;
    };
    // If the first piece has no head body the second is taken as the upper one, so the order of
    // the search does not matter.
    EnemyCharacter* upper = holdsHead(pieces[0]) ? pieces[0] : pieces[1];
    EnemyCharacter* lower = upper == pieces[0] ? pieces[1] : pieces[0];
    tw.Step(2);
    auto upperBodies = upper->GetComponentsInChildren<Rigidbody>(true);
    EXPECT_GT(MeanUpwardSpeed(upperBodies), 1.0f);
    float forward = 0;
    for (auto* rb : upperBodies)
        forward += rb->velocity().z;
    EXPECT_GT(forward / upperBodies.size(), 1.0f) << "and along the cut";
    // An upper limit is enough here: a falling piece has a negative speed, and only a throw like
    // the upper half's would go past 1.
    EXPECT_LT(MeanUpwardSpeed(lower->GetComponentsInChildren<Rigidbody>(true)), 1.0f) << "the legs just fall";
    // The Ref turns false once the enemy is destroyed, which the raw pointer e cannot show.
    Ref<Enemy> alive = e;
    tw.StepSeconds(10.1f);
    EXPECT_FALSE(alive) << "gone ten seconds after death";
}

TEST_F(EncounterFixture, ACutHostageFailsTheLevelFromBothPieces) {
    Victim* v = MakeHostage("hostage");
    tw.StepSeconds(0.2f);
    GameObject& model = v->GetVictimCharacter()->gameObject();
    CutAt(model, 1.0f);
    // One failure for each piece, unlike an enemy's single kill. CutAt delivers both pieces before
    // it returns, so no step is needed before counting.
    EXPECT_EQ(Count("fail"), 2);
}

} // namespace
} // namespace EnemyTest
