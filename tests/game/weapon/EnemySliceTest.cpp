// Cutting an enemy figure with the disc: one cut per contact, the gate between cuts, the pieces as
// falling ragdolls that take their dead colours, and the character's logic told which half is
// which; a hostage marked by the disc leaves every enemy record alone.
#include <chrono>
#include <thread>

#include "engine/character/Ragdoll.h"
#include "engine/content/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/slicer/SliceSystem.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemySlice.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/Victim.h"
#include "game/weapon/EnemySlicerFast.h"
#include "tests/game/weapon/DiscFixture.h"

namespace DiscTest {
namespace {

using Vantor::Enemy;
using Vantor::EnemySlicerFast;

struct EnemyLevel : DiscLevel {
    std::vector<std::string> order;
    explicit EnemyLevel(Korvel::PlayerVariables pv = {}) : DiscLevel(false, pv) {
        bus->Subscribe<GameSignals::EnemySlicedPerfectSignal>(
            this, [this](const GameSignals::EnemySlicedPerfectSignal&) { order.push_back("perfect"); });
        bus->Subscribe<GameSignals::WeaponHitSignal>(this, [this](const GameSignals::WeaponHitSignal& s) {
            order.push_back("hit " + std::to_string(s.Combo) + " " + std::to_string(s.BounceCount));
        });
        bus->Subscribe<GameSignals::EnemyKilledSignal>(
            this, [this](const GameSignals::EnemyKilledSignal&) { order.push_back("killed"); });
    }
    // A runner from the shipped enemy template.
    Enemy* MakeEnemy(Vector3 at, bool async = false) {
        GameObject* prefab = Resources::Load<GameObject>(tw.world(), "prefabs/enemies/Runner", nullptr);
        EXPECT_NE(prefab, nullptr);
        GameObject* root = tw.world().Instantiate(*prefab, at, Math::Euler(0, 180, 0));
        if (auto* s = root->GetComponentInChildren<EnemySlicerFast>()) s->asynchronously = async;
        return root->GetComponent<Enemy>();
    }
};

EnemySlicerFast* SlicerOf(Enemy& e) { return e.gameObject().GetComponentInChildren<EnemySlicerFast>(); }

TEST(EnemySlice, DiscThroughAnEnemyMakesOneCutAndTwoFallingRagdollsInDeadColours) {
    EnemyLevel l;
    Enemy* enemy = l.MakeEnemy({0, 0, 5});
    l.tw.Step();
    enemy->Init();
    ASSERT_NE(SlicerOf(*enemy), nullptr);
    auto* disc = l.Disc({0, 1.0f, 0});
    l.tw.Step();
    disc->transform().LookAt({0, 1.0f, 10});
    disc->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return enemy->IsDead(); }, 90));
    l.tw.Step();
    // The part's trigger and the disc's forced cut were one request: a second accepted one would
    // have cut the figure again into a second pair of pieces.
    auto pieces = l.tw.world().FindObjectsOfType<EnemySlicerFast>(true);
    ASSERT_EQ(pieces.size(), 2u);
    for (EnemySlicerFast* p : pieces) {
        EXPECT_TRUE(p->IsDead());
        EXPECT_EQ(p->MaxSliceCount(), 2);
        auto* ragdoll = p->GetComponent<Engine::Ragdoll>();
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_TRUE(ragdoll->isRagdoll());
        for (Rigidbody* rb : ragdoll->Bodies())
            EXPECT_FALSE(rb->isKinematic);
    }
    EXPECT_EQ(l.order, (std::vector<std::string>{"hit 1 0", "killed"}));
    // They fall and come to rest on the floor, both halves beside the place of the cut: the push
    // on the upper half tips it over, it does not throw it away.
    float top = 0, farthest = 0;
    l.tw.StepSeconds(3);
    for (EnemySlicerFast* p : pieces)
        for (Rigidbody* rb : p->GetComponent<Engine::Ragdoll>()->Bodies())
            if (rb->gameObject().activeInHierarchy()) {
                Vector3 at = rb->transform().position();
                top = std::max(top, at.y);
                farthest = std::max(farthest, Math::Magnitude(Vector3(at.x, 0, at.z - 5)));
            }
    EXPECT_LT(top, 0.9f);
    EXPECT_LT(farthest, 2.5f) << "a half lies this far from where the enemy was cut";
    // Both halves took their dead colours: the body grey, the cut surface the section colour.
    for (EnemySlicerFast* p : pieces) {
        auto* colors = p->GetComponent<Vantor::EnemyColors>();
        auto* dead = p->GetComponent<Vantor::DeadableRenderer>();
        ASSERT_TRUE(colors && dead && dead->rend);
        Renderer& r = *dead->rend;
        ASSERT_FALSE(dead->deadableIndices.empty());
        EXPECT_EQ(r.MaterialAt(dead->deadableIndices[0])->GetColor("_Color"), colors->deadBodyColor);
        EXPECT_EQ(r.MaterialAt(r.materialCount() - 1)->GetColor("_Color"), colors->DeadSectionColor());
    }
}

