// What the flying disc does to the level objects, over real Bullet with the shipped disc and
// player prefabs: gates fan out copies, portals move it, barrels go off, shields wear down.
#include "engine/content/Resources.h"
#include "engine/render/TrailRenderer.h"
#include "game/objects/DiscMultiplier.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Portal.h"
#include "game/objects/Shield.h"
#include "tests/game/weapon/DiscFixture.h"

namespace DiscTest {
namespace {

using Vantor::DiscMultiplier;
using Vantor::Weapon;

// Counts only discs that have been shot and are not on their way out, so waiting or vanishing ones
// do not disturb the totals.
std::vector<Weapon*> Flying(DiscLevel& l) {
    std::vector<Weapon*> out;
    for (Weapon* w : l.tw.scene().FindObjectsOfType<Weapon>())
        if (w->Activated() && !w->IsDestroying()) out.push_back(w);
    return out;
}

// A gate standing across the lane at z = 6, its plane facing the thrower.
DiscMultiplier* Gate(DiscLevel& l, const char* tag, bool trigger, int multiplier) {
    // The tag, collider and multiplier are all set inside the batch, so the gate is complete by
    // the time the batch ends and the first step runs.
    l.tw.world().BeginActivationBatch();
    GameObject* go = l.tw.Create("Gate");
    go->SetTag(tag);
    go->transform().SetPosition({0, 1, 6});
    auto* c = go->AddComponent<BoxCollider>();
    c->size = {3, 2, 0.3f};
    c->isTrigger = trigger;
    auto* gate = go->AddComponent<DiscMultiplier>();
    gate->multiplier = multiplier;
    l.tw.world().EndActivationBatch();
    l.tw.Step();
    // A crossed gate destroys itself, so a caller that wants to look at it later needs a Ref
    // rather than this pointer.
    return gate;
}

// Subscribes with its own address as the key and captures it in the handler. It must therefore
// stay where it is, and the test has to call UnsubscribeAll with that address before it goes out
// of scope.
struct GateCounters {
    std::vector<Vector3> multiplies;
    explicit GateCounters(DiscLevel& l) {
        l.bus->Subscribe<GameSignals::MultiplySignal>(
            this, [this](const GameSignals::MultiplySignal& s) { multiplies.push_back(s.Position); });
    }
};

TEST(DiscObjects, ACrossedGateFansCopiesOutAboutTheDiscsWayAndGoes) {
    // The multiplier counts the arriving disc too: 3 gives two copies at 30 degrees to either
    // side, and 5 adds a second pair at 60.
    struct Case {
        int multiplier;
        std::vector<float> degrees;
    } cases[] = {{3, {30, -30}}, {5, {30, -30, 60, -60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        DiscLevel l;
        GateCounters counters(l);
        DiscMultiplier* gate = Gate(l, "Collectible", true, c.multiplier);
        // The Ref turns false once the object is destroyed, which the raw gate pointer could not
        // show.
        Ref<GameObject> gateObject(&gate->gameObject());
        Weapon* disc = l.Disc({0, 1, 0});
        l.tw.Step();
        // About 11 degrees off the z axis, so copies fanned about the gate's facing or a world
        // axis instead of the disc's way would miss the expected angles.
        Vector3 way = Math::Normalized(Vector3(0.2f, 0, 1));
        disc->Shoot(way, 20);
        // The gate is 6 units off at speed 20, so the signal is due after about 0.3 seconds. The
        // two steps that follow let the copies get going before they are counted.
        ASSERT_TRUE(l.tw.StepUntil([&] { return !counters.multiplies.empty(); }, 30));
        l.tw.Step(2);
        std::vector<Weapon*> flying = Flying(l);
        ASSERT_EQ(flying.size(), c.degrees.size() + 1) << "the arriving disc and its copies";
        // A dot product above 0.9999 allows less than one degree of drift.
        EXPECT_GT(glm::dot(disc->Direction(), way), 0.9999f) << "the arriving disc flies on unchanged";
        std::vector<float> angles;
        for (Weapon* w : flying) {
            if (w == disc) continue;
            angles.push_back(Math::SignedAngle(way, w->Direction(), Math::Up));
            EXPECT_NEAR(Math::Magnitude(w->rigidbody()->velocity()), 20.0f, 0.5f);
            EXPECT_FALSE(w->GetComponentInChildren<TrailRenderer>(true)->emitting)
                << "copies fly without a trail";
            EXPECT_LT(Math::Angle(w->transform().rotation(), Math::Identity), 1.0f) << "copies keep no turn";
        }
        // The order in which the scene returns the discs is not relied on, so both lists are
        // sorted before they are compared pairwise; for 5 that gives -60, -30, 30, 60.
        std::sort(angles.begin(), angles.end());
        std::vector<float> expected = c.degrees;
        std::sort(expected.begin(), expected.end());
        // Stops the test on a count mismatch, since the loop below indexes both lists.
        ASSERT_EQ(angles.size(), expected.size());
        for (size_t i = 0; i < angles.size(); ++i)
            EXPECT_NEAR(angles[i], expected[i], 0.5f);
        EXPECT_TRUE(disc->GetComponentInChildren<TrailRenderer>(true)->emitting);
        EXPECT_EQ(counters.multiplies.size(), 1u);
        EXPECT_FALSE(gateObject) << "a crossed gate works once";
        l.bus->UnsubscribeAll(&counters);
    }
}

// Here the gate is a solid collider tagged Floor, so discs bounce off it and it stays in place,
// unlike the trigger gate that goes after one crossing.
TEST(DiscObjects, ASolidGateFansAboutTheReflectedWayAndRestsThroughItsCooldown) {
    DiscLevel l;
    GateCounters counters(l);
    Gate(l, "Floor", false, 3);
    Weapon* first = l.Disc({0, 1, 0});
    // Starts one unit further back, so at speed 20 it arrives about 0.05 seconds after the first,
    // well inside the cooldown. Its bounce must still count but make no copies.
    Weapon* second = l.Disc({0.5f, 1, -1});
    l.tw.Step();
    first->Shoot({0, 0, 1}, 20);
    second->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return first->BounceCount() == 1 && second->BounceCount() == 1; }, 40));
    l.tw.Step(2);
    std::vector<Weapon*> flying = Flying(l);
    EXPECT_EQ(flying.size(), 4u) << "two discs, and copies for the first only";
    EXPECT_EQ(counters.multiplies.size(), 1u);
    int copies = 0;
    for (Weapon* w : flying) {
        if (w == first || w == second) continue;
        ++copies;
        // A disc flying along +z comes back along -z, so the angle is measured from there. The
        // absolute value accepts a copy on either side.
        float angle = std::abs(Math::SignedAngle(Vector3(0, 0, -1), w->Direction(), Math::Up));
        EXPECT_NEAR(angle, 30.0f, 0.5f) << "about the reflected way";
    }
    EXPECT_EQ(copies, 2);
    // Long enough for the cooldown to run out, so the third disc must set the gate off again.
    l.tw.StepSeconds(1.05f);
    Weapon* third = l.Disc({0, 1, 0});
    l.tw.Step();
    third->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return third->BounceCount() == 1; }, 40));
    EXPECT_EQ(counters.multiplies.size(), 2u) << "ready again after multiplyCooldown";
    l.bus->UnsubscribeAll(&counters);
}

