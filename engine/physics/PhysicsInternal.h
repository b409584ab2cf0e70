#pragma once
// Bullet-side records of the physics world; shared by the files of engine/physics and engine/rope.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// Broadphase groups. Static triggers have their own group so that they never pair with static
// solids or with each other; a trigger carried by a body may meet anything.
enum FilterGroup : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupBodyTrigger = 16,
    kGroupStaticTrigger = 64,
    kGroupAll = -1,
};

// btCollisionObject user index: what the user pointer is.
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2 };

struct BodyRecord;

struct ShapeData {
    std::unique_ptr<btTriangleMesh> triangles; // data of a concave mesh shape; outlives the shape
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btVector3> triangleNormals; // local, in the order Bullet numbers the triangles
    ColliderShape params;
    Vector3 scale{1};
    bool hullOfConcave = false;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    const Transform* tf = nullptr; // the collider's own, kept so pose checks skip the object
    uint64_t id = 0;
    BodyRecord* body = nullptr; // attached body, null when static
    bool trigger = false;
    int layer = 0;
    ShapeData shape;
    // A static solid or a trigger ghost; null for a solid part of a body.
    std::unique_ptr<btCollisionObject> object;
    btTransform offset = btTransform::getIdentity(); // pose relative to the body
    uint64_t seenVersion = 0;
    Vector3 center{0};
    bool dirty = true;
    bool warned = false;
    bool attachResolved = false; // `body` found for where the collider hangs now
    bool isGhost() const { return trigger && object != nullptr; }
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> solids; // compound child i is solids[i]
    std::vector<ColliderRecord*> triggers;
    bool shapeDirty = true;
    bool direct = false;
    // A body whose one part sits on its own object off the origin (a ragdoll bone's capsule) is
    // kept by Bullet at that part's centre, with the part as its shape and no compound around it:
    // Bullet's pose is the rigidbody's times `shift`. The rigidbody's transform stays where the
    // scene (an animation) puts it; the centre of mass is the part's centre.
    bool centred = false;
    btTransform shift = btTransform::getIdentity();
    btTransform shiftInverse = btTransform::getIdentity();
    uint32_t shiftVersion = 0; // counts changes of `shift`, for the joints built on the old one
    bool inWorld = false;
    // Joints in Bullet's list that hold this body, counted by each sync. A kinematic body with no
    // solid part and none of those (an animated figure's bone while its parts are triggers) has
    // nothing to touch or hold: it stays out of Bullet, which would otherwise refresh its box and
    // its motion every step. Its pose is still kept, for the joints and triggers built on it.
    int liveJoints = 0;
    bool Parked() const { return kinematic && solids.empty() && liveJoints == 0; }
    // What Bullet has been given.
    float mass = -1;
    bool kinematic = false;
    int layer = 0;
    uint64_t assembly = 0;
    int constraints = -1;
    float drag = -1, angularDrag = -1;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    btVector3 gravity{0, 0, 0};
    bool gravitySet = false;
    uint64_t seenVersion = 0;
    int depth = 0;
    bool aabbStale = false; // moved by the step; the broadphase box follows before a query
    bool hasMovePosition = false, hasMoveRotation = false;
    Vector3 movePosition{0};
    Quaternion moveRotation{1, 0, 0, 0};
};

// The rigidbody's pose from Bullet's, and Bullet's from the rigidbody's.
inline btTransform BodyPose(const BodyRecord& b) {
    return b.centred ? b.body->getWorldTransform() * b.shiftInverse : b.body->getWorldTransform();
}
inline btTransform BulletPose(const BodyRecord& b, const btTransform& bodyPose) {
    return b.centred ? bodyPose * b.shift : bodyPose;
}

struct JointRecord {
    CharacterJoint* joint = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    // The frames in each rigidbody's own space (not Bullet's, which moves with a body's shift),
    // and the shifts the constraint was last given them for.
    btTransform frameA = btTransform::getIdentity(), frameB = btTransform::getIdentity();
    uint32_t shiftA = 0, shiftB = 0;
    // Out of Bullet's list while both ends are kinematic: there is nothing to solve, yet Bullet
    // would sort and scan it every step. The constraint keeps its frames for when a body is freed.
    bool inWorld = false;
    // The body on the joint's own object, looked up again only when bodies come or go.
    Ref<Rigidbody> own;
    bool ownResolved = false;
    bool broken = false;
    // Snapshot of the authored values the constraint was built from.
    std::array<float, 20> built{};
};

bool LayersCollide(const btCollisionObject* a, const btCollisionObject* b);

class PhysicsDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
    // Bullet's near callback, after a cheap look at whether the two shapes are plainly apart
    // (PhysicsPairs.cpp).
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    bool ghostPass = false;
    // The trigger whose pair cache is being dispatched in the ghost pass.
    const btCollisionObject* currentGhost = nullptr;
};

class PhysicsSolver final : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;
};

class PhysicsDynamicsWorld final : public btSoftRigidDynamicsWorld {
public:
    using btSoftRigidDynamicsWorld::btSoftRigidDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const {
        return m_predictiveManifolds;
    }

protected:
    // A step refreshes every awake object's broadphase box once, before swept bodies look ahead
    // (Bullet does it only later, for the pair search): so nothing needs refreshing before a step.
    void createPredictiveContacts(btScalar timeStep) override;
    void updateAabbs() override;

private:
    bool _aabbsFresh = false;
};

