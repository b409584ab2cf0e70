// Particle emission, ageing and play/stop through the hierarchy; trails behind moving objects.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "support/TestWorld.h"

namespace Test {
using namespace Engine;

namespace {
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
    TestWorld tw(0.02f);
    auto* ps = MakeSystem(tw, "PS");
    ps->bursts = GetParam().bursts;
    ps->rateOverTime = GetParam().rate;
    ps->startLifetime = 100; // nothing dies during the test
    ps->duration = 1;
    tw.StepSeconds(GetParam().seconds);
    EXPECT_EQ(ps->particleCount(), GetParam().expected);
}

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
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->looping = false;
    ps->duration = 0.5f;
    tw.Step();
    ASSERT_EQ(ps->particleCount(), 10);
    tw.StepSeconds(0.5f);
    for (auto& p : ps->particles())
        EXPECT_LT(p.velocity.y, -4.0f);
    tw.StepSeconds(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying()); // a one-shot ends once its particles are gone
}

TEST(ParticleSystemTest, MaxParticlesCaps) {
    TestWorld tw;
    auto* ps = MakeSystem(tw, "PS");
    ps->maxParticles = 5;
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
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
    tw.StepSeconds(0.1f);
    EXPECT_GT(child->particleCount(), 0); // living particles finish...
    EXPECT_TRUE(parent->IsAlive());
    tw.StepSeconds(0.3f);
    EXPECT_EQ(child->particleCount(), 0); // ...and none are added
    EXPECT_FALSE(parent->IsAlive());
    parent->Play();
    tw.StepSeconds(0.1f);
    EXPECT_GT(child->particleCount(), 0);
    parent->Stop(true, true);
    EXPECT_EQ(child->particleCount(), 0);
}

TEST(ParticleSystemTest, SameSeedSameParticles) {
    TestWorld tw;
    auto* a = MakeSystem(tw, "A");
    auto* b = MakeSystem(tw, "B");
    a->startSpeed = b->startSpeed = MinMax(1, 5);
    a->Emit(10);
    b->Emit(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
}

TEST(TrailRendererTest, DropsPointsAsItMovesAndForgetsThemAfterItsTime) {
    TestWorld tw(0.02f);
    auto* trail = tw.CreateWith<TrailRenderer>("Disc");
    trail->time = 0.2f;
    trail->minVertexDistance = 0.1f;
    for (int i = 0; i < 5; ++i) {
        trail->transform().SetPosition({i * 0.5f, 0, 0});
        tw.Step();
    }
    EXPECT_EQ(trail->positionCount(), 5);
    tw.Step(3); // standing still adds nothing
    EXPECT_EQ(trail->positionCount(), 5);
    tw.StepSeconds(0.25f);
    EXPECT_EQ(trail->positionCount(), 0);
}

} // namespace Test