TEST(DiscObjects, APortalPairMovesTheDiscOnAndKeepsItsRecordedWay) {
    DiscLevel l;
    // Its address is also the subscription key, so it is unsubscribed before the vector goes out
    // of scope.
    std::vector<GameSignals::PortalSignal> portals;
    l.bus->Subscribe<GameSignals::PortalSignal>(
        &portals, [&](const GameSignals::PortalSignal& s) { portals.push_back(s); });
    ContentError error;
    GameObject* prefab = Resources::Load<GameObject>(l.tw.world(), "prefabs/objects/PortalPair", &error);
    ASSERT_NE(prefab, nullptr) << error.Message();
    GameObject* pair = l.tw.world().Instantiate(*prefab, Vector3(-2.5f, 0, 8), Math::Identity);
    auto ends = pair->GetComponentsInChildren<Vantor::Portal>();
    ASSERT_EQ(ends.size(), 2u);
    l.tw.Step();
    Weapon* disc = l.Disc({-2.5f, 1.2f, 0});
    l.tw.Step();
    disc->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return !portals.empty(); }, 40));
    // The component order in the prefab fixes the roles: the first portal is the one in the disc's
    // lane and the second is the exit.
    EXPECT_EQ(portals[0].PortalFrom, ends[0]);
    EXPECT_EQ(portals[0].PortalTo, ends[1]);
    Vector3 at = disc->transform().position();
    EXPECT_NEAR(at.x, 2.5f, 0.05f) << "five units to the right, at the exit";
    // The margin along z is wider than the one along x because the disc keeps flying that way
    // while the steps pass.
    EXPECT_NEAR(at.z, 8.0f, 0.6f);
    EXPECT_GT(disc->rigidbody()->velocity().z, 19.5f) << "going on the way it went in";
    // Compared exactly, because the recorded way must be left as it was and not worked out anew
    // from the velocity.
    EXPECT_EQ(disc->Direction(), Vector3(0, 0, 1));
    // At speed 20 this is 12 more units, from about z = 8 to about 20. A disc sent back by the
    // exit would add a second signal or fall short of 15.
    l.tw.StepSeconds(0.6f);
    EXPECT_EQ(portals.size(), 1u) << "the exit does not send it back";
    EXPECT_GT(disc->transform().position().z, 15.0f);
    l.bus->UnsubscribeAll(&portals);
}

