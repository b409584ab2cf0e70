// Ropes holding weights: a disc touching a rope tears it, the weight falls heavy and knocks over
// the enemy it lands on.
#include "game/objects/Ropes.h"
#include "ObjectsFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"

using namespace Engine;
using namespace Vantor;

namespace {

// A weight hung 2 units below a hook by an 8-element rope, above a floor where an enemy stands;
// a second enemy stands aside.
struct HungWeight : ObjectsTest::Level {
    RopeSolver* solver = nullptr;
    RopeCollision* collision = nullptr;
    Rope* rope = nullptr;
    RopeConnectedObject* weight = nullptr;
    Rigidbody* weightBody = nullptr;
    Enemy* below = nullptr;
    Enemy* aside = nullptr;

    Enemy* AddEnemy(Vector3 at) {
        GameObject* go = world().Create("Enemy");
        go->transform().SetPosition(at);
        // A kinematic body with a trigger shape neither falls nor blocks the weight, but still
        // reports the overlap. The capsule's centre is raised by 1 because the enemy's origin is
        // at its feet.
        go->AddComponent<Rigidbody>()->isKinematic = true;
        auto* c = go->AddComponent<CapsuleCollider>();
        c->isTrigger = true;
        c->center = {0, 1, 0};
        return go->AddComponent<Enemy>();
    }

    HungWeight() {
        world().world().BeginActivationBatch();
        GameObject* floor = world().Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
        GameObject* hook = world().Create("Hook");
        hook->transform().SetPosition({0, 7, 0});
        GameObject* w = world().Create("Weight");
        w->transform().SetPosition({0, 5, 0});
        weightBody = w->AddComponent<Rigidbody>();
        weightBody->useGravity = false;
        // Until it is released, the weight is held by these frozen constraints and the missing
        // gravity, not by the pull of the rope.
        weightBody->constraints = RigidbodyConstraints::FreezeAll;
        weightBody->mass = 5;
        w->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
        GameObject* zone = world().Create("KillZone", &w->transform());
        auto* trigger = zone->AddComponent<BoxCollider>();
        // Larger than the solid box by 0.1 on every side, so the zone reaches an enemy before the
        // weight itself comes to rest on something.
        trigger->size = {1.0f, 1.0f, 1.0f};
        trigger->isTrigger = true;
        weight = w->AddComponent<RopeConnectedObject>();

        GameObject* ropes = world().Create("Ropes");
        solver = ropes->AddComponent<RopeSolver>();
        collision = ropes->AddComponent<RopeCollision>();
        GameObject* r = world().Create("Rope", &ropes->transform());
        rope = r->AddComponent<Rope>();
        // Eight elements over the 2 units from the hook at y = 7 to the weight at y = 5. The
        // tearing test below relies on this number.
        rope->resolution = 8;
        rope->startAnchor = &hook->transform();
        rope->endAnchor = &w->transform();
        r->AddComponent<RopeConnector>()->ropeConnectedObject = weight;
        below = AddEnemy({0, 0, 0});
        aside = AddEnemy({4, 0, 0});
        world().world().EndActivationBatch();
    }

    // A disc-like body tagged "Weapon" flying along +X through the rope at height y; as on the
    // real disc, its hit shape is a trigger on an untagged child.
    GameObject* ThrowDisc(float y, const char* tag = "Weapon") {
        GameObject* disc = world().Create("Disc");
        disc->SetTag(tag);
        disc->transform().SetPosition({-3, y, 0});
        auto* body = disc->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->mass = 1000;
        auto* shape = world().Create("Hit Shape", &disc->transform())->AddComponent<BoxCollider>();
        shape->size = {0.8f, 0.2f, 0.8f};
        shape->isTrigger = true;
        // At 20 units per second and 45 steps per second the disc moves about 0.44 units a step.
        // Its shape is 0.8 long, so it cannot skip over the rope between two steps.
        body->SetVelocity({20, 0, 0});
        return disc;
    }
};

TEST(Ropes, ADiscCutsTheRopeAndTheFallingWeightKillsTheEnemyBelowOnly) {
    HungWeight h;
    h.world().StepSeconds(1.0f);
    EXPECT_NEAR(h.weightBody->transform().position().y, 5.0f, 0.05f) << "held while the rope is whole";
    EXPECT_FALSE(h.weight->Released());

    // Height 6 is halfway up the rope and above the weight, whose kill zone ends at 5.5, so the
    // disc meets the rope alone.
    h.ThrowDisc(6.0f);
    ASSERT_TRUE(h.world().StepUntil([&] { return h.weight->Released(); }, 30));
    EXPECT_TRUE(h.weightBody->useGravity);
    EXPECT_EQ(h.weightBody->constraints, RigidbodyConstraints::None);
    // The release makes the weight a hundred times heavier than the 5 set in the fixture.
    EXPECT_EQ(h.weightBody->mass, 500.0f);
    int torn = 0;
    for (auto& e : h.rope->elements())
        torn += e.torn;
    // The disc may touch several elements at once, so the exact number of tears is left open.
    EXPECT_GE(torn, 1);
    EXPECT_FALSE(h.collision->frame.contacts.empty()) << "the last report is kept";

    ASSERT_TRUE(h.world().StepUntil([&] { return h.below->IsDead(); }, 90)) << "the weight lands on it";
    // Shows that the enemy died after a real fall and not while the weight still hung near y = 5.
    EXPECT_LT(h.weightBody->transform().position().y, 3.0f);
    h.world().StepSeconds(1.0f);
    EXPECT_FALSE(h.aside->IsDead());
}

TEST(Ropes, OnlyADiscTearsARope) {
    HungWeight h;
    h.world().Step();
    h.ThrowDisc(6.0f, "Untagged");
    // In this time the disc travels 10 units, from x = -3 to well past the rope at x = 0, so it
    // did cross the rope.
    h.world().StepSeconds(0.5f);
    EXPECT_FALSE(h.weight->Released());
    for (auto& e : h.rope->elements())
        EXPECT_FALSE(e.torn);
    EXPECT_FALSE(h.below->IsDead());
}

TEST(Ropes, TearingAtAnEndPartsTheRopeInTheMiddle) {
    struct Case {
        int touched, torn;
        bool tearing;
    } cases[] = {{0, 4, false}, {7, 4, false}, {42, 4, false}, {3, 3, true}, {6, 6, true}};
    for (const Case& c : cases) {
        // A new rope for each case, since a tear stays and would be counted in the next one.
        HungWeight h;
        h.world().Step();
        h.collision->TearRope(*h.rope, c.touched);
        for (int e = 0; e < 8; ++e)
            EXPECT_EQ(h.rope->elements()[static_cast<size_t>(e)].torn, e == c.torn)
                << "touched " << c.touched << ", element " << e;
        EXPECT_EQ(h.rope->tearingEnabled, c.tearing) << "touched " << c.touched;
    }
}

TEST(Ropes, RopeParentFreesItsChildrenWhereTheyStand) {
    TestWorld tw;
    GameObject* parent = tw.Create("Rope Set");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetRotation(Math::Euler(0, 90, 0));
    GameObject* child = tw.Create("Weight", &parent->transform());
    child->transform().SetLocalPosition({0, -1, 2});
    // Read before RopeParent is added. The local (0, -1, 2) under the turned parent is (3, 1, 3)
    // in the world; a child that kept its local position instead would jump to (0, -1, 2).
    Vector3 before = child->transform().position();
    parent->AddComponent<RopeParent>();
    tw.Step();
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_NEAR(Math::Distance(child->transform().position(), before), 0.0f, 1e-4f);
}

} // namespace
