#pragma once
// Ropes as Bullet soft bodies living in the physics world: a chain of particles joined by
// structural elements, hung between two anchors. An anchor whose object has a Rigidbody carries
// (and is pulled by) its end; any other anchor holds its end where its transform is. A RopeSolver
// owns the ropes below it, their gravity, and the contact report read right after each step.
// A rope is built from its authored values when it wakes under its solver.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

class btSoftBody;

namespace Engine {

class Collider;
class PhysicsWorld;
class RopeSolver;

struct RopeContact {
    int particle = 0;   // solver index of the rope particle
    int collider = 0;   // index in the solver's collider registry
    float distance = 0; // signed: below zero the particle is inside the collider
    Vector3 point{0};
    Vector3 normal{0};
};

struct RopeCollisionReport {
    std::vector<RopeContact> contacts;
};

class Rope final : public Component {
    DR_COMPONENT(Rope)
public:
    // Authored.
    Ref<RopeSolver> solver; // empty: the nearest RopeSolver on this object or above
    Ref<Transform> startAnchor;
    Ref<Transform> endAnchor;
    int resolution = 16; // structural elements
    float mass = 1.0f;
    float stiffness = 1.0f;       // 0..1
    float anchorInfluence = 1.0f; // how hard a body anchor is pulled; at most 1
    bool tearingEnabled = false;
    float tearStretch = 2.0f; // with tearing on, an element tears past this many rest lengths

    struct Element {
        int particle1 = 0, particle2 = 0; // solver indices
        float restLength = 0;
        bool torn = false;
    };

    Rope();
    Rope(const Rope& other);
    ~Rope() override;

    bool isBuilt() const { return _body != nullptr; }
    const std::vector<Element>& elements() const { return _elements; }
    int firstParticle() const { return _first; }
    int particleCount() const;
    Vector3 ParticlePosition(int solverIndex) const;
    // Marks an element torn; RebuildConstraints applies the elements to the simulation.
    bool Tear(int element);
    void RebuildConstraints();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RopeSolver;
    RopeSolver* _solver = nullptr;
    std::unique_ptr<btSoftBody> _body;
    std::vector<Element> _elements;
    int _first = 0;
    bool _holdStart = false, _holdEnd = false;
};

class RopeSolver final : public Component {
    DR_COMPONENT(RopeSolver)
public:
    // Authored.
    Vector3 gravity{0, -9.81f, 0};
    int iterations = 8;

    // Raised after every physics step with that step's particle contacts.
    Event<RopeSolver&, const RopeCollisionReport&> onCollision;

    RopeSolver() = default;
    RopeSolver(const RopeSolver& other);
    ~RopeSolver() override;

    const RopeCollisionReport& lastReport() const { return _report; }
    // The collider registered at `index` (null once it is gone).
    Collider* ColliderAt(int index) const;
    int IndexOf(Collider* collider);
    Rope* RopeOfParticle(int particle) const;
    const std::vector<Rope*>& ropes() const { return _ropes; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Rope;
    void Attach(Rope& rope);
    void Detach(Rope& rope);
    void Build(Rope& rope);
    void Unbuild(Rope& rope);
    void Reindex();
    void AfterStep();

    PhysicsWorld* _physics = nullptr;
    uint64_t _token = 0;
    std::vector<Rope*> _ropes;
    std::vector<Ref<Collider>> _registry;
    RopeCollisionReport _report;
};

} // namespace Engine
