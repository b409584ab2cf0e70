#pragma once
// Ropes that hold weights. The solver's object carries RopeCollision, which tears a rope where a
// disc touches it and lets its weight fall; each rope names its weight through RopeConnector; the
// weight (RopeConnectedObject) hangs frozen until released, then falls heavy and knocks over the
// enemies it meets. RopeParent frees its children from the block they were authored under.
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"

namespace Vantor {

class RopeConnectedObject : public Engine::Component {
    DR_COMPONENT(RopeConnectedObject)
public:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    // Gravity on, constraints off, mass finalMass: the weight falls.
    void ActivatePhysics();
    bool Released() const { return _released; }

    float finalMass = 500.0f;

private:
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    bool _released = false;
};

class RopeConnector : public Engine::Component {
    DR_COMPONENT(RopeConnector)
public:
    void ReleaseObjects();

    Engine::Ref<RopeConnectedObject> ropeConnectedObject;
};

class RopeCollision : public Engine::Component {
    DR_COMPONENT(RopeCollision)
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Solver_OnCollision(Engine::RopeSolver& sender, const Engine::RopeCollisionReport& e);
    // Tears element `i` of `rope`, or its middle one when `i` is an end (or out of range).
    void TearRope(Engine::Rope& rope, int i);

    Engine::Ref<Engine::RopeSolver> solver;
    Engine::RopeCollisionReport frame;

private:
    Engine::Event<Engine::RopeSolver&, const Engine::RopeCollisionReport&>::Token _token = 0;
};

class RopeParent : public Engine::Component {
    DR_COMPONENT(RopeParent)
public:
    void Start() override;
};

} // namespace Vantor
