/*
 * Mirrors the scene's colliders, rigidbodies and joints into a Bullet world and keeps the two in
 * agreement. Registration only creates a record and raises dirty flags; the Bullet objects are
 * made later by Sync, which compares records with components and rebuilds what differs. Sync runs
 * in a fixed order: attachments, requested moves, bodies, colliders, compound shapes, poses, then
 * joints. Queries take a shorter path that brings over moved objects and falls back to Sync when
 * the structure changed. Filters, dispatcher and solver hooks map Bullet objects back to records
 * through their user index and pointer.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace Engine {

// ---- Bullet glue ----

int PhysicsImpl::LayerOf(const btCollisionObject* obj) {
    // The user index says which record type the user pointer holds, so the two must be set
    // together. Objects with another index count as layer 0.
    switch (obj->getUserIndex()) {
    case kKindBody:
        return static_cast<const BodyRecord*>(obj->getUserPointer())->layer;
    case kKindCollider:
        return static_cast<const ColliderRecord*>(obj->getUserPointer())->layer;
    default:
        return 0;
    }
}

// Gives the body an object is, or the one a trigger rides on. A collider standing alone in the
// world has a null body, and callers treat that as static.
BodyRecord* PhysicsImpl::BodyOf(const btCollisionObject* obj) {
    switch (obj->getUserIndex()) {
    case kKindBody:
        return static_cast<BodyRecord*>(obj->getUserPointer());
    case kKindCollider:
        return static_cast<ColliderRecord*>(obj->getUserPointer())->body;
    default:
        return nullptr;
    }
}

ColliderRecord* PhysicsImpl::RecordOf(const btCollisionObject* obj, int child) const {
    if (!obj) return nullptr;
    switch (obj->getUserIndex()) {
    case kKindCollider:
        return static_cast<ColliderRecord*>(obj->getUserPointer());
    case kKindBody: {
        auto* b = static_cast<BodyRecord*>(obj->getUserPointer());
        // A body may have no solid parts yet, and then there is no collider to name.
        if (b->solids.empty()) return nullptr;
        // With a direct shape there is one part, and Bullet's index may be a triangle number or -1
        // instead of a child number. A compound's child numbers follow the order of solids, so the
        // two lists must never drift apart.
        if (b->direct || child < 0 || child >= static_cast<int>(b->solids.size())) return b->solids[0];
        return b->solids[static_cast<size_t>(child)];
    }
    default:
        return nullptr;
    }
}

bool LayersCollide(const btCollisionObject* a, const btCollisionObject* b) {
    return !Physics::GetIgnoreLayerCollision(PhysicsImpl::LayerOf(a), PhysicsImpl::LayerOf(b));
}

bool PhysicsFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Both sides have to accept each other's group; one refusal is enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!LayersCollide(o0, o1)) return false;
    // A trigger never reports the body it rides on, nor the other parts of its figure: those
    // overlap their neighbours all the time, and testing them is most of an animated crowd's step.
    BodyRecord* b0 = PhysicsImpl::BodyOf(o0);
    BodyRecord* b1 = PhysicsImpl::BodyOf(o1);
    // A side without a body is a static part or a free trigger, to which the rules about bodies
    // and assemblies do not apply.
    if (!b0 || !b1) return true;
    if (b0 == b1) return false;
    const bool ghost = o0->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
                       o1->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    // Assembly 0 means no assembly, so two ungrouped bodies are never taken for parts of one
    // figure.
    return !(ghost && b0->assembly != 0 && b0->assembly == b1->assembly);
}

bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    bool ghost = a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
                 b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    // Trigger pairs are tested once, after the bodies have moved, from the triggers' own caches.
    if (ghost && !ghostPass) return false;
    // Two triggers hold their pair in both their caches: it is tested from the first one only.
    if (ghost && a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT &&
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) {
        // The pair is kept when the trigger being dispatched has the lower address and dropped on
        // the other's turn. std::less gives a total order even for pointers to unrelated objects.
        const btCollisionObject* other = a == currentGhost ? b : a;
        if (std::less<const btCollisionObject*>()(other, currentGhost)) return false;
    }
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    return LayersCollide(a, b);
}

bool PhysicsDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    return LayersCollide(a, b) && btCollisionDispatcher::needsResponse(a, b);
}

btScalar PhysicsSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info) {
    // Split impulses keep penetration recovery apart from real velocity; capping it per body is
    // what lets freshly cut pieces that start inside each other drift apart instead of flying.
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
        // The pool also holds entries without an original body, such as the fixed one that stands
        // for static objects; those are skipped.
        btSolverBody& sb = m_tmpSolverBodyPool[i];
        if (!sb.m_originalBody) continue;
        BodyRecord* rec = PhysicsImpl::BodyOf(sb.m_originalBody);
        if (!rec || !rec->rb) continue;
        float cap = std::max(0.0f, rec->rb->maxDepenetrationVelocity);
        btScalar len = sb.m_pushVelocity.length();
        // Scales the length and keeps the direction: a push of 10 with a cap of 2 is multiplied by
        // 0.2. A cap of 0 removes the push entirely.
        if (len > cap) sb.m_pushVelocity *= len > 0 ? cap / len : 0;
    }
    // The base class applies the push velocities to the body poses, so the cap has to come before
    // this call.
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

// The look-ahead sweeps find their targets through the broadphase boxes, and MovedAabb leaves
// those of awake objects old during a step's sync. They are refreshed first, and the flag spares
// the pair search from doing it again.
void PhysicsDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    btSoftRigidDynamicsWorld::updateAabbs();
    _aabbsFresh = true;
    btSoftRigidDynamicsWorld::createPredictiveContacts(timeStep);
}

void PhysicsDynamicsWorld::updateAabbs() {
    // Nothing moves between the swept bodies' look ahead and the pair search that follows it.
    if (_aabbsFresh) {
        // The flag is good for one call; any later refresh has to do the work.
        _aabbsFresh = false;
        return;
    }
    btSoftRigidDynamicsWorld::updateAabbs();
}

namespace {
// Runs after each internal step. The user info is the PhysicsImpl handed to
// setInternalTickCallback, so nothing else may replace it.
void TickCallback(btDynamicsWorld* world, btScalar) {
    static_cast<PhysicsImpl*>(world->getWorldUserInfo())->AfterInternalStep();
}

// Tolerates an offset of 1e-5 units. The absolute value of w is tested because q and -q are the
// same rotation.
bool NearIdentity(const btTransform& t) {
    if (t.getOrigin().length2() > 1e-10f) return false;
    btQuaternion q = t.getRotation();
    return std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
}

// The same tolerances as NearIdentity; the dot product of two unit quaternions is near 1 or -1
// when the rotations agree.
bool NearlyEqual(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

// A root has depth 0 and its child 1, so sorting by depth puts parents before children.
int DepthOf(const Transform& t) {
    int d = 0;
    for (auto* p = t.parent(); p; p = p->parent())
        ++d;
    return d;
}
} // namespace

PhysicsImpl::PhysicsImpl(PhysicsWorld& o, World& w) : owner(o), world(w) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, some 4.6 MB
    // written through at once; a level's contacts use a fraction of that, and a full pool goes on
    // to the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>(pools);
    dispatcher = std::make_unique<PhysicsDispatcher>(config.get());
    dispatcher->setNearCallback(PhysicsDispatcher::NearCallback);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // With this callback Bullet also records overlaps in each trigger's own pair cache, which is
    // where AfterInternalStep reads them from.
    ghostCallback = std::make_unique<btGhostPairCallback>();
    filter = std::make_unique<PhysicsFilter>();
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback.get());
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<PhysicsSolver>();
    dynamics = std::make_unique<PhysicsDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    // The last argument asks for the call after the internal step, when the bodies are already at
    // their new poses.
    dynamics->setInternalTickCallback(TickCallback, this, false);
    // Bullet then refreshes the boxes of active objects only, so whoever moves a sleeping or
    // static object must update its box, as MovedAabb does.
    dynamics->setForceUpdateAllAabbs(false);
    appliedGravity = ToBt(Physics::gravity);
    dynamics->setGravity(appliedGravity);
    dynamics->getWorldInfo().m_gravity = appliedGravity;
    matrixVersion = Physics::layerMatrixVersion();
}

// Joints go first because constraints refer to bodies, then collider objects, then bodies. The
// components may outlive this world, so their back pointers are cleared to keep them from reaching
// freed records.
PhysicsImpl::~PhysicsImpl() {
    for (auto& j : joints) {
        DestroyConstraint(*j);
        if (j->joint) j->joint->_record = nullptr, j->joint->_physics = nullptr;
    }
    for (auto& c : colliders) {
        DestroyColliderObject(*c);
        if (c->collider) c->collider->_record = nullptr, c->collider->_physics = nullptr;
    }
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        if (b->rb) b->rb->_record = nullptr, b->rb->_physics = nullptr;
    }
    // Anything the rope solver or tools left behind goes before the world.
    for (int i = dynamics->getNumConstraints() - 1; i >= 0; --i)
        dynamics->removeConstraint(dynamics->getConstraint(i));
    // By now the world holds none of the records' objects, so freeing them leaves no dangling
    // pointers inside it.
    bodies.clear();
    colliders.clear();
    joints.clear();
    // The world still uses the dispatcher, broadphase and solver while it is torn down, so it is
    // released before those members.
    dynamics.reset();
}

// The centre goes through the full transform, scale included, but the pose carries rotation and
// position only; the scale is already part of the shape.
btTransform PhysicsImpl::ColliderWorldPose(const Collider& c) const {
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(c.center), t.rotation());
}

// The nearest rigidbody wins, starting at the collider's own object. One that is not registered
// with this world is passed over and the walk continues upwards.
BodyRecord* PhysicsImpl::FindAttachedBody(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->_record && rb->_physics == &owner)
            return rb->_record;
    }
    return nullptr;
}

// ---- registration ----

void PhysicsImpl::DestroyColliderObject(ColliderRecord& c) {
    // Only triggers and static colliders own an object; a solid part of a body returns here.
    if (!c.object) return;
    dynamics->removeCollisionObject(c.object.get());
    c.object.reset();
}

// The body stops using the part's shape at once, before that shape can go.
void PhysicsImpl::RemoveSolid(BodyRecord& b, ColliderRecord& c) {
    auto it = std::find(b.solids.begin(), b.solids.end(), &c);
    if (it == b.solids.end()) return;
    // Erasing shifts the later parts down by one, so the compound has to be rebuilt at once to
    // keep its child numbers equal to the positions in solids.
    b.solids.erase(it);
    if (b.body) RebuildBodyShape(b);
}

// Cuts the link in both directions and marks the collider for rebuilding. An object of its own, as
// a trigger has, is left for the caller to destroy.
void PhysicsImpl::DetachCollider(ColliderRecord& c) {
    if (!c.body) return;
    RemoveSolid(*c.body, c);
    std::erase(c.body->triggers, &c);
    c.body = nullptr;
    c.dirty = true;
}

void PhysicsImpl::AddBodyToWorld(BodyRecord& b) {
    // Calling this for a body already in the world is harmless. A parked body stays out until Sync
    // finds that it is no longer parked.
    if (b.inWorld || !b.body || b.Parked()) return;
    // A kinematic body is not paired with static or other kinematic ones, since neither side could
    // be pushed.
    if (b.kinematic)
        dynamics->addRigidBody(b.body.get(), kGroupKinematic, kGroupAll & ~(kGroupStatic | kGroupKinematic));
    else
        dynamics->addRigidBody(b.body.get(), kGroupDynamic, kGroupAll);
    b.inWorld = true;
}

void PhysicsImpl::RemoveBodyFromWorld(BodyRecord& b) {
    if (!b.inWorld || !b.body) return;
    dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Afterwards the record looks as if never built, so SyncJoint can make the constraint again. It
// must run before either body is freed, because the constraint refers to both.
void PhysicsImpl::DestroyConstraint(JointRecord& j) {
    if (!j.constraint) return;
    if (j.inWorld) dynamics->removeConstraint(j.constraint.get());
    j.inWorld = false;
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Nothing is built yet: the collider may still be changing, and the next sync makes its shape. A
// second call for a registered collider does nothing.
void PhysicsWorld::AddCollider(Collider& c) {
    if (c._record) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->tf = &c.transform();
    rec->id = c.GetInstanceID();
    c._record = rec.get();
    c._physics = this;
    _impl->colliders.push_back(std::move(rec));
    ++_impl->unresolvedColliders;
    _impl->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderRecord* rec = c._record;
    if (!rec || c._physics != this) return;
    // The counter must lose this collider if its body was never looked up, or ResolveAttachments
    // would go on scanning for it.
    if (!rec->attachResolved) --_impl->unresolvedColliders;
    // Detaching comes first so that the body drops the shape before the record that owns it is
    // freed.
    _impl->DetachCollider(*rec);
    _impl->DestroyColliderObject(*rec);
    auto& list = _impl->colliders;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == rec; });
    if (it != list.end()) {
        // The order of colliders carries no meaning, so the last one fills the gap. The record is
        // freed by pop_back, and rec must not be used after that.
        std::swap(*it, list.back());
        list.pop_back();
    }
    c._record = nullptr;
    c._physics = nullptr;
    _impl->structureDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb._record) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->id = rb.GetInstanceID();
    rb._record = rec.get();
    rb._physics = this;
    _impl->bodies.push_back(std::move(rec));
    // The new body has no known depth yet, so the list is sorted again before moves are applied.
    _impl->bodiesUnsorted = true;
    // Colliders at or below this object may now belong to this body, and joints may find it as
    // their own.
    _impl->attachDirty = true;
    _impl->jointBodiesDirty = true;
    _impl->structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRecord* rec = rb._record;
    if (!rec || rb._physics != this) return;
    // The joints keep their records and lose only their constraints; SyncJoint decides later
    // whether they can be built again.
    for (auto& j : _impl->joints)
        if (j->a == rec || j->b == rec) _impl->DestroyConstraint(*j);
    // The body's parts and triggers outlive it. They are detached and marked dirty, so the next
    // sync attaches them to a body further up or leaves them free in the world.
    for (auto& c : _impl->colliders)
        if (c->body == rec) {
            _impl->DetachCollider(*c);
            _impl->DestroyColliderObject(*c);
        }
    _impl->RemoveBodyFromWorld(*rec);
    rec->rb = nullptr;
    auto& list = _impl->bodies;
    // Erasing keeps the remaining bodies sorted by depth, which is why no new sort is requested,
    // unlike in AddBody.
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == rec; }), list.end());
    rb._record = nullptr;
    rb._physics = nullptr;
    _impl->attachDirty = true;
    _impl->jointBodiesDirty = true;
    _impl->structureDirty = true;
}

void PhysicsWorld::AddJoint(CharacterJoint& j) {
    if (j._record) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &j;
    rec->id = j.GetInstanceID();
    j._record = rec.get();
    j._physics = this;
    _impl->joints.push_back(std::move(rec));
    _impl->structureDirty = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& j) {
    JointRecord* rec = j._record;
    if (!rec || j._physics != this) return;
    // The constraint leaves the world before its record is freed.
    _impl->DestroyConstraint(*rec);
    auto& list = _impl->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == rec; }), list.end());
    j._record = nullptr;
    j._physics = nullptr;
}

// Sends a destroyed component to its matching removal; an object of any other type is ignored.
void PhysicsWorld::OnObjectDestroyed(Object& object) {
    if (auto* c = dynamic_cast<Collider*>(&object))
        RemoveCollider(*c);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&object))
        RemoveBody(*rb);
    else if (auto* j = dynamic_cast<CharacterJoint*>(&object))
        RemoveJoint(*j);
}

// ---- scene -> Bullet ----

void PhysicsImpl::ResolveAttachment(ColliderRecord& c) {
    // The counter drops once per collider, however often the attachment is resolved again.
    if (!c.attachResolved) --unresolvedColliders;
    c.attachResolved = true;
    BodyRecord* nb = FindAttachedBody(*c.collider);
    // When the owner changes, the old shape and object are dropped and BuildCollider starts over.
    // An unchanged owner costs nothing but the walk.
    if (nb != c.body) {
        DetachCollider(c);
        DestroyColliderObject(c);
        c.body = nb;
        c.dirty = true;
    }
}

// What a collider rides on changes only when bodies come or go or something changes parent;
// between those, moving parts (an animated figure's bones) need no walk up their parents.
void PhysicsImpl::ResolveAttachments() {
    if (attachDirty || syncedParents != Transform::parentChangeCount()) {
        attachDirty = false;
        syncedParents = Transform::parentChangeCount();
        for (auto& c : colliders)
            ResolveAttachment(*c);
        return;
    }
    // With no change of structure, only colliders added since the last pass are looked up.
    if (unresolvedColliders == 0) return;
    for (auto& c : colliders)
        if (!c->attachResolved) ResolveAttachment(*c);
}

// Copies mass, kinematic state and frozen axes to Bullet and records what was applied, so that
// SyncBody can spot later edits. It reads the body's current shape for the inertia and so has to
// run again whenever the shape changes.
void PhysicsImpl::UpdateMass(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // A kinematic body never falls asleep, so its box and pose keep being refreshed while the
        // scene drives it.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet ignores an ordinary state change while deactivation is disabled, so leaving the
        // kinematic state has to be forced.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        // Bullet takes mass 0 for a static body; the floor keeps a dynamic one dynamic.
        float m = std::max(rb.mass, 1e-5f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body.getCollisionShape();
        // A concave mesh gives no usable inertia, so the ball below stands in for it.
        bool concave = shape && shape->isConcave();
        if (shape && !concave) shape->calculateLocalInertia(m, inertia);
        // A body without solid parts still spins like a small ball.
        if (!(inertia.x() > 1e-12f && inertia.y() > 1e-12f && inertia.z() > 1e-12f)) {
            // With radius 0.25 each axis gets 0.4 * m * 0.0625, or 0.025 for a mass of 1.
            float r = 0.25f;
            inertia.setValue(0.4f * m * r * r, 0.4f * m * r * r, 0.4f * m * r * r);
        }
        body.setMassProps(m, inertia);
    }
    int k = rb.constraints;
    using namespace RigidbodyConstraints;
    body.setLinearFactor(
        btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    body.setAngularFactor(
        btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
    body.updateInertiaTensor();
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.constraints = rb.constraints;
    // The force of gravity depends on the mass, so SyncBody is made to set it again.
    b.gravitySet = false;
}

void PhysicsImpl::ConfigureCcd(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    b.ccd = rb.collisionDetectionMode;
    if (b.ccd == CollisionDetectionMode::Discrete) {
        // A threshold of 0 turns sweeping off.
        b.body->setCcdMotionThreshold(0);
        b.body->setCcdSweptSphereRadius(0);
        return;
    }
    btCollisionShape* shape = b.body->getCollisionShape();
    if (!shape->isConvex()) {
        // Bullet sweeps convex shapes only.
        if (!b.solids.empty())
            Log::WarningF(
                "Rigidbody on '{}': continuous collision needs a single collider at the body's origin; "
                "this body collides discretely",
                rb.name());
        // The body falls back to discrete collision, without a warning when it has no parts yet.
        b.body->setCcdMotionThreshold(0);
        return;
    }
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = mx - mn;
    // The thinnest side decides, as that is what tunnels first: a 1 x 1 x 0.1 plank has size 0.1,
    // so it is swept beyond 0.05 per step with a sphere of 0.02.
    float size = std::max(1e-3f, std::min({ext.x(), ext.y(), ext.z()}));
    // Sweep once the body moves more than half its size in a step, with a sphere of a fifth of it.
    b.body->setCcdMotionThreshold(size * 0.5f);
    b.body->setCcdSweptSphereRadius(size * 0.2f);
}

// Creates the Bullet body on first sight, and afterwards compares the authored fields with the
// recorded ones and applies the differences. A change of kinematic state, layer or assembly needs
// a re-entry into the world; mass and frozen axes do not.
void PhysicsImpl::SyncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    int layer = rb.gameObject().layer();
    if (!b.body) {
        b.compound = std::make_unique<btCompoundShape>();
        // Starts with mass 1 and an empty compound, since the parts are not known yet. There is no
        // motion state: poses are copied by SyncBodyPose and WriteBack.
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, b.compound.get());
        ci.m_linearSleepingThreshold = 0.05f;
        ci.m_angularSleepingThreshold = 0.05f;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
        // Otherwise adding the body to the world would overwrite its own gravity, and useGravity
        // would have no effect.
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        btTransform pose = ToBt(t.position(), t.rotation());
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.layer = layer;
        b.assembly = rb.assembly;
        b.depth = DepthOf(t);
        UpdateMass(b);
        ConfigureCcd(b);
        if (!rb.isKinematic) {
            // Velocities set before the body existed are applied now; the factors, set by
            // UpdateMass just above, zero them along frozen axes.
            b.body->setLinearVelocity(ToBt(rb._pendingVelocity) * b.body->getLinearFactor());
            b.body->setAngularVelocity(ToBt(rb._pendingAngularVelocity) * b.body->getAngularFactor());
            if (rb._pendingSleep) b.body->setActivationState(ISLAND_SLEEPING);
        }
        b.seenVersion = t.version();
        // The real shape is assembled by RebuildBodyShape once the colliders have been synced.
        b.shapeDirty = true;
        AddBodyToWorld(b);
    } else if (rb.isKinematic != b.kinematic || layer != b.layer || rb.assembly != b.assembly) {
        // Groups and filtering are settled when a body enters the world, so it has to leave and
        // come back for the change to reach its pairs.
        bool wasIn = b.inWorld;
        RemoveBodyFromWorld(b);
        // Its triggers enter the broadphase again too, so that their pairs are filtered anew.
        if (rb.assembly != b.assembly)
            for (auto* c : b.triggers)
                c->dirty = true;
        b.layer = layer;
        b.assembly = rb.assembly;
        UpdateMass(b);
        // A concave mesh may ride a kinematic body but not a dynamic one.
        for (auto* s : b.solids)
            if (s->shape.params.kind == ColliderShape::Kind::Mesh) s->dirty = true;
        if (wasIn) AddBodyToWorld(b);
    } else if (rb.mass != b.mass || rb.constraints != b.constraints) {
        UpdateMass(b);
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        // Per-second decay e^-drag, as Bullet's damping is the fraction lost per second.
        float lin = 1.0f - std::exp(-std::max(0.0f, rb.drag));
        float ang = 1.0f - std::exp(-std::max(0.0f, rb.angularDrag));
        // Drag 1 gives a damping of about 0.63, drag 0 gives none, and no drag however large goes
        // beyond 1.
        b.body->setDamping(lin, ang);
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
    }
    // Gravity is set per body, as an acceleration that is zero when switched off or kinematic.
    // UpdateMass clears gravitySet, so an unchanged value is still written after a change of mass.
    btVector3 g = rb.useGravity && !rb.isKinematic ? appliedGravity : btVector3(0, 0, 0);
    if (!b.gravitySet || g != b.gravity) {
        b.body->setGravity(g);
        b.gravity = g;
        b.gravitySet = true;
    }
    if (rb.collisionDetectionMode != b.ccd) ConfigureCcd(b);
}

// Requested moves land on the transform first, so that parts and triggers follow in the same sync.
void PhysicsImpl::ApplyMoves(BodyRecord& b) {
    if (!b.hasMovePosition && !b.hasMoveRotation) return;
    Transform& t = b.rb->transform();
    // When just one half was requested, the other keeps the transform's present value.
    Vector3 p = b.hasMovePosition ? b.movePosition : t.position();
    Quaternion q = b.hasMoveRotation ? b.moveRotation : t.rotation();
    // Each request is used once; left set, it would pull the body back on every sync.
    b.hasMovePosition = b.hasMoveRotation = false;
    t.SetPositionAndRotation(p, q);
}

void PhysicsImpl::SyncBodyPose(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    // An equal version means that nothing but our own write-back touched the transform, so the
    // simulated pose and velocity stay as they are.
    if (t.version() == b.seenVersion) return;
    btTransform pose = BulletPose(b, ToBt(t.position(), t.rotation()));
    b.body->setWorldTransform(pose);
    // A kinematic body keeps its old interpolation pose, because Bullet derives its velocity from
    // the difference between the two.
    if (!rb.isKinematic) {
        // Moved by hand: a teleport, keeping its velocity.
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
    }
    if (b.inWorld) MovedAabb(b.body.get());
    b.seenVersion = t.version();
}

// Rebuilds a collider from nothing as one of three things: a ghost object for a trigger, a part of
// its body's shape, or a static object. The values it was built from are recorded for SyncCollider
// to compare against.
void PhysicsImpl::BuildCollider(ColliderRecord& c) {
    Collider& col = *c.collider;
    // The object and the body both point to the old shape, which BuildShape frees, so both let go
    // of it first.
    DestroyColliderObject(c);
    if (c.body) {
        RemoveSolid(*c.body, c);
        std::erase(c.body->triggers, &c);
    }
    c.trigger = col.isTrigger;
    c.layer = col.gameObject().layer();
    c.center = col.center;
    c.dirty = false;
    Transform& t = col.transform();
    ColliderShape params = col.shape();
    // Only a solid part of a dynamic body needs a convex mesh; triggers, static parts and
    // kinematic bodies may keep the triangles.
    bool needConvex = c.body && !c.trigger && !c.body->rb->isKinematic;
    if (!BuildShape(c.shape, params, t.lossyScale(),
                    needConvex && params.kind == ColliderShape::Kind::Mesh)) {
        // The failed parameters are kept, so SyncCollider sees no difference and does not try
        // again until the mesh, the scale or another setting changes.
        c.shape.params = params;
        if (!c.warned) {
            Log::WarningF("MeshCollider on '{}' has no mesh or no triangles: it takes no part in physics",
                          col.name());
            c.warned = true;
        }
        c.seenVersion = t.version();
        return;
    }
    if (c.shape.hullOfConcave && !c.warned) {
        Log::WarningF("MeshCollider on '{}': a non-convex mesh cannot move with a dynamic body; its convex "
                      "hull is used",
                      col.name());
        c.warned = true;
    }
    btTransform pose = ColliderWorldPose(col);
    if (c.trigger) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setCollisionShape(c.shape.shape.get());
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // An active trigger has its box refreshed by each step, which MovedAabb relies on.
        ghost->forceActivationState(DISABLE_DEACTIVATION);
        ghost->setWorldTransform(pose);
        ghost->setUserIndex(kKindCollider);
        ghost->setUserPointer(&c);
        if (c.body) {
            // The place relative to the body is stored so that AfterInternalStep can carry the
            // trigger along without reading the scene.
            c.offset =
                ToBt(c.body->rb->transform().position(), c.body->rb->transform().rotation()).inverse() * pose;
            c.body->triggers.push_back(&c);
            dynamics->addCollisionObject(ghost.get(), kGroupBodyTrigger, kGroupAll);
        } else {
            // A trigger without a body ignores static colliders and others like itself, as neither
            // would come to it by simulation.
            dynamics->addCollisionObject(ghost.get(), kGroupStaticTrigger,
                                         kGroupAll & ~(kGroupStatic | kGroupStaticTrigger));
        }
        c.object = std::move(ghost);
    } else if (c.body) {
        // No object of its own: the part joins the body's shape in RebuildBodyShape, which also
        // works out its offset. Several parts built in one sync thus cost one rebuild.
        c.body->solids.push_back(&c);
        c.body->shapeDirty = true;
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(c.shape.shape.get());
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        obj->setWorldTransform(pose);
        obj->setUserIndex(kKindCollider);
        obj->setUserPointer(&c);
        // Static colliders do not pair with static or kinematic ones or with free triggers, but
        // they do meet dynamic bodies and triggers that ride on a body.
        dynamics->addCollisionObject(obj.get(), kGroupStatic,
                                     kGroupAll & ~(kGroupStatic | kGroupKinematic | kGroupStaticTrigger));
        // Static parts skip the per-step bounding box refresh; they are refreshed when moved.
        obj->forceActivationState(ISLAND_SLEEPING);
        c.object = std::move(obj);
    }
    c.seenVersion = t.version();
}

// Decides between a full rebuild and a cheap move. A changed scale, trigger flag, layer or shape
// setting needs BuildCollider; a changed pose or centre only shifts the existing object or
// compound child.
void PhysicsImpl::SyncCollider(ColliderRecord& c) {
    Collider& col = *c.collider;
    Transform& t = col.transform();
    const bool centreMoved = col.center != c.center;
    bool moved = t.version() != c.seenVersion || centreMoved;
    if (!c.attachResolved) ResolveAttachment(c);
    // A change of scale also changes the transform's version, so the costlier scale is read only
    // after a move.
    if (moved && t.lossyScale() != c.shape.scale) c.dirty = true;
    if (col.isTrigger != c.trigger || col.gameObject().layer() != c.layer || !(col.shape() == c.shape.params))
        c.dirty = true;
    if (c.dirty) {
        BuildCollider(c);
        return;
    }
    if (!moved) return;
    c.seenVersion = t.version();
    c.center = col.center;
    // A collider whose shape could not be built has nothing to move, but its version is noted all
    // the same.
    if (!c.shape.shape) return;
    btTransform pose = ColliderWorldPose(col);
    // A part on its body's own object keeps its place on the body while its centre and scale do
    // (an animated bone's part moves with the bone every frame).
    if (c.body && !(c.tf == &c.body->rb->transform() && !centreMoved)) {
        btTransform offset =
            ToBt(c.body->rb->transform().position(), c.body->rb->transform().rotation()).inverse() * pose;
        // Compared with the last offset applied, not the last one seen, so a slow drift adds up
        // until it passes the tolerance.
        if (!NearlyEqual(offset, c.offset)) {
            c.offset = offset;
            if (!c.trigger) {
                auto& solids = c.body->solids;
                auto it = std::find(solids.begin(), solids.end(), &c);
                // A direct or centred shape has no child to move, so the body is rebuilt;
                // otherwise the position in solids is the child's number in the compound.
                if (c.body->direct || !c.body->compound || it == solids.end())
                    c.body->shapeDirty = true;
                else
                    c.body->compound->updateChildTransform(static_cast<int>(it - solids.begin()), offset,
                                                           true);
            }
        }
    }
    // Triggers and static colliders have an object to move; solid parts of a body were dealt with
    // above.
    if (c.object) {
        c.object->setWorldTransform(pose);
        MovedAabb(c.object.get());
    }
}

// Gives the body a shape made from its present solids: the part itself when there is just one and
// it allows that, otherwise a compound. Pose, mass and sweeping settings all depend on the shape
// and are renewed after it.
void PhysicsImpl::RebuildBodyShape(BodyRecord& b) {
    b.shapeDirty = false;
    Transform& t = b.rb->transform();
    // Offsets are taken from the transforms, which are current at this point, and not from
    // Bullet's pose, which SyncBodyPose may yet have to update.
    btTransform inv = ToBt(t.position(), t.rotation()).inverse();
    for (auto* s : b.solids)
        s->offset = inv * ColliderWorldPose(*s->collider);
    bool direct = b.solids.size() == 1 && NearIdentity(b.solids[0]->offset);
    // One part on the body's own object, off its origin: Bullet holds the body at the part's centre
    // instead of wrapping the part in a compound (a part on a child object may move under the body
    // every frame, which a compound follows without rebuilding the body).
    bool centred = !direct && b.solids.size() == 1 && b.solids[0]->tf == &t;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    btCollisionShape* shape = compound.get();
    if (direct || centred)
        shape = b.solids[0]->shape.shape.get();
    else
        for (auto* s : b.solids)
            compound->addChildShape(s->offset, s->shape.shape.get());
    bool wasIn = b.inWorld;
    // The shape may not change under a body that is in the world, where its pairs and contacts
    // still refer to the old one.
    RemoveBodyFromWorld(b);
    b.body->setCollisionShape(shape);
    // The old compound is freed here, after the body has been given its new shape. The new one is
    // kept even when it is empty and unused.
    b.compound = std::move(compound);
    b.direct = direct || centred;
    const btTransform shift = centred ? b.solids[0]->offset : btTransform::getIdentity();
    if (centred != b.centred || !NearlyEqual(shift, b.shift)) {
        // The velocity stays that of the centre of mass, wherever the centre now is (as when a
        // copy takes over its original's motion).
        const btTransform pose = BodyPose(b);
        // The pose was read with the old shift and is converted back with the new one below, so
        // the rigidbody stays in place while Bullet's centre moves.
        b.centred = centred;
        b.shift = shift;
        b.shiftInverse = shift.inverse();
        // Tells SyncJoint that joint frames measured from the old centre need converting.
        ++b.shiftVersion;
        const btTransform moved = BulletPose(b, pose);
        b.body->setWorldTransform(moved);
        b.body->setInterpolationWorldTransform(moved);
    }
    UpdateMass(b);
    ConfigureCcd(b);
    if (wasIn) AddBodyToWorld(b);
}

// Brings one joint up to date: finds its bodies, rebuilds the constraint when a body or setting
// changed, converts the frames after a shift of centre, and keeps it in the world only while one
// end can move.
void PhysicsImpl::SyncJoint(JointRecord& j) {
    CharacterJoint& cj = *j.joint;
    if (j.broken) return;
    if (!j.ownResolved) {
        // The lookup is kept until Sync clears ownResolved, which happens when bodies are added or
        // removed.
        j.own = cj.GetComponent<Rigidbody>();
        j.ownResolved = true;
    }
    Rigidbody* ra = j.own.get();
    BodyRecord* a = ra && ra->_physics == &owner ? ra->_record : nullptr;
    Rigidbody* rbB = cj.connectedBody.get();
    BodyRecord* b = rbB && rbB->_physics == &owner ? rbB->_record : nullptr;
    // No connected body means a joint to the world. One that is set but not in this simulation, or
    // that is the joint's own body, leaves nothing to build.
    if (!a || !a->body || (rbB && (!b || !b->body)) || a == b) {
        DestroyConstraint(j);
        return;
    }
    // A snapshot of the authored values; comparing it with the one last built from is how edits
    // are noticed.
    std::array<float, 20> params = {cj.anchor.x,
                                    cj.anchor.y,
                                    cj.anchor.z,
                                    cj.axis.x,
                                    cj.axis.y,
                                    cj.axis.z,
                                    cj.swingAxis.x,
                                    cj.swingAxis.y,
                                    cj.swingAxis.z,
                                    cj.connectedAnchor.x,
                                    cj.connectedAnchor.y,
                                    cj.connectedAnchor.z,
                                    cj.lowTwistLimit,
                                    cj.highTwistLimit,
                                    cj.swing1Limit,
                                    cj.swing2Limit,
                                    cj.breakForce,
                                    cj.breakTorque,
                                    float(cj.autoConfigureConnectedAnchor),
                                    float(cj.enableCollision)};
    if (!(j.constraint && j.a == a && j.b == b && params == j.built)) BuildConstraint(j, a, b, params);
    if (!j.constraint) return;
    // A body given a new centre since: the frames stay where they were on the rigidbodies.
    if (j.shiftA != a->shiftVersion || (b && j.shiftB != b->shiftVersion)) {
        // The stored frames are relative to the rigidbodies, so the inverse shift turns them into
        // frames relative to Bullet's centres.
        j.shiftA = a->shiftVersion;
        j.shiftB = b ? b->shiftVersion : 0;
        j.constraint->setFrames(a->shiftInverse * j.frameA, b ? b->shiftInverse * j.frameB : j.frameB);
    }
    // With both ends kinematic the constraint could move nothing, so it is kept but left out of
    // the world.
    const bool idle = a->kinematic && (!b || b->kinematic);
    if (!idle) {
        // Sync zeroes these counts before the joints run and checks afterwards which bodies are
        // parked.
        ++a->liveJoints;
        if (b) ++b->liveJoints;
    }
    // Already where it should be: idle and outside, or live and inside.
    if (idle == !j.inWorld) return;
    if (idle)
        dynamics->removeConstraint(j.constraint.get());
    else
        dynamics->addConstraint(j.constraint.get(), !cj.enableCollision);
    j.inWorld = !idle;
}

// Builds a cone-twist constraint whose frames coincide at the bodies' present poses, so the pose
// at the time of building is the joint's neutral one. Body poses must therefore be synced before
// it runs.
void PhysicsImpl::BuildConstraint(JointRecord& j, BodyRecord* a, BodyRecord* b,
                                  const std::array<float, 20>& params) {
    DestroyConstraint(j);
    CharacterJoint& cj = *j.joint;
    Rigidbody* rbB = cj.connectedBody.get();

    Transform& ta = cj.transform();
    Vector3 anchorW = ta.TransformPoint(cj.anchor);
    Vector3 x = Math::Normalized(ta.TransformDirection(cj.axis));
    // A zero axis cannot be normalised, so the object's right direction is used.
    if (Math::SqrMagnitude(x) < 0.5f) x = ta.right();
    Vector3 y = ta.TransformDirection(cj.swingAxis);
    // Removes the part of the swing axis that lies along the twist axis, as the frame needs
    // perpendicular axes.
    y = y - x * glm::dot(x, y);
    // A swing axis parallel to the twist axis leaves nothing, so any perpendicular will do; the
    // world axis crossed with x is chosen so as not to be nearly parallel to it.
    if (Math::SqrMagnitude(y) < 1e-8f)
        y = std::fabs(x.y) < 0.9f ? glm::cross(Math::Up, x) : glm::cross(Math::Right, x);
    y = Math::Normalized(y);
    Vector3 z = glm::cross(x, y);
    // The constructor takes rows, so the axes end up as columns: X is the twist axis, Y the swing
    // axis.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Bullet's twist range is symmetric: centre the frame on the authored range.
    float low = std::min(cj.lowTwistLimit, cj.highTwistLimit),
          high = std::max(cj.lowTwistLimit, cj.highTwistLimit);
    // Limits of -20 and 70 turn the frame by 25 degrees, and the span computed below becomes 45 to
    // either side.
    float mid = 0.5f * (low + high) * Math::Deg2Rad;
    btMatrix3x3 twist;
    twist.setEulerZYX(mid, 0, 0);
    btTransform frameW(basis * twist, ToBt(anchorW));
    // Measured from Bullet's own pose, which is off the rigidbody's when the shape is centred.
    btTransform frameA = a->body->getWorldTransform().inverse() * frameW;
    btTransform frameB;
    btRigidBody* bodyB = nullptr;
    if (b) {
        bodyB = b->body.get();
        frameB = bodyB->getWorldTransform().inverse() * frameW;
        if (!cj.autoConfigureConnectedAnchor)
            frameB.setOrigin(bodyB->getWorldTransform().inverse() *
                             ToBt(rbB->transform().TransformPoint(cj.connectedAnchor)));
    } else {
        // Bullet's fixed body stands for the world at the origin, so the frame and a manual
        // connected anchor are both in world coordinates.
        bodyB = &btTypedConstraint::getFixedBody();
        frameB = frameW;
        if (!cj.autoConfigureConnectedAnchor) frameB.setOrigin(ToBt(cj.connectedAnchor));
    }
    auto c = std::make_unique<btConeTwistConstraint>(*a->body, *bodyB, frameA, frameB);
    float twistSpan = std::max(0.0f, 0.5f * (high - low)) * Math::Deg2Rad;
    // Swing about the frame's Y axis (swingAxis) is Bullet's span 2; about Z its span 1.
    c->setLimit(std::max(0.0f, cj.swing2Limit) * Math::Deg2Rad,
                std::max(0.0f, cj.swing1Limit) * Math::Deg2Rad, twistSpan, 0.9f, 0.3f, 1.0f);
    // Bullet compares the impulse of one step, so the force is multiplied by the step time: 500 at
    // 0.02 s gives 10. An infinite force leaves the default, which does not break.
    if (std::isfinite(cj.breakForce))
        c->setBreakingImpulseThreshold(std::max(0.0f, cj.breakForce) * world.time().fixedDeltaTime);
    j.constraint = std::move(c);
    j.a = a;
    j.b = b;
    j.built = params;
    // Multiplying by the shift restates the frame relative to the rigidbody, so it survives a
    // later change of Bullet's centre. Without a second body frameB stays in world space.
    j.frameA = a->shift * frameA;
    j.frameB = b ? b->shift * frameB : frameB;
    j.shiftA = a->shiftVersion;
    j.shiftB = b ? b->shiftVersion : 0;
    j.inWorld = false; // SyncJoint adds it unless both ends are kinematic
}

// Makes one body ready for direct use. A full sync runs if its shape or any attachment may be out
// of date, otherwise only its own fields are compared.
BodyRecord* PhysicsImpl::EnsureBody(BodyRecord& b) {
    if (!b.body || b.shapeDirty || attachDirty || syncedParents != Transform::parentChangeCount())
        Sync();
    else
        SyncBody(b);
    return b.body ? &b : nullptr;
}

// Bodies the last step moved have broadphase boxes from before the move. A step refreshes those
// of every awake body itself; a query needs them all, and one sent to sleep since is left to us.
void PhysicsImpl::RefreshStaleAabbs(bool asleepOnly) {
    if (!aabbsStale) return;
    aabbsStale = false;
    for (auto& b : bodies) {
        if (!b->aabbStale) continue;
        b->aabbStale = false;
        // A body outside the world has no broadphase box, and during a step the awake ones are
        // refreshed by the step itself.
        if (!b->body || !b->inWorld || (asleepOnly && b->body->isActive())) continue;
        dynamics->updateSingleAabb(b->body.get());
    }
}

// During the sync before a step an awake object can wait, since createPredictiveContacts refreshes
// its box anyway. In other cases the box is updated at once for the queries that may follow.
void PhysicsImpl::MovedAabb(btCollisionObject* o) {
    if (stepSync && o->isActive()) return;
    dynamics->updateSingleAabb(o);
}

// The order matters: each stage reads what the earlier ones wrote, from attachments through bodies
// and shapes to the joints, whose frames need final poses.
void PhysicsImpl::Sync() {
    btVector3 g = ToBt(Physics::gravity);
    if (g != appliedGravity) {
        appliedGravity = g;
        dynamics->setGravity(g);
    }
    if (matrixVersion != Physics::layerMatrixVersion()) {
        // Re-enter every object so that existing pairs are filtered with the new matrix.
        matrixVersion = Physics::layerMatrixVersion();
        for (auto& b : bodies)
            if (b->inWorld) {
                RemoveBodyFromWorld(*b);
                AddBodyToWorld(*b);
            }
        // Collider objects are not re-entered here; marking them dirty makes SyncCollider rebuild
        // them, which has the same effect.
        for (auto& c : colliders)
            c->dirty = true;
    }
    // Comes first because BuildCollider depends on which body, if any, owns the collider.
    ResolveAttachments();
    if (jointBodiesDirty) {
        jointBodiesDirty = false;
        for (auto& j : joints)
            j->ownResolved = false;
    }
    // Parents come before children, so that a requested world pose on a child is applied last and
    // not carried off by its parent's move.
    if (bodiesUnsorted) {
        bodiesUnsorted = false;
        for (auto& b : bodies)
            b->depth = DepthOf(b->rb->transform());
        std::stable_sort(bodies.begin(), bodies.end(), [](auto& x, auto& y) { return x->depth < y->depth; });
    }
    for (auto& b : bodies)
        ApplyMoves(*b);
    // Bodies go before colliders, which read the owner's kinematic state when they choose between
    // triangles and a hull.
    for (auto& b : bodies)
        SyncBody(*b);
    for (size_t i = 0; i < colliders.size(); ++i)
        SyncCollider(*colliders[i]);
    // Runs once per body after all its parts have reported, and before the poses, which depend on
    // the shift chosen here.
    for (auto& b : bodies)
        if (b->shapeDirty) RebuildBodyShape(*b);
    for (auto& b : bodies)
        SyncBodyPose(*b);
    for (auto& b : bodies)
        b->liveJoints = 0;
    for (auto& j : joints)
        SyncJoint(*j);
    // Whether a body is parked may depend on the joint counts just made, so entry and exit are
    // settled last.
    for (auto& b : bodies) {
        if (!b->body || b->inWorld == !b->Parked()) continue;
        if (b->inWorld)
            RemoveBodyFromWorld(*b);
        else
            AddBodyToWorld(*b);
    }
    structureDirty = false;
    movesPending = false;
    // Taken at the end, so the transform writes made by ApplyMoves are not mistaken for new
    // changes by the next query.
    syncedChanges = Transform::changeCount();
}

// A query needs the shapes where the scene has them now, not the authored fields (mass, drag,
// joint limits), which the next step picks up: so only what moved is brought over, and a query
// after nothing moved costs one comparison.
void PhysicsImpl::SyncForQuery() {
    // After a step the moved bodies have old boxes, and a query needs them right for sleeping and
    // awake bodies alike.
    RefreshStaleAabbs(false);
    // Added or removed objects, new parents and layer changes need the full pass; the shorter one
    // below assumes that the records match the scene.
    if (structureDirty || attachDirty || bodiesUnsorted || matrixVersion != Physics::layerMatrixVersion() ||
        syncedParents != Transform::parentChangeCount()) {
        Sync();
        return;
    }
    if (!movesPending && syncedChanges == Transform::changeCount()) return;
    // Requests go to the transforms before the colliders are compared, so their parts are seen as
    // moved.
    if (movesPending)
        for (auto& b : bodies)
            ApplyMoves(*b);
    movesPending = false;
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRecord& c = *colliders[i];
        // A moved transform shows in the cached pointer's version without touching the component,
        // which keeps the scan cheap for still colliders.
        if (c.dirty || c.tf->version() != c.seenVersion) SyncCollider(c);
    }
    for (auto& b : bodies)
        if (b->shapeDirty) RebuildBodyShape(*b);
    for (auto& b : bodies)
        SyncBodyPose(*b);
    // From here on a query costs one comparison until some transform changes again.
    syncedChanges = Transform::changeCount();
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world)
    : _world(world), _impl(std::make_unique<PhysicsImpl>(*this, world)) {}
// Defined here because deleting the implementation needs its complete type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return World::Current().GetSubsystem<PhysicsWorld>(); }

void PhysicsWorld::OnFixedStep(float dt) { _impl->Step(dt); }
void PhysicsWorld::SyncFromScene() { _impl->Sync(); }
void PhysicsWorld::SyncForQuery() { _impl->SyncForQuery(); }

btSoftRigidDynamicsWorld& PhysicsWorld::bulletWorld() { return *_impl->dynamics; }
btSoftBodyWorldInfo& PhysicsWorld::softBodyWorldInfo() { return _impl->dynamics->getWorldInfo(); }
// Gives null for an object that belongs to no collider, such as a body without solid parts.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int child) const {
    ColliderRecord* rec = _impl->RecordOf(object, child);
    return rec ? rec->collider : nullptr;
}
// May run a full sync, so it is not a plain getter. The body belongs to its record, and the
// pointer is dead once RemoveBody has run.
btRigidBody* PhysicsWorld::BulletBody(Rigidbody& rb) {
    if (rb._physics != this || !rb._record) return nullptr;
    BodyRecord* r = _impl->EnsureBody(*rb._record);
    return r ? r->body.get() : nullptr;
}
size_t PhysicsWorld::bodyCount() const { return _impl->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return _impl->colliders.size(); }
// Counts the pairs kept by the latest step, triggers included; queries and syncs do not change it.
size_t PhysicsWorld::touchingPairCount() const { return _impl->touching.size(); }
uint64_t PhysicsWorld::stepCount() const { return _impl->steps; }

} // namespace Engine
