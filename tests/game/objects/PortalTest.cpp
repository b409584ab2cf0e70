// A portal pair moves a disc to the other portal with its place, turn and velocity kept relative
// to the portals, and the exit does not send it straight back.
#include "game/objects/Portal.h"
#include "ObjectsFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"

using namespace Engine;
using namespace Vantor;

namespace {

// Places two portals under one encounter and a moving disc just inside the first, then calls
// TransportObject or completes the encounter directly. The two portals differ in place, turn and
// scale, so an exit that ignored one of these would give wrong numbers.
struct Pair : ObjectsTest::Level {
    EnemiesTrigger* encounter = nullptr;
    Portal* in = nullptr;
    Portal* out = nullptr;
    GameObject* disc = nullptr;
    Rigidbody* body = nullptr;

    Portal* AddPortal(const char* name, Vector3 at, Vector3 euler, Vector3 scale) {
        GameObject* go = world().Create(name, &encounter->transform());
        go->SetTag("Misc");
        go->transform().SetPosition(at);
        go->transform().SetRotation(Math::Euler(euler));
        go->transform().SetLocalScale(scale);
        auto* c = go->AddComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {2, 2, 0.2f};
        // The portal is added last, when tag, pose and trigger collider are in place. Its partner
        // is not assigned; the test expects the two to find each other.
        return go->AddComponent<Portal>();
    }

    Pair() {
        world().world().BeginActivationBatch();
        encounter = world().CreateWith<EnemiesTrigger>("Trigger");
        in = AddPortal("Portal A", {0, 1, 10}, {0, 0, 0}, {1, 1, 1});
        out = AddPortal("Portal B", {6, 2, 4}, {0, 90, 0}, {2, 2, 2});
        disc = world().Create("Disc");
        disc->transform().SetPosition({0.5f, 1.2f, 10.05f});
        disc->transform().SetRotation(Math::Euler(0, 10, 0));
        // The body has no collider, so it cannot set off the portal's trigger; it moves only when
        // a test calls for it.
        body = disc->AddComponent<Rigidbody>();
        body->useGravity = false;
        world().world().EndActivationBatch();
        world().Step();
        // Set after the step, so the disc has not yet left its starting place.
        body->SetVelocity({1, 0, 20});
    }
};

TEST(Portal, MovesTheDiscToTheSamePlaceTurnAndVelocityAtTheExit) {
    Pair p;
    ASSERT_EQ(p.in->otherPortal.get(), p.out) << "found beside it under its encounter";
    ASSERT_EQ(p.out->otherPortal.get(), p.in);
    // Taken before the transport, which overwrites all three values on the disc.
    Vector3 local = p.in->transform().InverseTransformPoint(p.disc->transform().position());
    Quaternion relative = glm::inverse(p.in->transform().rotation()) * p.disc->transform().rotation();
    Vector3 localVelocity = glm::inverse(p.in->transform().rotation()) * p.body->velocity();

    p.in->TransportObject(*p.disc);

    Transform& exit = p.out->transform();
    // The disc sits at (0.5, 0.2, 0.05) in the entry's space. The exit doubles that and turns it
    // by 90 degrees, which puts the disc at (6.1, 2.4, 3) in the world.
    EXPECT_NEAR(Math::Distance(exit.InverseTransformPoint(p.disc->transform().position()), local), 0, 1e-4f);
    EXPECT_NEAR(Math::Angle(glm::inverse(exit.rotation()) * p.disc->transform().rotation(), relative), 0,
                0.05f);
    Vector3 v = p.body->velocity();
    EXPECT_NEAR(Math::Distance(glm::inverse(exit.rotation()) * v, localVelocity), 0, 1e-3f);
    // The velocity is turned but not scaled: (1, 0, 20) becomes (20, 0, -1), although the exit is
    // twice as large.
    EXPECT_NEAR(Math::Magnitude(v), Math::Magnitude(Vector3(1, 0, 20)), 1e-3f) << "speed unchanged";
    EXPECT_NEAR(v.x, 20.0f, 1e-3f) << "the exit faces +X";
    ASSERT_EQ(p.portals.size(), 1u);
    EXPECT_EQ(p.portals[0].PortalFrom, p.in);
    EXPECT_EQ(p.portals[0].PortalTo, p.out);

    auto* exitCollider = p.out->GetComponent<Collider>();
    EXPECT_FALSE(exitCollider->enabled()) << "the exit does not send it back at once";
    // Together the two waits put the moment the exit opens again between 0.45 and 0.55 s after the
    // transport.
    p.world().StepSeconds(0.45f);
    EXPECT_FALSE(exitCollider->enabled());
    p.world().StepSeconds(0.1f);
    EXPECT_TRUE(exitCollider->enabled());
    EXPECT_TRUE(p.in->GetComponent<Collider>()->enabled());
}

TEST(Portal, ThePairClosesWithItsEncounter) {
    Pair p;
    p.encounter->TriggerComplete();
    // Checked without a step, so the portals must be switched off within TriggerComplete.
    EXPECT_FALSE(p.in->gameObject().activeSelf());
    EXPECT_FALSE(p.out->gameObject().activeSelf());
}

} // namespace
