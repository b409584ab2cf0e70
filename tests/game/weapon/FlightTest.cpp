// The disc's flight over real Bullet: reflection off "Floor" with its signal, the hit shape
// switch a second after a bounce, one more path sweep per launch, the end counted from the first
// launch, and the weak disc dropping after a solid that is not a floor.
#include "game/objects/Portal.h"
#include "game/weapon/KnifeSliceableAsync.h"
#include "tests/game/weapon/DiscFixture.h"

namespace DiscTest {
namespace {

// A disc launched down and forward from 1 m above the floor meets it about 0.3 s later.
Vantor::Weapon* LaunchAtFloor(DiscLevel& l) {
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    disc->Shoot(Math::Normalized(Vector3(0, -1, 1)), 20);
    return disc;
}

TEST(DiscFlight, FloorReflectsTheDiscAndSignalsTheBounce) {
    DiscLevel l(false);
    auto* disc = LaunchAtFloor(l);
    Ref<Vantor::Weapon> ref(disc);
    ASSERT_TRUE(l.tw.StepUntil([&] { return !l.bounces.empty(); }, 60));
    EXPECT_EQ(disc->BounceCount(), 1);
    EXPECT_EQ(l.bounces[0].Weapon, disc);
    Vector3 expected = Math::Normalized(Vector3(0, 1, 1));
    EXPECT_GT(glm::dot(disc->Direction(), expected), 0.999f);
    EXPECT_FALSE(disc->rigidbody()->useGravity) << "a bounce relaunches without gravity";
    EXPECT_GT(glm::dot(disc->transform().forward(), expected), 0.999f);
    l.tw.Step(3);
    EXPECT_GT(disc->rigidbody()->velocity().y, 10.0f);
    EXPECT_NEAR(Math::Magnitude(disc->rigidbody()->velocity()), 20.0f, 0.5f);
    EXPECT_TRUE(ref) << "still flying";
}

TEST(DiscFlight, NormalColliderServesOneSecondAfterABounceThenTheLongTail) {
    DiscLevel l(false);
    auto* disc = LaunchAtFloor(l);
    ASSERT_TRUE(l.tw.StepUntil([&] { return !l.bounces.empty(); }, 60));
    EXPECT_TRUE(disc->normalCollider->gameObject().activeSelf());
    EXPECT_FALSE(disc->longTailCollider->gameObject().activeSelf());
    l.tw.StepSeconds(0.95f);
    EXPECT_TRUE(disc->normalCollider->gameObject().activeSelf());
    l.tw.StepSeconds(0.1f);
    EXPECT_FALSE(disc->normalCollider->gameObject().activeSelf());
    EXPECT_TRUE(disc->longTailCollider->gameObject().activeSelf());
}

TEST(DiscFlight, EachLaunchArmsOneMorePathSweep) {
    Korvel::PlayerVariables pv;
    pv.discSurviveTime = 10;
    DiscLevel l(false, pv);
    // One disc flies straight on, the other bounces once off the floor and then climbs away.
    auto* straight = l.Disc({5, 3, 0});
    auto* bounced = LaunchAtFloor(l);
    straight->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return !l.bounces.empty(); }, 60));
    l.tw.StepSeconds(0.3f);
    int straightBefore = straight->SweepCount(), bouncedBefore = bounced->SweepCount();
    l.tw.StepSeconds(2.0f);
    // Eight periods: 8 sweeps for one launch, 16 for a launch and a bounce (one either way at the
    // window's edges).
    EXPECT_NEAR(straight->SweepCount() - straightBefore, 8, 1);
    EXPECT_NEAR(bounced->SweepCount() - bouncedBefore, 16, 2);
    EXPECT_EQ(bounced->BounceCount(), 1);
}

TEST(DiscFlight, SweepsForceACutOnASliceablePartInThePath) {
    Korvel::PlayerVariables pv;
    pv.discSurviveTime = 10;
    DiscLevel l(false, pv);
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    // A sliceable part the disc's own shapes do not touch (its layer ignores the disc's): only the
    // sweep can find it.
    Physics::IgnoreLayerCollision(8, 9);
    auto* part = l.tw.Create("Part");
    part->SetLayer(9);
    part->transform().SetPosition({0, 1, 3});
    part->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    part->GetComponent<BoxCollider>()->isTrigger = true;
    auto* sliceable = part->AddComponent<Vantor::KnifeSliceableAsync>();
    l.tw.Step();
    disc->transform().LookAt({0, 1, 10});
    // Start the sweeps from where the disc is, not from the world origin.
    disc->CheckRaycastSlice();
    disc->Shoot({0, 0, 1}, 20);
    bool forced = l.tw.StepUntil([&] { return sliceable->ForceSliced(); }, 40);
    Physics::ResetSettings();
    ASSERT_TRUE(forced);
    EXPECT_TRUE(disc->HitDetect());
    EXPECT_EQ(disc->SweepCount(), 2) << "found by the first timed sweep";
}

// A disc launched far from the world origin sweeps only its own path: a sliceable part between
// the origin and the launch point, behind the disc, is never cut.
TEST(DiscFlight, TheFirstSweepStartsWhereTheDiscWasLaunched) {
    Korvel::PlayerVariables pv;
    pv.discSurviveTime = 10;
    DiscLevel l(false, pv);
    Physics::IgnoreLayerCollision(8, 9);
    auto part = [&](const char* name, float z) {
        auto* go = l.tw.Create(name);
        go->SetLayer(9);
        go->transform().SetPosition({0, 1, z});
        go->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
        go->GetComponent<BoxCollider>()->isTrigger = true;
        return go->AddComponent<Vantor::KnifeSliceableAsync>();
    };
    auto* behind = part("Behind", 10);
    auto* ahead = part("Ahead", 24);
    auto* disc = l.Disc({0, 1, 20});
    l.tw.Step();
    disc->transform().LookAt({0, 1, 30});
    disc->Shoot({0, 0, 1}, 20);
    bool cutAhead = l.tw.StepUntil([&] { return ahead->ForceSliced(); }, 40);
    Physics::ResetSettings();
    EXPECT_TRUE(cutAhead) << "the part in its path is found by a sweep";
    EXPECT_FALSE(behind->ForceSliced()) << "the part behind the launch point is left alone";
}

