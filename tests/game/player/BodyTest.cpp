// The player's body: aim points, turning to the nearest enemy ahead, the tutorial marker's
// levels, the hand's throw clip, the ragdoll switch and the coin sensor.
#include <gtest/gtest.h>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/Resources.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Figure.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enemies/Enemy.h"
#include "game/flow/Installers.h"
#include "game/persistence/StorageManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/scoring/StarsAndGems.h"
#include "support/TestWorld.h"
#include "tests/game/player/CameraScene.h"

using namespace Engine;
using namespace Korvel;
using namespace Vantor;

namespace {

using Scene = PlayerTest::LevelScene;

// Gives the yaw as a signed turn from straight ahead, so 350 degrees reads as -10.
float YawOf(const Quaternion& q) { return Math::DeltaAngle(0, Math::EulerAngles(q).y); }

TEST(PlayerAim, AimsAtTheFirstTargetOfTheBlockAndRelaxesWithinDistanceAhead) {
    Scene s;
    auto* block = s.tw.Create("Block")->AddComponent<PathCreator::Block>();
    // All three stand 10 ahead. The one at x 0 is nearest and straight in front, so an aim point
    // of x 5 shows that the order under the block decides, not the distance.
    for (float x : {5.0f, -5.0f, 0.0f}) {
        auto* t = s.tw.Create("Target", &block->transform());
        t->transform().SetPosition({x, 0, 10});
        t->AddComponent<PathCreator::Target>();
    }
    auto* aim = s.tw.CreateWith<PlayerAim>("Aim");
    s.tw.Step();
    aim->OnApproachingBlock(block);
    ASSERT_TRUE(aim->HasTarget());
    EXPECT_EQ(aim->AimPoint(), Vector3(5, 0, 10));
    // The body turns gradually, so it gets three seconds to settle. The expected yaw is
    // atan(5/10), about 26.6 degrees.
    s.tw.StepSeconds(3);
    EXPECT_NEAR(YawOf(aim->transform().localRotation()), Math::EulerAngles(Math::LookRotation({5, 0, 10})).y,
                1.0f);
    // Half a metre ahead with distanceAhead 1: not aimed at; the body turns back to neutral.
    aim->transform().SetPosition({0, 0, 9.5f});
    s.tw.StepSeconds(3);
    EXPECT_LT(Math::Angle(aim->transform().localRotation(), Math::Identity), 1.0f);
    // A block without targets clears the aim.
    auto* empty = s.tw.Create("Empty")->AddComponent<PathCreator::Block>();
    s.tw.Step();
    aim->OnApproachingBlock(empty);
    EXPECT_FALSE(aim->HasTarget());
}

TEST(PlayerAim, OnlyItsOwnEncounterCompletingDropsTheAim) {
    Scene s;
    auto* block = s.tw.Create("Block")->AddComponent<PathCreator::Block>();
    s.tw.Create("Target", &block->transform())
        ->AddComponent<PathCreator::Target>()
        ->transform()
        .SetPosition({0, 0, 10});
    auto* aim = s.tw.CreateWith<PlayerAim>("Aim");
    auto* changer = s.tw.CreateWith<PlayerAimChanger>("Changer");
    changer->_playerAim = aim;
    s.tw.Step();
    aim->OnApproachingBlock(block);
    // The trigger signal gives the changer the number of the current encounter, here 4. The
    // completion of 5 belongs to another one and must leave the aim alone.
    s.bus->Fire(GameSignals::SplineTriggerSignal{4});
    s.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{5});
    EXPECT_TRUE(aim->HasTarget());
    s.bus->Fire(GameSignals::EnemiesTriggerCompleteSignal{4});
    EXPECT_FALSE(aim->HasTarget());
}

// The enemy behind is the nearest of all at distance 3, and the one exactly 2 ahead fails the
// strict limit. The last two tie at about 5.83, so the earlier one is kept.
TEST(PlayerRotation, TurnsToTheFirstNearestEnemyMoreThanTwoAhead) {
    Scene s;
    // Behind, exactly 2 ahead, then two at 5 ahead (the first listed wins).
    for (Vector3 p : {Vector3(0, 0, -3), Vector3(-9, 0, 2), Vector3(3, 0, 5), Vector3(-3, 0, 5)})
        s.tw.Create("Enemy")->AddComponent<Enemy>()->transform().SetPosition(p);
    auto* rot = s.tw.CreateWith<PlayerRotation>("Body");
    s.tw.StepSeconds(2);
    EXPECT_EQ(rot->LookPoint(), Vector3(3, 0, 5));
    // The dot product of two unit vectors is the cosine of the angle between them; 0.999 allows
    // about 2.6 degrees.
    EXPECT_GT(glm::dot(rot->transform().forward(), Math::Normalized(Vector3(3, 0, 5))), 0.999f);
}

