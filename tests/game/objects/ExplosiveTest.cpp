// An explosive barrel kills exactly the enemies within its radius and leaves its debris.
#include "ObjectsFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/objects/ExplosiveObject.h"

using namespace Engine;
using namespace Vantor;

namespace {

// Sets up a barrel with a sleeping debris template and four enemies around it, then sets it off by
// calling DoAction directly where the game would have a disc hit. The outcome is read from two
// sides: the signals collected by the base Level, and the objects left in the scene after a step.
// The last test leaves out the containers, and with them the signal bus.
struct Barrel : ObjectsTest::Level {
    ExplosiveObject* barrel = nullptr;
    GameObject* debrisTemplate = nullptr;
    std::vector<Enemy*> enemies;

    Barrel() {
        GameObject* templates = world().Create("Templates");
        // Only the parent is put to sleep. The template keeps its own active flag, so it stays out
        // of the scene's searches while a copy placed elsewhere comes up live.
        templates->SetActive(false);
        debrisTemplate = world().Create("Debris", &templates->transform());
        auto* exploding = debrisTemplate->AddComponent<ExplodingObject>();
        for (float x : {-0.2f, 0.2f}) {
            GameObject* piece = world().Create("Piece", &debrisTemplate->transform());
            piece->transform().SetLocalPosition({x, 0.5f, 0});
            piece->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
            piece->AddComponent<Rigidbody>();
        }
        // Called after both pieces hang under the template, so that they are there to be found.
        exploding->GetRefs();

        world().world().BeginActivationBatch();
        GameObject* floor = world().Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        // One unit high and centred at -0.5, so its top lies at y = 0, where the barrel and the
        // enemies stand.
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        GameObject* b = world().Create("Barrel");
        b->SetTag("Misc");
        b->transform().SetPosition({0, 0, 10});
        b->transform().SetRotation(Math::Euler(0, 30, 0));
        // No radius is set here, so the distances below pin the component's default at 5 units,
        // give or take 0.01.
        barrel = b->AddComponent<ExplosiveObject>();
        barrel->explodingObject = exploding;
        // 3 and 4.99 units away fall; 5.01 and 8 stand.
        for (Vector3 p :
             {Vector3(3, 0, 10), Vector3(0, 0, 14.99f), Vector3(-5.01f, 0, 10), Vector3(0, 0, 2)}) {
            enemies.push_back(world().CreateWith<Enemy>("Enemy"));
            enemies.back()->transform().SetPosition(p);
        }
        world().world().EndActivationBatch();
        world().Step();
    }
};

TEST(Explosive, KillsExactlyTheEnemiesInReachAndLeavesDebris) {
    Barrel b;
    b.barrel->DoAction();
    // The list is filled by DoAction itself; the check comes before any step.
    ASSERT_EQ(b.barrel->enemies.size(), 2u);
    EXPECT_TRUE(b.enemies[0]->IsDead());
    EXPECT_TRUE(b.enemies[1]->IsDead());
    EXPECT_FALSE(b.enemies[2]->IsDead());
    EXPECT_FALSE(b.enemies[3]->IsDead());
    ASSERT_EQ(b.explosions.size(), 1u);
    EXPECT_EQ(b.explosions[0], Vector3(0, 0, 10));
    ASSERT_EQ(b.kills.size(), 2u);
    for (auto& k : b.kills)
        EXPECT_EQ(k.KillType, Korvel::GameSignals::KillType::Ragdoll);
    EXPECT_TRUE(b.weaponHits.empty()) << "no disc touched them: no disc statistics";

    b.barrel->DoAction(); // a second disc in the same frame
    EXPECT_EQ(b.explosions.size(), 1u) << "a barrel goes off once";
    // The barrel leaves the scene during the step, not inside DoAction, which is why the second
    // call above could still be made on it.
    b.world().Step();
    EXPECT_EQ(b.world().scene().Find("Barrel"), nullptr);
    std::vector<ExplodingObject*> debris = b.world().scene().FindObjectsOfType<ExplodingObject>();
    ASSERT_EQ(debris.size(), 1u) << "the template stays asleep; one copy is live";
    EXPECT_NEAR(Math::Distance(debris[0]->transform().position(), {0, 0, 10}), 0.0f, 1e-4f);
    // The debris takes over the barrel's turn as well as its place; the 30 degrees set in the
    // fixture would show up a copy left unrotated.
    EXPECT_NEAR(Math::Angle(debris[0]->transform().rotation(), Math::Euler(0, 30, 0)), 0.0f, 0.01f);
    ASSERT_EQ(debris[0]->brokenPieces.size(), 2u);
    // The references must lead to the pieces of the live copy. Had they kept pointing at the
    // template's pieces, these would be inactive in the hierarchy.
    EXPECT_NE(debris[0]->brokenPieces[0].get(), nullptr);
    EXPECT_TRUE(debris[0]->brokenPieces[0]->gameObject().activeInHierarchy()) << "pieces of the copy";
    b.world().StepSeconds(2.0f);
    EXPECT_EQ(b.world().scene().FindObjectsOfType<ExplodingObject>().size(), 1u) << "debris stays";
}

TEST(Explosive, WithoutASignalBusItStillExplodes) {
    TestWorld tw;
    // No debris is assigned either, so the explosion has to do without a template and still kill
    // and remove the barrel.
    auto* barrel = tw.CreateWith<ExplosiveObject>("Barrel");
    auto* enemy = tw.CreateWith<Enemy>("Enemy");
    enemy->transform().SetPosition({0, 0, 1});
    tw.Step();
    barrel->DoAction();
    EXPECT_TRUE(enemy->IsDead());
    tw.Step();
    EXPECT_EQ(tw.scene().Find("Barrel"), nullptr);
}

} // namespace