struct PhysicsFilter final : public btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PairKey {
    uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct PairState {
    PairKey key;
    uint32_t order = 0; // when it was gathered in its step: pieces of one pair merge in that order
    Ref<Collider> a, b; // a has the lower id
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    std::vector<ContactPoint> contacts; // normals towards a
    std::vector<ContactPoint> predicted;
    Vector3 impulse{0};
    float minDistance = 1e30f;
    bool penetrating = false;
};

// The touching pairs of one step, sorted by key. The slots (and the contact lists in them) are
// kept from step to step, so a steady step gathers its pairs without touching the heap.
struct PairList {
    std::vector<PairState> slots;
    size_t count = 0;

    size_t size() const { return count; }
    PairState* begin() { return slots.data(); }
    PairState* end() { return slots.data() + count; }
    void Clear() { count = 0; }
    PairState* Last() { return count ? &slots[count - 1] : nullptr; }
    void Reserve(size_t pairs);
    // A new slot, emptied, for `key` (unsorted until Settle).
    PairState& Add(PairKey key);
    // Sorts by key and merges the pieces of each pair gathered apart.
    void Settle();
    bool Contains(PairKey key) const;
    // Keeps the slots for which `keep` holds, in order.
    template <typename F>
    void KeepIf(F&& keep) {
        size_t w = 0;
        for (size_t r = 0; r < count; ++r) {
            if (!keep(slots[r])) continue;
            if (w != r) std::swap(slots[w], slots[r]);
            ++w;
        }
        count = w;
    }
};

struct PhysicsImpl {
    explicit PhysicsImpl(PhysicsWorld& owner, World& world);
    ~PhysicsImpl();

    PhysicsWorld& owner;
    World& world;
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> config;
    std::unique_ptr<PhysicsDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<PhysicsFilter> filter;
    std::unique_ptr<PhysicsSolver> solver;
    std::unique_ptr<PhysicsDynamicsWorld> dynamics;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies; // parents before children
    std::vector<std::unique_ptr<JointRecord>> joints;
    bool attachDirty = true;
    bool jointBodiesDirty = true;   // a body came or went: joints look for their own bodies again
    uint64_t syncedParents = ~0ull; // Transform::parentChangeCount() when attachments were resolved
    size_t unresolvedColliders = 0; // records whose attachResolved is false
    bool bodiesUnsorted = false;
    // Queries bring over only poses that changed; anything else waits for the next full sync.
    bool structureDirty = true;     // a collider, body or joint came or went
    bool movesPending = false;      // MovePosition/MoveRotation since the last sync
    uint64_t syncedChanges = ~0ull; // Transform::changeCount() when poses were last brought over
    bool aabbsStale = false;        // some body's aabbStale is set
    // Syncing for a step: the step refreshes every awake object's broadphase box before anything
    // reads one, so the sync leaves those to it.
    bool stepSync = false;
    PairList touching;
    PairList current;
    std::vector<const btPersistentManifold*> predictiveSorted; // the step's swept manifolds
    // Kept between steps so that delivering enters and exits takes nothing from the heap.
    struct PairEvent {
        int kind;
        const PairState* pair;
    };
    std::vector<PairEvent> eventScratch;
    std::vector<ContactPoint> collisionScratchA, collisionScratchB;
    uint64_t steps = 0;
    uint64_t nextId = 1;
    btVector3 appliedGravity{0, -9.81f, 0};
    uint64_t matrixVersion = 0;

    // Scene -> Bullet.
    void Sync();
    void SyncForQuery();
    void RefreshStaleAabbs(bool asleepOnly);
    // The broadphase box of `o` follows its new pose now, unless the coming step does it anyway.
    void MovedAabb(btCollisionObject* o);
    void ApplyMoves(BodyRecord& b);
    btVector3 RefineNormal(const btVector3& n, const btCollisionObject* o0, int i0,
                           const btCollisionObject* o1, int i1) const;
    void ResolveAttachments();
    void ResolveAttachment(ColliderRecord& c);
    BodyRecord* FindAttachedBody(Collider& c) const;
    void SyncBody(BodyRecord& b);
    void SyncBodyPose(BodyRecord& b);
    void SyncCollider(ColliderRecord& c);
    void BuildCollider(ColliderRecord& c);
    void RebuildBodyShape(BodyRecord& b);
    void UpdateMass(BodyRecord& b);
    void ConfigureCcd(BodyRecord& b);
    void AddBodyToWorld(BodyRecord& b);
    void RemoveBodyFromWorld(BodyRecord& b);
    void DetachCollider(ColliderRecord& c);
    void RemoveSolid(BodyRecord& b, ColliderRecord& c);
    void DestroyColliderObject(ColliderRecord& c);
    void SyncJoint(JointRecord& j);
    void BuildConstraint(JointRecord& j, BodyRecord* a, BodyRecord* b, const std::array<float, 20>& params);
    void DestroyConstraint(JointRecord& j);
    BodyRecord* EnsureBody(BodyRecord& b);
    btTransform ColliderWorldPose(const Collider& c) const;

    // Step and callbacks.
    void Step(float dt);
    void AfterInternalStep();
    void GatherManifold(btPersistentManifold* m, bool predictive);
    void WriteBack();
    void Deliver();

    ColliderRecord* RecordOf(const btCollisionObject* obj, int child) const;
    static int LayerOf(const btCollisionObject* obj);
    static BodyRecord* BodyOf(const btCollisionObject* obj);
};

// Shapes (PhysicsShapes.cpp).
bool BuildShape(ShapeData& out, const ColliderShape& params, const Vector3& scale, bool needConvex);

} // namespace Engine
