/*
 * Connects the physics components to the PhysicsWorld of their World and to Bullet. Enabling a
 * component adds it to that world; disabling or destroying it removes it through the stored world
 * pointer. Rigidbody calls mostly go through Ensure, which yields a built Bullet body or null; on
 * null, motion is kept in the pending fields or the call does nothing. Queries that depend on the
 * scene, such as collider bounds, sync the world first and then read their record.
 */
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

// ---- Collider ----

Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

// The copy constructor takes neither the record nor the world pointer, so destroying a copy that
// was never enabled leaves the original's record alone.
Collider::~Collider() {
    if (_physics) _physics->RemoveCollider(*this);
}

void Collider::OnEnable() { world().GetSubsystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (_physics) _physics->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts on the collider's own object, so the nearest body wins. A Rigidbody
    // without a record is not in the world and is passed over in favour of one higher up.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->_record) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!_physics || !_record) return {};
    _physics->SyncFromScene();
    // Read the record only after the sync and test it again, because the sync may have changed it.
    ColliderRecord* rec = _record;
    if (!rec || !rec->shape.shape) return {};
    // A collider with a Bullet object of its own takes that object's pose. One that is part of a
    // body is placed by its offset: with an unturned body at (0, 5, 0) and an offset of (1, 0, 0),
    // the shape sits at (1, 5, 0).
    btTransform pose;
    if (rec->object)
        pose = rec->object->getWorldTransform();
    else if (rec->body && rec->body->body)
        pose = BodyPose(*rec->body) * rec->offset;
    else
        return {};
    btVector3 mn, mx;
    rec->shape.shape->getAabb(pose, mn, mx);
    return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

// ---- Rigidbody ----

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), mass(o.mass), drag(o.drag), angularDrag(o.angularDrag), useGravity(o.useGravity),
      isKinematic(o.isKinematic), constraints(o.constraints),
      collisionDetectionMode(o.collisionDetectionMode), maxDepenetrationVelocity(o.maxDepenetrationVelocity),
      assembly(o.assembly), _pendingVelocity(o._pendingVelocity),
      _pendingAngularVelocity(o._pendingAngularVelocity), _pendingSleep(o._pendingSleep) {
    // A copy starts with the motion the original has now, read straight from its Bullet body:
    // asking through velocity() would first bring the whole world up to date, and a cut figure
    // is copied twice in one frame.
    if (o._record && o._record->body) {
        // These values replace the pending ones copied above, which may be out of date: once a
        // body is built, the setters write to Bullet only.
        const btRigidBody& b = *o._record->body;
        _pendingVelocity = FromBt(b.getLinearVelocity());
        _pendingAngularVelocity = FromBt(b.getAngularVelocity());
        _pendingSleep = b.getActivationState() == ISLAND_SLEEPING;
    }
}

Rigidbody::~Rigidbody() {
    if (_physics) _physics->RemoveBody(*this);
}

void Rigidbody::OnEnable() { world().GetSubsystem<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (!_physics) return;
    // Leaving the world keeps the motion it had, for when it comes back. A body not yet built in
    // Bullet still holds it in its pending values; reading it back would build the whole world
    // (a cut figure's pieces lose bodies they never simulated).
    if (_record && _record->body) {
        const btRigidBody& b = *_record->body;
        _pendingVelocity = FromBt(b.getLinearVelocity());
        _pendingAngularVelocity = FromBt(b.getAngularVelocity());
        _pendingSleep = b.getActivationState() == ISLAND_SLEEPING;
    }
    // Removal comes last, since the reads above need the record and its body.
    _physics->RemoveBody(*this);
}

// Although const, this may build the Bullet body. Callers use the result's body without a check,
// so anything but null must carry a built one.
BodyRecord* Rigidbody::Ensure() const {
    if (!_physics || !_record) return nullptr;
    return _physics->_impl->EnsureBody(*_record);
}

Vector3 Rigidbody::velocity() const {
    if (auto* r = Ensure()) return FromBt(r->body->getLinearVelocity());
    return _pendingVelocity;
}

