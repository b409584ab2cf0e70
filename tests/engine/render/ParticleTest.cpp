// Particle emission, ageing and play/stop through the hierarchy; trails behind moving objects.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
// Emission over time is off, so a test gets only the particles it asks for by burst, rate or Emit.
// The fixed seed makes each run repeat.
ParticleSystem* MakeSystem(TestWorld& tw, const char* name, Transform* parent = nullptr) {
    auto* ps = tw.Create(name, parent)->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->startLifetime = 1;
    ps->seed = 5;
    return ps;
}
} // namespace

struct BurstCase {
    const char* name;
    std::vector<ParticleBurst> bursts;
    float rate;
    float seconds;
    int expected;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class EmissionTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(EmissionTest, EmitsTheExpectedCount) {
    // Steps of 0.02 s keep the times in the cases away from rounding at a step's edge: 0.4 s and
    // 0.6 s lie five steps either side of the burst at 0.5 s.
    TestWorld tw(0.02f);
    auto* ps = MakeSystem(tw, "PS");
    ps->bursts = GetParam().bursts;
    ps->rateOverTime = GetParam().rate;
    ps->startLifetime = 100; // nothing dies during the test
    ps->duration = 1;
    tw.StepSeconds(GetParam().seconds);
    EXPECT_EQ(ps->particleCount(), GetParam().expected);
}

// With a loop of 1 s, 2.5 s sees loops start at 0, 1 and 2, so the repeating burst gives 3 x 5 =
// 15. The cycling burst fires 4 particles three times, at 0, 0.1 and 0.2 s, for 12. A rate of 50
// over 1 s gives 50.
INSTANTIATE_TEST_SUITE_P(Cases, EmissionTest,
                         ::testing::Values(BurstCase{"BurstAtStart", {{0, 12}}, 0, 0.1f, 12},
                                           BurstCase{"LaterBurstWaits", {{0.5f, 7}}, 0, 0.4f, 0},
                                           BurstCase{"LaterBurstFires", {{0.5f, 7}}, 0, 0.6f, 7},
                                           BurstCase{"BurstRepeatsEachLoop", {{0, 5}}, 0, 2.5f, 15},
                                           BurstCase{"BurstCycles", {{0, 4, 3, 0.1f}}, 0, 0.5f, 12},
                                           BurstCase{"RateOverTime", {}, 50, 1.0f, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleSystemTest, ParticlesFallAgeAndDie) {
    TestWorld tw(0.02f);
    auto* ps = MakeSystem(tw, "PS");
    ps->bursts.push_back({0, 10});
    // With no starting speed, the downward velocity checked below can come from gravity alone.
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->looping = false;
    ps->duration = 0.5f;
    tw.Step();
    ASSERT_EQ(ps->particleCount(), 10);
    tw.StepSeconds(0.5f);
    for (auto& p : ps->particles())
        EXPECT_LT(p.velocity.y, -4.0f);
    // About 1.12 s have now passed since the start, more than the lifetime of 1 s, while the
    // system's own 0.5 s of emission ended long before.
    tw.StepSeconds(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying()); // a one-shot ends once its particles are gone
}

TEST(ParticleSystemTest, MaxParticlesCaps) {
    TestWorld tw;
    auto* ps = MakeSystem(tw, "PS");
    ps->maxParticles = 5;
    // Emit acts at once, without a step, and what goes beyond maxParticles is dropped.
    ps->Emit(20);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST(ParticleSystemTest, StopAndPlayReachChildrenUnlessTold) {
    TestWorld tw(0.02f);
    auto* parent = MakeSystem(tw, "Parent");
    auto* child = MakeSystem(tw, "Child", &parent->transform());
    child->rateOverTime = 100;
    child->startLifetime = 0.2f;
    tw.Step();
    ASSERT_TRUE(child->isPlaying());
    // False keeps the stop to this system; the call without arguments further down also reaches
    // the children.
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
    tw.StepSeconds(0.1f);
    EXPECT_GT(child->particleCount(), 0); // living particles finish...
    // The parent emits nothing itself, so it counts as alive only because of its child's
    // particles.
    EXPECT_TRUE(parent->IsAlive());
    // That makes 0.4 s since the stop, twice the child's lifetime.
    tw.StepSeconds(0.3f);
    EXPECT_EQ(child->particleCount(), 0); // ...and none are added
    EXPECT_FALSE(parent->IsAlive());
    parent->Play();
    tw.StepSeconds(0.1f);
    EXPECT_GT(child->particleCount(), 0);
    // The second argument also removes living particles at once, so the count is zero without a
    // step in between.
    parent->Stop(true, true);
    EXPECT_EQ(child->particleCount(), 0);
}

TEST(ParticleSystemTest, SameSeedSameParticles) {
    TestWorld tw;
    auto* a = MakeSystem(tw, "A");
    auto* b = MakeSystem(tw, "B");
    a->startSpeed = b->startSpeed = MinMax(1, 5);
    // Both systems have the same seed and draw from random streams of their own. With one shared
    // stream, a's ten draws would shift the speeds that b gets.
    a->Emit(10);
    b->Emit(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
}

// A spawned effect: a one-shot root burst and a child burst that lives longer, so the root must
// wait for its child before it acts.
GameObject* MakeEffect(TestWorld& tw, ParticleStopAction action) {
    auto* root = MakeSystem(tw, "Effect");
    root->looping = false;
    root->duration = 0.2f;
    root->bursts.push_back({0, 5});
    // The root's particles live 0.3 s and the child's 0.8 s, so 0.5 s in, the root is done and the
    // sparks still fly, while after 1 s both are done. Only the root is given the stop action.
    root->startLifetime = 0.3f;
    root->stopAction = action;
    auto* child = MakeSystem(tw, "Sparks", &root->transform());
    child->looping = false;
    child->duration = 0.2f;
    child->bursts.push_back({0, 5});
    child->startLifetime = 0.8f;
    return &root->gameObject();
}

TEST(ParticleStopAction, AFinishedEffectDisablesOrDestroysItselfOnceItsChildrenAreDone) {
    struct Case {
        ParticleStopAction action;
        bool activeAfter;
        bool existsAfter;
    };
    for (const Case& c :
         {Case{ParticleStopAction::None, true, true}, Case{ParticleStopAction::Disable, false, true},
          Case{ParticleStopAction::Destroy, false, false}}) {
        SCOPED_TRACE(int(c.action));
        TestWorld tw(0.02f);
        // The Ref turns false when the object is destroyed, so it can be tested afterwards, where
        // a plain pointer would dangle.
        Ref<GameObject> effect = MakeEffect(tw, c.action);
        tw.StepSeconds(0.5f);
        ASSERT_TRUE(effect);
        EXPECT_TRUE(effect->activeSelf()) << "the child's sparks still fly";
        tw.StepSeconds(0.5f);
        EXPECT_EQ(bool(effect), c.existsAfter);
        if (effect) {
            EXPECT_EQ(effect->activeSelf(), c.activeAfter);
        }
        if (c.action == ParticleStopAction::Disable) {
            // Reused from a pool: it plays again and puts itself away again.
            effect->SetActive(true);
            tw.Step();
            EXPECT_GT(effect->GetComponent<ParticleSystem>()->particleCount(), 0);
            tw.StepSeconds(1.0f);
            EXPECT_FALSE(effect->activeSelf());
        }
    }
}

TEST(ParticleStopAction, EffectsSpawnedPerHitNeverPileUp) {
    TestWorld tw(0.02f);
    GameObject* templ = MakeEffect(tw, ParticleStopAction::Destroy);
    // Switched off before the first step, or the template would play, finish and destroy itself.
    templ->SetActive(false); // a template never plays
    size_t before = tw.scene().objectCount();
    for (int hit = 0; hit < 30; ++hit) {
        GameObject* spawned = tw.world().Instantiate(*templ);
        // The clone takes over the template's inactive state and has to be switched on to play.
        spawned->SetActive(true);
        tw.StepSeconds(0.1f);
    }
    EXPECT_GT(tw.scene().objectCount(), before);
    tw.StepSeconds(1.0f);
    // An effect is over about 0.8 s after it starts, so the last second clears even the newest
    // one, and only what existed before the hits remains.
    EXPECT_EQ(tw.scene().objectCount(), before);
    EXPECT_TRUE(templ->GetComponent<ParticleSystem>() != nullptr);
}

TEST(ParticleStopAction, ALoopingSystemActsAfterItIsStoppedAndOneThatNeverPlayedWaits) {
    TestWorld tw(0.02f);
    auto* looping = MakeSystem(tw, "Loop");
    looping->rateOverTime = 50;
    looping->startLifetime = 0.2f;
    looping->stopAction = ParticleStopAction::Destroy;
    auto* idleGo = tw.Create("Idle");
    idleGo->SetActive(false); // so that it wakes with playOnAwake already off
    auto* idle = idleGo->AddComponent<ParticleSystem>();
    idle->playOnAwake = false;
    idle->startLifetime = 1;
    idle->stopAction = ParticleStopAction::Destroy;
    idleGo->SetActive(true);
    Ref<GameObject> loopObject = &looping->gameObject();
    Ref<GameObject> idleObject = &idle->gameObject();
    // Far longer than the 0.2 s lifetime: a looping system must not act just because particles die
    // while it keeps emitting.
    tw.StepSeconds(2.0f);
    ASSERT_TRUE(loopObject);
    looping->Stop();
    tw.StepSeconds(0.1f);
    EXPECT_TRUE(loopObject) << "its last particles finish first";
    // That makes 0.4 s since the stop, so the last particles, which live 0.2 s, are gone and the
    // action has run.
    tw.StepSeconds(0.3f);
    EXPECT_FALSE(loopObject);
    // It has had no particles all along, but having none does not count as finished before the
    // system has played or emitted.
    EXPECT_TRUE(idleObject);
    idle->Emit(3); // emitted by hand, then gone once they die
    tw.StepSeconds(1.2f);
    EXPECT_FALSE(idleObject);
}

TEST(TrailRendererTest, DropsPointsAsItMovesAndForgetsThemAfterItsTime) {
    TestWorld tw(0.02f);
    auto* trail = tw.CreateWith<TrailRenderer>("Disc");
    trail->time = 0.2f;
    trail->minVertexDistance = 0.1f;
    // Each move of 0.5 is beyond the minimum distance of 0.1, so each step adds one point.
    for (int i = 0; i < 5; ++i) {
        trail->transform().SetPosition({i * 0.5f, 0, 0});
        tw.Step();
    }
    EXPECT_EQ(trail->positionCount(), 5);
    tw.Step(3); // standing still adds nothing
    // Eight steps of 0.02 s make 0.16 s, so even the oldest point is still younger than the
    // trail's 0.2 s.
    EXPECT_EQ(trail->positionCount(), 5);
    tw.StepSeconds(0.25f);
    EXPECT_EQ(trail->positionCount(), 0);
}

} // namespace Test