TEST(DiscFlight, DiscEndsDiscSurviveTimeAfterItsFirstLaunchEvenAfterARelaunch) {
    DiscLevel l(false);
    auto* disc = l.Disc({0, 5, 0});
    Ref<Vantor::Weapon> ref(disc);
    l.tw.Step();
    disc->Shoot({0, 0, 1}, 5);
    float launched = Time::time();
    l.tw.StepSeconds(1.5f);
    disc->Shoot({0, 0, 1}, 5);
    ASSERT_TRUE(l.tw.StepUntil([&] { return !ref; }, 200));
    EXPECT_NEAR(Time::time() - launched, 2.0f, 0.05f);
}

TEST(DiscFlight, WeakDiscDropsAfterASolidThatIsNoFloorAndIgnoresLaterContacts) {
    DiscLevel l(false);
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    l.Floor({0, 1, 4}, {4, 4, 0.4f}, "Wall");
    disc->Shoot({0, 0, 1}, 20);
    ASSERT_TRUE(l.tw.StepUntil([&] { return disc->rigidbody()->useGravity; }, 60));
    EXPECT_TRUE(l.bounces.empty());
    l.tw.StepSeconds(0.5f);
    EXPECT_TRUE(l.bounces.empty()) << "once falling, the floor does not bounce it";
    EXPECT_EQ(disc->BounceCount(), 0);
}

TEST(DiscFlight, StrongDiscIsHeavyAndKeepsItsDirectionAfterASolid) {
    Korvel::PlayerVariables pv;
    pv.discGetsWeak = false;
    DiscLevel l(false, pv);
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    l.Floor({0, 1, 4}, {4, 4, 0.4f}, "Wall");
    disc->Shoot({0, 0, 1}, 20);
    EXPECT_EQ(disc->rigidbody()->mass, 1000.0f);
    l.tw.StepSeconds(0.5f);
    EXPECT_FALSE(disc->rigidbody()->useGravity);
    EXPECT_EQ(disc->Direction(), Vector3(0, 0, 1));
}

// A disc moved by a portal sweeps from where it comes out: a sweep from the entry along the new
// heading would cut whatever lies between the two portals.
TEST(DiscFlight, AfterAPortalTheSweepsStartAtTheExit) {
    Korvel::PlayerVariables pv;
    pv.discSurviveTime = 10;
    DiscLevel l(false, pv);
    Physics::IgnoreLayerCollision(8, 9);
    auto part = [&](const char* name, Vector3 at) {
        auto* go = l.tw.Create(name);
        go->SetLayer(9);
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->size = {1, 1, 1};
        go->GetComponent<BoxCollider>()->isTrigger = true;
        return go->AddComponent<Vantor::KnifeSliceableAsync>();
    };
    auto portal = [&](const char* name, Vector3 at, float yaw) {
        auto* go = l.tw.Create(name);
        go->SetTag("Misc");
        go->transform().SetPosition(at);
        go->transform().SetRotation(Math::Euler(0, yaw, 0));
        auto* c = go->AddComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {2, 2, 0.2f};
        return go->AddComponent<Vantor::Portal>();
    };
    // In at z = 4.5 heading +z, out at x = 30 heading +x.
    auto* in = portal("Portal A", {0, 1, 4.5f}, 0);
    auto* out = portal("Portal B", {30, 1, 0}, 90);
    in->otherPortal = out;
    out->otherPortal = in;
    auto* between = part("Between", {15, 1, 0});
    auto* ahead = part("Ahead", {38, 1, 0});
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step();
    disc->transform().LookAt({0, 1, 10});
    disc->Shoot({0, 0, 1}, 20);
    bool cutAhead = l.tw.StepUntil([&] { return ahead->ForceSliced(); }, 60);
    const float x = disc->transform().position().x;
    Physics::ResetSettings();
    ASSERT_GT(x, 25.0f) << "the disc went through the portal";
    EXPECT_TRUE(cutAhead) << "the part in its path beyond the exit is found by a sweep";
    EXPECT_FALSE(between->ForceSliced()) << "nothing between the portals is cut";
}

// A disc in the hand has its blade off until the throw: a part it touches is not cut.
TEST(DiscFlight, ADiscNotYetThrownCutsNothingItTouches) {
    DiscLevel l(false);
    auto* go = l.tw.Create("Part");
    go->SetLayer(9);
    go->transform().SetPosition({0, 1, 0.3f});
    go->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    go->GetComponent<BoxCollider>()->isTrigger = true;
    auto* part = go->AddComponent<Vantor::KnifeSliceableAsync>();
    auto* disc = l.Disc({0, 1, 0});
    l.tw.Step(10);
    EXPECT_FALSE(part->Sliced()) << "held";
    disc->Shoot({0, 0, 1}, 1);
    disc->transform().SetPosition({0, 1, 3});
    l.tw.Step(2);
    disc->transform().SetPosition({0, 1, 0});
    EXPECT_TRUE(l.tw.StepUntil([&] { return part->Sliced(); }, 20)) << "thrown, the blade cuts what it meets";
}

} // namespace
} // namespace DiscTest
