/*
 * Gives each test its own world, stepped in frames of 1/45 s, and short builders that can be
 * chained: Box and Ball make an object with a collider only, and Body then turns it into a moving
 * or kinematic one. Physics settings are shared by all worlds, so they are reset before and after
 * each test. Recorder writes callbacks down in order of arrival as the event's kind, a space and
 * the other collider's name, the form that tests compare or count.
 */
#pragma once
// A small world for physics tests: objects with primitive colliders, and a component that records
// every physics callback its object receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace PhysicsTest {

using namespace Engine;

class Recorder final : public Component {
    DR_COMPONENT(Recorder)
public:
    std::vector<std::string> events;
    // Copies, so that contact points can be examined after the callback has returned.
    std::vector<Collision> enters;
    void OnTriggerEnter(Collider& c) override { events.push_back("TriggerEnter " + c.name()); }
    void OnTriggerExit(Collider& c) override { events.push_back("TriggerExit " + c.name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("CollisionEnter " + c.collider->name());
        enters.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("CollisionExit " + c.collider->name());
    }
    // Matches from the start of the text: "CollisionEnter" counts hits on anything, and
    // "CollisionEnter B" would also count one on "Ball".
    int Count(const std::string& prefix) const {
        int n = 0;
        for (auto& e : events)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    // A fixture that overrides this must call it before changing any setting of its own.
    void SetUp() override { Physics::ResetSettings(); }
    void TearDown() override { Physics::ResetSettings(); }

    // The position is in world space even when a parent is given.
    GameObject* Make(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
        GameObject* go = tw.Create(name, parent);
        go->transform().SetPosition(position);
        return go;
    }
    GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                    bool trigger = false) {
        GameObject* go = Make(name, position);
        auto* c = go->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return go;
    }
    GameObject* Ball(const std::string& name, const Vector3& position, float radius, bool trigger = false) {
        GameObject* go = Make(name, position);
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return go;
    }
    // Without arguments the body is dynamic and weightless, so it moves only when a test pushes
    // it.
    static Rigidbody* Body(GameObject* go, bool gravity = false, bool kinematic = false) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = gravity;
        rb->isKinematic = kinematic;
        return rb;
    }

    ::Test::TestWorld tw{1.0f / 45.0f};
};

} // namespace PhysicsTest
