#pragma once
// The physics of one World over Bullet: a fixed step driven by the frame loop, then trigger and
// collision callbacks derived from comparing each step's touching pairs with the last step's.
// Components register themselves while enabled; Bullet objects are built lazily before the next
// step or query, so objects created, changed or destroyed inside callbacks are safe.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

class btSoftRigidDynamicsWorld;
class btCollisionObject;
class btRigidBody;
struct btSoftBodyWorldInfo;

namespace Engine {

class Collider;
class Rigidbody;
class CharacterJoint;
struct PhysicsImpl;

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    // The physics world of the current World, made on first use.
    static PhysicsWorld& Current();

    void OnFixedStep(float fixedDeltaTime) override;
    void OnObjectDestroyed(Object& object) override;
    int Order() const override { return -100; }

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddJoint(CharacterJoint& j);
    void RemoveJoint(CharacterJoint& j);

    // Brings Bullet up to date with every transform and authored field (done before each step).
    void SyncFromScene();
    // What queries do first: components that came or went, and the poses of what moved since the
    // last sync. Authored fields (trigger flag, mass, layer...) changed without a move are seen
    // from the next step, or after SyncFromScene().
    void SyncForQuery();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                 LayerMask mask, QueryTriggerInteraction query);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       LayerMask mask, QueryTriggerInteraction query);
    // Shape sweeps: a box (halfExtents) or a sphere (radius in halfExtents.x).
    enum class SweepShape { Box, Sphere };
    bool Sweep(SweepShape shape, const Vector3& halfExtents, const Vector3& center,
               const Quaternion& orientation, const Vector3& direction, float maxDistance, LayerMask mask,
               QueryTriggerInteraction query, std::vector<RaycastHit>& hits, bool all);
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, LayerMask mask,
                                         QueryTriggerInteraction query);

    // For the rope solver and tools: the Bullet world (soft and rigid), and the collider an object
    // of it stands for (child: the part index Bullet reports for compound shapes).
    btSoftRigidDynamicsWorld& bulletWorld();
    btSoftBodyWorldInfo& softBodyWorldInfo();
    Collider* ColliderOf(const btCollisionObject* object, int child = -1) const;
    // The Bullet body of an enabled Rigidbody of this world (built on demand), or null.
    btRigidBody* BulletBody(Rigidbody& rb);
    // Raised right after each simulation step, before the callbacks are delivered.
    Event<float> onAfterStep;

    // Statistics.
    size_t bodyCount() const;
    size_t colliderCount() const;
    size_t touchingPairCount() const;
    uint64_t stepCount() const;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class CharacterJoint;
    friend struct PhysicsImpl;
    World& _world;
    std::unique_ptr<PhysicsImpl> _impl;
};

} // namespace Engine