TEST(TargetViewer, UsedInTheFirstLevelsOnlyAndHiddenForGoodWhenItsEnemyDies) {
    struct Case {
        int level;
        bool shown;
    };
    // Levels 3 and 4 lie on either side of the limit. Each gets its own scene, so neither the
    // stored level nor the marker carries over.
    for (Case c : {Case{3, true}, Case{4, false}}) {
        Scene s;
        s.global.Resolve<StorageManager>(nullptr)->SetCurrentLevel(c.level);
        auto* enemy = s.tw.Create("Enemy")->AddComponent<Enemy>();
        auto* go = s.tw.Create("Marker");
        go->SetActive(false); // wired before it wakes, as a scene file does
        auto* sprite = go->AddComponent<SpriteRenderer>();
        auto* viewer = go->AddComponent<TargetViewer>();
        viewer->spriteRenderer = sprite;
        viewer->enemy = enemy;
        viewer->showOnStart = true;
        int completes = 0;
        // Added before the marker is activated, because on level 4 it hides and completes as it
        // starts, and a later listener would miss that.
        viewer->onComplete.Add([&] { ++completes; });
        go->SetActive(true);
        s.tw.Step();
        EXPECT_EQ(sprite->enabled(), c.shown) << "level " << c.level;
        EXPECT_EQ(completes, c.shown ? 0 : 1) << "hiding at start completes too";
        if (!c.shown) continue;
        enemy->onDead.Invoke();
        EXPECT_FALSE(sprite->enabled());
        viewer->Show();
        EXPECT_FALSE(sprite->enabled()) << "no purpose left";
        // The enemy's death completed the marker once; the refused Show adds nothing.
        EXPECT_EQ(completes, 1);
    }
}

TEST(PlayerHand, ThrowPlaysFromItsStartAtThrowSpeedAndReturnsToIdle) {
    Scene s;
    auto* hand = s.tw.Create("Hand");
    hand->AddComponent<Figure>();
    auto* player = hand->AddComponent<ClipPlayer>();
    auto* h = hand->AddComponent<PlayerHand>();
    h->idleClip = Anim::LoadClip("anim/hand/hand_idle");
    h->throwClip = Anim::LoadClip("anim/hand/hand_throw");
    s.tw.Step();
    EXPECT_EQ(player->CurrentState()->clip(), h->idleClip);
    h->SetThrow();
    // The clip changes within the call itself, with no step of the world between.
    EXPECT_EQ(player->CurrentState()->clip(), h->throwClip);
    EXPECT_EQ(player->CurrentState()->speed, 2.0f);
    // The clip is 0.8 s long; at speed 2 it ends after 0.4 s and idle plays again by itself.
    s.tw.StepSeconds(0.5f);
    EXPECT_EQ(player->CurrentState()->clip(), h->idleClip);
}

TEST(PlayerRagdoll, SetDeadFreesTheLimbsAndStopsTheCarrierAbove) {
    Scene s;
    auto* carrier = s.tw.Create("Rider");
    auto* carrierBody = carrier->AddComponent<Rigidbody>();
    auto* carrierShape = carrier->AddComponent<CapsuleCollider>();
    // The order of parents is what this test is about: the carrier with its own body and capsule
    // on top, the model with the clip player and the ragdoll below it, and the limb at the bottom.
    auto* model = s.tw.Create("Model", &carrier->transform());
    auto* driver = model->AddComponent<ClipPlayer>();
    auto* ragdoll = model->AddComponent<PlayerRagdoll>();
    auto* limb = s.tw.Create("Limb", &model->transform());
    auto* limbBody = limb->AddComponent<Rigidbody>();
    // A living body's limbs follow the animation: kinematic, so forces do not move them, and
    // triggers, so they do not push anything.
    limbBody->isKinematic = true;
    auto* limbShape = limb->AddComponent<BoxCollider>();
    limbShape->isTrigger = true;
    ragdoll->GetReferences();
    // One of each means that the search takes in the limb but leaves out the carrier's capsule and
    // body. They need the opposite treatment in SetDead.
    ASSERT_EQ(ragdoll->colliders.size(), 1u);
    ASSERT_EQ(ragdoll->rigidbodies.size(), 1u);
    EXPECT_EQ(ragdoll->animator.get(), driver);
    s.tw.Step();
    ragdoll->SetDead();
    // Limb and carrier swap roles: the limb becomes solid and is moved by physics, while the
    // carrier loses its shape and becomes kinematic. The clip player is switched off so that clips
    // no longer drive the model.
    EXPECT_FALSE(limbShape->isTrigger);
    EXPECT_FALSE(limbBody->isKinematic);
    EXPECT_FALSE(carrierShape->enabled());
    EXPECT_TRUE(carrierBody->isKinematic);
    EXPECT_FALSE(driver->enabled());
}