// A body not yet in Bullet takes the velocity when it is built (at the next step or query), so
// freeing a fresh ragdoll does not build the whole world on the spot.
void Rigidbody::SetVelocity(const Vector3& v) {
    if (_record && !_record->body) {
        _pendingVelocity = v;
        return;
    }
    // Past this point the component either has a built body or has no record, in which case Ensure
    // returns null and the value waits in the pending field.
    auto* r = Ensure();
    if (!r) {
        _pendingVelocity = v;
        return;
    }
    if (isKinematic) return;
    // setLinearVelocity takes its value as given, so the per-axis factor is applied here: a factor
    // of (1, 0, 1) turns (3, 4, 5) into (3, 0, 5).
    r->body->setLinearVelocity(ToBt(v) * r->body->getLinearFactor());
    // Setting zero does not wake a sleeping body.
    if (v != Vector3(0)) r->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    if (auto* r = Ensure()) return FromBt(r->body->getAngularVelocity());
    return _pendingAngularVelocity;
}

// Takes the same route as SetVelocity: stored until a body exists, ignored while kinematic, and
// scaled by the angular factor.
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (_record && !_record->body) {
        _pendingAngularVelocity = w;
        return;
    }
    auto* r = Ensure();
    if (!r) {
        _pendingAngularVelocity = w;
        return;
    }
    if (isKinematic) return;
    r->body->setAngularVelocity(ToBt(w) * r->body->getAngularFactor());
    if (w != Vector3(0)) r->body->activate(true);
}

Vector3 Rigidbody::position() const {
    // A requested move wins over the body's pose, so a caller reads back the target it just set,
    // and no body is built for it.
    if (_record && _record->hasMovePosition) return _record->movePosition;
    if (auto* r = Ensure()) return FromBt(BodyPose(*r).getOrigin());
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    if (_record && _record->hasMoveRotation) return _record->moveRotation;
    if (auto* r = Ensure()) return FromBt(BodyPose(*r).getRotation());
    return transform().rotation();
}

void Rigidbody::MovePosition(const Vector3& p) {
    // Outside the world there is no step to carry out the move, so the transform changes at once.
    if (!_record) {
        transform().SetPosition(p);
        return;
    }
    _record->hasMovePosition = true;
    // Only the record was tested, so a record must always come with a world pointer. The flag is
    // shared by the whole world, while the target stays in this body's record.
    _physics->_impl->movesPending = true;
    _record->movePosition = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!_record) {
        transform().SetRotation(q);
        return;
    }
    _record->hasMoveRotation = true;
    _physics->_impl->movesPending = true;
    _record->moveRotation = q;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    auto* r = Ensure();
    // A zero force returns early so that it does not wake the body.
    if (!r || isKinematic || f == Vector3(0)) return;
    btRigidBody& b = *r->body;
    switch (mode) {
    case ForceMode::Force:
        b.applyCentralForce(ToBt(f));
        break;
    case ForceMode::Acceleration:
        // Force is mass times acceleration: a mass of 2 and an acceleration of 3 apply a force of
        // 6. The floor keeps a zero mass from cancelling the push.
        b.applyCentralForce(ToBt(f) * std::max(mass, 1e-5f));
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(ToBt(f));
        break;
    case ForceMode::VelocityChange:
        // Mass plays no part here, and the linear factor must be applied by hand, as in
        // SetVelocity.
        b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor());
        break;
    }
    // Bullet does not wake a body when a force is applied, so a sleeping one would not move
    // without this.
    b.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    auto* r = Ensure();
    if (!r || isKinematic || t == Vector3(0)) return;
    btRigidBody& b = *r->body;
    btVector3 bt = ToBt(t);
    switch (mode) {
    case ForceMode::Force:
        b.applyTorque(bt);
        break;
    case ForceMode::Acceleration:
        // Inverting the inverse inertia gives the world inertia, so the torque is inertia times
        // the wanted angular acceleration.
        b.applyTorque(b.getInvInertiaTensorWorld().inverse() * bt);
        break;
    case ForceMode::Impulse:
        b.applyTorqueImpulse(bt);
        break;
    case ForceMode::VelocityChange:
        b.setAngularVelocity(b.getAngularVelocity() + bt * b.getAngularFactor());
        break;
    }
    b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    auto* r = Ensure();
    if (!r || isKinematic || f == Vector3(0)) return;
    btRigidBody& b = *r->body;
    // Bullet expects the point relative to the centre of mass, in world axes: a centre at (1, 0,
    // 0) and a point at (1, 2, 0) give (0, 2, 0).
    btVector3 rel = ToBt(p) - b.getCenterOfMassPosition();
    float m = std::max(mass, 1e-5f);
    switch (mode) {
    case ForceMode::Force:
        b.applyForce(ToBt(f), rel);
        break;
    case ForceMode::Acceleration:
        b.applyForce(ToBt(f) * m, rel);
        break;
    case ForceMode::Impulse:
        b.applyImpulse(ToBt(f), rel);
        break;
    case ForceMode::VelocityChange:
        // Scaling by mass makes the linear velocity change by f, while the spin gained still
        // depends on the body's inertia.
        b.applyImpulse(ToBt(f) * m, rel);
        break;
    }
    b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& at, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // Lowering the centre tilts the push upwards. With the blast at the origin, a modifier of 3,
    // radius 10 and a body at (4, 0, 0), d is (4, 3, 0), the distance 5 and the falloff 0.5, so a
    // force of 100 becomes (40, 30, 0).
    Vector3 centre = at - Vector3(0, upwardsModifier, 0);
    Vector3 d = position() - centre;
    float dist = Math::Magnitude(d);
    // Range is measured from the real blast point, not the lowered centre. A radius of zero or
    // less means no range limit and no falloff.
    if (radius > 0 && Math::Distance(position(), at) > radius) return;
    // The lowered centre can be farther away than the radius even for a body in range, hence the
    // clamp at zero.
    float falloff = radius > 0 ? std::max(0.0f, 1.0f - dist / radius) : 1.0f;
    // A body right at the centre has no direction to be pushed in, so it goes up.
    Vector3 dir = dist > 1e-6f ? d / dist : Math::Up;
    AddForce(dir * (force * falloff), mode);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    auto* r = Ensure();
    // Without a body only the linear velocity is returned; the pending spin is left out.
    if (!r) return _pendingVelocity;
    const btRigidBody& b = *r->body;
    return FromBt(b.getVelocityInLocalPoint(ToBt(p) - b.getCenterOfMassPosition()));
}