TEST(EnemySlice, TheGateRefusesASecondCutWithinTheDelayAndACutPieceIsNotRagdolledAgain) {
    EnemyLevel l;
    Enemy* enemy = l.MakeEnemy({0, 0, 5});
    l.tw.Step();
    EnemySlicerFast* slicer = SlicerOf(*enemy);
    Plane waist(Vector3(0, 1, 0), Vector3(0, 1, 5));
    slicer->Slice(waist, 0, nullptr);
    slicer->Slice(waist, 0, nullptr);
    EXPECT_EQ(slicer->acceptedCount(), 1);
    l.tw.Step(2);
    auto pieces = l.tw.world().FindObjectsOfType<EnemySlicerFast>(true);
    ASSERT_EQ(pieces.size(), 2u);
    EnemySlicerFast* live = pieces[0]->enabled() ? pieces[0] : pieces[1];
    ASSERT_TRUE(live->enabled()) << "the positive piece keeps its slicer";
    // Within the delay (inherited by the pieces) nothing; after it, a second cut, without a second
    // conversion, and the count goes down to 1.
    live->Slice(Plane(Vector3(1, 0, 0), live->transform().position()), 0, nullptr);
    EXPECT_EQ(live->acceptedCount(), 0);
    l.tw.StepSeconds(1.1f);
    auto* ragdoll = live->GetComponent<Engine::Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    Vector3 c = ragdoll->Bodies().front()->transform().position();
    live->Slice(Plane(Vector3(1, 0, 0), c), 0, nullptr);
    l.tw.Step(2);
    int count1 = 0;
    for (EnemySlicerFast* p : l.tw.world().FindObjectsOfType<EnemySlicerFast>(true))
        if (p->MaxSliceCount() == 1) ++count1;
    EXPECT_GE(count1, 2);
}

TEST(EnemySlice, WithoutRagdollConversionThePiecesStayKinematicButTheEnemyDies) {
    EnemyLevel l;
    Enemy* enemy = l.MakeEnemy({0, 0, 5});
    l.tw.Step();
    enemy->Init();
    EnemySlicerFast* slicer = SlicerOf(*enemy);
    slicer->SetConvertToRagdoll(false);
    slicer->Slice(Plane(Vector3(0, 1, 0), Vector3(0, 1, 5)), 0, nullptr);
    l.tw.Step(2);
    EXPECT_TRUE(enemy->IsDead());
    for (EnemySlicerFast* p : l.tw.world().FindObjectsOfType<EnemySlicerFast>(true)) {
        EXPECT_TRUE(p->IsDead());
        EXPECT_FALSE(p->GetComponent<Engine::Ragdoll>()->isRagdoll());
    }
}

TEST(EnemySlice, AsynchronousCutRunsOnAWorkerAndDeliversLater) {
    EnemyLevel l;
    Enemy* enemy = l.MakeEnemy({0, 0, 5}, true);
    l.tw.Step();
    enemy->Init();
    EnemySlicerFast* slicer = SlicerOf(*enemy);
    ASSERT_TRUE(slicer->asynchronously);
    slicer->Slice(Plane(Vector3(0, 1, 0), Vector3(0, 1, 5)), 0, nullptr);
    EXPECT_EQ(slicer->acceptedCount(), 1);
    // The worker takes real time; the frames go on meanwhile and the result comes in a later one.
    bool dead = l.tw.StepUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return enemy->IsDead();
        },
        2000);
    ASSERT_TRUE(dead);
    EXPECT_EQ(l.tw.world().FindObjectsOfType<EnemySlicerFast>(true).size(), 2u);
}

TEST(EnemySlice, HostageTouchedByTheDiscIsMarkedButNoEnemyRecordChanges) {
    EnemyLevel l;
    Enemy* enemy = l.MakeEnemy({4, 0, 5});
    l.tw.world().BeginActivationBatch();
    auto* hostage = l.tw.Create("Hostage");
    hostage->transform().SetPosition({0, 0, 5});
    auto* slice = hostage->AddComponent<Vantor::EnemySlice>();
    auto* victim = hostage->AddComponent<Vantor::Victim>();
    victim->enemySlice = slice;
    auto* part = l.tw.Create("Part", &hostage->transform());
    part->transform().SetLocalPosition({0, 1, 0});
    part->SetLayer(9);
    auto* box = part->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {0.4f, 0.6f, 0.3f};
    l.tw.world().EndActivationBatch();
    l.tw.Step();
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    disc->Shoot({0, 0, 1}, 20);
    l.tw.StepSeconds(0.5f);
    EXPECT_NEAR(slice->SlicePosition().z, 5, 0.01f);
    EXPECT_EQ(slice->SliceDirection().y, 0.0f);
    EXPECT_GT(slice->SliceDirection().z, 0.9f);
    auto* stats = enemy->GetEnemyStats();
    EXPECT_EQ(stats->KilledBy(), nullptr);
    EXPECT_EQ(stats->DiscBounceCount(), 0);
    EXPECT_EQ(enemy->GetEnemySlice()->SlicePosition(), Vector3(0));
    EXPECT_FALSE(part->GetComponent<Vantor::KnifeSliceableAsync>());
}

} // namespace
} // namespace DiscTest

namespace DiscTest {
namespace {
TEST(EnemySlice, OneDiscThroughTwoEnemiesCountsACombo) {
    // A strong disc: the first enemy's pieces, solid once cut, do not stop it.
    Korvel::PlayerVariables pv;
    pv.discGetsWeak = false;
    EnemyLevel l(pv);
    Enemy* first = l.MakeEnemy({0, 0, 4});
    Enemy* second = l.MakeEnemy({0, 0, 8});
    l.tw.Step();
    first->Init();
    second->Init();
    auto* disc = l.Disc({0, 1.0f, 0});
    l.tw.Step();
    disc->transform().LookAt({0, 1.0f, 10});
    disc->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return first->IsDead() && second->IsDead(); }, 120));
    EXPECT_EQ(l.order, (std::vector<std::string>{"hit 1 0", "killed", "hit 2 0", "killed"}));
    EXPECT_EQ(disc->EnemiesSliced().size(), 2u);
}
} // namespace
} // namespace DiscTest