// The sensor rides through a row of things: it takes a coin (tagged "Collectible" and carrying a
// CurrencyTag, as the shipped coin is) once, even one with two shapes, announces it at its place
// and takes it out of the scene; a gate that is "Collectible" only, an untagged CurrencyTag and a
// coin beside the way stay.
TEST(PlayerSensor, TakesEachCoinItPassesOnceAndLeavesEverythingElse) {
    Scene s;
    std::vector<CurrencyAddPopupSignal> got;
    s.global.Bus()->Subscribe<CurrencyAddPopupSignal>(
        &s, [&](const CurrencyAddPopupSignal& e) { got.push_back(e); });
    GameObject* prefab = Resources::Load<GameObject>(s.tw.world(), "prefabs/pickups/Coin", nullptr);
    ASSERT_NE(prefab, nullptr);
    // A Ref turns false once its object has left the scene, which is how the checks at the end
    // tell taken coins from those left.
    auto coinAt = [&](Vector3 at) {
        return Ref<GameObject>(s.tw.world().Instantiate(*prefab, at, prefab->transform().rotation()));
    };
    auto thing = [&](const char* name, Vector3 at, const char* tag, bool currencyTag) {
        GameObject* go = s.tw.Create(name);
        go->transform().SetPosition(at);
        go->SetTag(tag);
        go->AddComponent<SphereCollider>()->isTrigger = true;
        if (currencyTag) go->AddComponent<CurrencyTag>();
        return Ref<GameObject>(go);
    };
    Ref<GameObject> coin = coinAt({0, 1, 4});
    // Off the sensor's line by 0.5 sideways and 0.2 up, about 0.54 in all and within its radius of
    // 0.9. Its place also differs from the sensor's, so the announced position can be told apart.
    Ref<GameObject> twoShapes = coinAt({0.5f, 1.2f, 8});
    // A second trigger shape means a second contact with the same coin, which must not be counted
    // again.
    twoShapes->AddComponent<BoxCollider>()->isTrigger = true;
    Ref<GameObject> aside = coinAt({4, 1, 10});
    Ref<GameObject> gate = thing("Gate", {0, 1, 12}, "Collectible", false);
    Ref<GameObject> loose = thing("Loose", {0, 1, 16}, "Untagged", true);

    GameObject* rider = s.tw.Create("Sensor");
    rider->AddComponent<Rigidbody>()->isKinematic = true;
    rider->AddComponent<SphereCollider>()->isTrigger = true;
    rider->GetComponent<SphereCollider>()->radius = 0.9f;
    auto* sensor = rider->AddComponent<PlayerSensor>();
    // Moves from z 0 to 22.5, past the last thing at 16. Steps of 0.25 are well under the radius
    // of 0.9, so nothing on the way is jumped over.
    for (int i = 0; i <= 90; ++i) {
        rider->transform().SetPosition({0, 1, i * 0.25f});
        s.tw.Step();
    }
    // The handler writes to got, which is destroyed before the scene, so it is removed before the
    // scene is torn down.
    s.global.Bus()->UnsubscribeAll(&s);
    // Five things were set out and two signals came: one for each coin on the way, in the order
    // they were passed.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].CurrencyValue, 1);
    EXPECT_EQ(got[0].WorldPosition, Vector3(0, 1, 4));
    EXPECT_EQ(got[1].CurrencyValue, 1);
    EXPECT_EQ(got[1].WorldPosition, Vector3(0.5f, 1.2f, 8));
    EXPECT_EQ(sensor->Collected(), 2);
    EXPECT_FALSE(coin) << "a taken coin leaves the scene";
    EXPECT_FALSE(twoShapes);
    // The coin beside the way was out of reach; the gate lacks the CurrencyTag and the loose thing
    // lacks the tag, so neither mark is enough alone.
    EXPECT_TRUE(aside && gate && loose);
}

} // namespace