// The test sets no tag itself; the barrel brings its own from the prefab. The disc flies at a
// height of 0.6 to meet the barrel standing on the ground.
TEST(DiscObjects, ADiscSetsOffABarrelTaggedMisc) {
    DiscLevel l;
    ContentError error;
    GameObject* prefab = Resources::Load<GameObject>(l.tw.world(), "prefabs/objects/Barrel", &error);
    ASSERT_NE(prefab, nullptr) << error.Message();
    GameObject* barrel = l.tw.world().Instantiate(*prefab, Vector3(0, 0, 6), Math::Identity);
    Ref<GameObject> ref(barrel);
    l.tw.Step();
    Weapon* disc = l.Disc({0, 0.6f, 0});
    l.tw.Step();
    disc->Shoot({0, 0, 1}, 20);
    // The Ref empties when the barrel is destroyed, and a single ExplodingObject must then be in
    // the scene.
    ASSERT_TRUE(l.tw.StepUntil([&] { return !ref; }, 40));
    EXPECT_EQ(l.tw.scene().FindObjectsOfType<Vantor::ExplodingObject>().size(), 1u);
}

TEST(DiscObjects, AShieldTakesThreeBouncesThenLetsTheDiscThrough) {
    DiscLevel l;
    l.tw.world().BeginActivationBatch();
    GameObject* holder = l.tw.Create("Shield Holder");
    GameObject* plate = l.tw.Create("Shield", &holder->transform());
    plate->SetTag("Floor");
    // Nothing here moves the holder, and the plate starts behind the disc's starting point. The
    // expected bounces therefore depend on ShieldControl bringing it to the enemy at z = 8, where
    // this offset puts the plate in front at about 7.4.
    plate->transform().SetLocalPosition({0, 1, -0.6f});
    plate->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 0.12f};
    auto* shield = plate->AddComponent<Vantor::ShieldCollider>();
    GameObject* enemy = l.tw.Create("Shielded");
    enemy->transform().SetPosition({0, 0, 8});
    auto* control = enemy->AddComponent<Vantor::ShieldControl>();
    control->shieldCollider = shield;
    l.tw.world().EndActivationBatch();
    l.tw.Step();
    for (int hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE(hit);
        Weapon* disc = l.Disc({0, 1, 0});
        l.tw.Step();
        disc->Shoot({0, 0, 1}, 20);
        // Covers 14 units at speed 20, enough to reach the plate and bounce, or to get well past z
        // = 9 when nothing is in the way.
        l.tw.StepSeconds(0.7f);
        if (hit <= 3) {
            EXPECT_EQ(disc->BounceCount(), 1) << "the shield bounced it";
            // Each hit costs one point, so the health reads 2, 1 and then 0 after the third disc.
            EXPECT_EQ(control->shieldHealth, 3 - hit);
        } else {
            EXPECT_EQ(disc->BounceCount(), 0) << "the broken shield lets it through";
            // The enemy has no collider of its own, so once the shield is down nothing stops the
            // disc before this distance.
            EXPECT_GT(disc->transform().position().z, 9.0f);
        }
    }
    // The broken plate is switched off and not destroyed, so the pointer can still be read here.
    EXPECT_FALSE(plate->activeSelf());
}

} // namespace
} // namespace DiscTest