void Rigidbody::Sleep() {
    auto* r = Ensure();
    if (!r) {
        _pendingSleep = true;
        _pendingVelocity = _pendingAngularVelocity = Vector3(0);
        return;
    }
    if (isKinematic) return;
    r->body->setLinearVelocity(btVector3(0, 0, 0));
    r->body->setAngularVelocity(btVector3(0, 0, 0));
    // Drop forces gathered since the last step, or they could still move the body once it wakes.
    r->body->clearForces();
    r->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    auto* r = Ensure();
    if (!r) {
        // Only the flag changes: velocities that Sleep zeroed stay zero.
        _pendingSleep = false;
        return;
    }
    r->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    auto* r = Ensure();
    if (!r) return _pendingSleep;
    return r->body->getActivationState() == ISLAND_SLEEPING;
}

// ---- CharacterJoint ----

CharacterJoint::CharacterJoint(const CharacterJoint& o)
    : Component(o), connectedBody(o.connectedBody), anchor(o.anchor), axis(o.axis), swingAxis(o.swingAxis),
      autoConfigureConnectedAnchor(o.autoConfigureConnectedAnchor), connectedAnchor(o.connectedAnchor),
      lowTwistLimit(o.lowTwistLimit), highTwistLimit(o.highTwistLimit), swing1Limit(o.swing1Limit),
      swing2Limit(o.swing2Limit), enableCollision(o.enableCollision), enableProjection(o.enableProjection),
      enablePreprocessing(o.enablePreprocessing), breakForce(o.breakForce), breakTorque(o.breakTorque) {}

CharacterJoint::~CharacterJoint() {
    if (_physics) _physics->RemoveJoint(*this);
}

void CharacterJoint::OnEnable() { world().GetSubsystem<PhysicsWorld>().AddJoint(*this); }

void CharacterJoint::OnDisable() {
    if (_physics) _physics->RemoveJoint(*this);
}

bool CharacterJoint::isConnected() const {
    if (!_physics || !_record) return false;
    // The sync comes first so that a joint just enabled can be counted; the record is then tested
    // again.
    _physics->SyncFromScene();
    return _record && _record->constraint != nullptr;
}

// Looked up afresh on each call, so a renderer mesh assigned later is picked up. The returned
// pointer does not own the mesh.
const Mesh* MeshCollider::mesh() const {
    if (sharedMesh) return sharedMesh.get();
    auto* renderer = gameObject().GetComponent<MeshRenderer>();
    return renderer ? renderer->mesh().get() : nullptr;
}

} // namespace Engine
