// One fixed step: Bullet advances, then the touching pairs of the step are compared with the last
// step's and the differences are delivered as enter and exit callbacks.
#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace Engine {
namespace {
// A pair that touched stays touching while its closest point is nearer than this, so that a
// resting contact hovering around zero distance does not flicker between enter and exit.
constexpr float kStayDistance = 0.01f;

Vector3 PointVelocity(const Rigidbody* rb, const Vector3& p) {
    return rb ? rb->GetPointVelocity(p) : Vector3(0);
}

template <typename F>
void SendTo(GameObject* go, F&& call) {
    if (!go || go->IsDestroying()) return;
    std::vector<Ref<Component>> list;
    list.reserve(go->components().size());
    for (auto& c : go->components())
        if (c.get() != static_cast<Component*>(&go->transform())) list.emplace_back(c.get());
    for (auto& ref : list) {
        Component* c = ref.get();
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) call(*c);
    }
}

// The components of the collider's object, then those of its body's object when that differs.
template <typename F>
void SendToSide(const Ref<Collider>& self, const Ref<Rigidbody>& body, F&& call) {
    if (!self) return;
    GameObject* own = &self->gameObject();
    SendTo(own, call);
    Rigidbody* rb = body.get();
    if (rb && !rb->IsDestroying() && &rb->gameObject() != own) SendTo(&rb->gameObject(), call);
}

Collision MakeCollision(const PairState& s, bool forA) {
    Collider* self = forA ? s.a.get() : s.b.get();
    Collider* other = forA ? s.b.get() : s.a.get();
    Rigidbody* selfBody = forA ? s.bodyA.get() : s.bodyB.get();
    Rigidbody* otherBody = forA ? s.bodyB.get() : s.bodyA.get();
    Collision c;
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = &other->gameObject();
    c.transform = otherBody ? &otherBody->transform() : &other->transform();
    const auto& points = s.contacts.empty() ? s.predicted : s.contacts;
    c.contacts.reserve(points.size());
    for (const ContactPoint& p : points) {
        ContactPoint q = p;
        if (!forA) q.normal = -q.normal;
        q.thisCollider = self;
        q.otherCollider = other;
        c.contacts.push_back(q);
    }
    c.impulse = forA ? s.impulse : -s.impulse;
    if (!c.contacts.empty()) {
        Vector3 at = c.contacts.front().point;
        c.relativeVelocity = PointVelocity(otherBody, at) - PointVelocity(selfBody, at);
    }
    return c;
}
} // namespace

void PhysicsImpl::Step(float dt) {
    Sync();
    if (!(dt > 0)) return;
    // One internal step of exactly dt: nothing is carried over to (or lost from) the next call.
    dynamics->stepSimulation(dt, 1, dt);
    WriteBack();
    ++steps;
    for (auto& j : joints) {
        if (j->constraint && !j->constraint->isEnabled()) {
            j->broken = true;
            DestroyConstraint(*j);
            if (j->joint && !j->joint->IsDestroying()) world.Destroy(j->joint);
        }
    }
    owner.onAfterStep.Invoke(dt);
    Deliver();
}

void PhysicsImpl::AfterInternalStep() {
    // Triggers ride on their bodies' new poses before their overlaps are tested.
    for (auto& c : colliders) {
        if (!c->isGhost() || !c->body || !c->body->body || c->body->kinematic) continue;
        c->object->setWorldTransform(c->body->body->getWorldTransform() * c->offset);
        dynamics->updateSingleAabb(c->object.get());
    }
    dispatcher->ghostPass = true;
    for (auto& c : colliders) {
        if (!c->isGhost()) continue;
        auto* ghost = static_cast<btPairCachingGhostObject*>(c->object.get());
        dispatcher->dispatchAllCollisionPairs(ghost->getOverlappingPairCache(), dynamics->getDispatchInfo(),
                                              dispatcher.get());
    }
    dispatcher->ghostPass = false;

    current.clear();
    const auto& predictive = dynamics->predictiveManifolds();
    std::unordered_set<const btPersistentManifold*> predicted;
    for (int i = 0; i < predictive.size(); ++i)
        predicted.insert(predictive[i]);
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        GatherManifold(m, predicted.count(m) > 0);
    }
    for (auto it = current.begin(); it != current.end();) {
        const PairState& s = it->second;
        bool was = touching.count(it->first) > 0;
        bool now = s.penetrating || !s.predicted.empty() || (was && s.minDistance < kStayDistance);
        if (now)
            ++it;
        else
            it = current.erase(it);
    }
}

void PhysicsImpl::GatherManifold(btPersistentManifold* m, bool predictive) {
    int count = m->getNumContacts();
    if (count == 0) return;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    bool trigger = o0->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
                   o1->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    if (predictive && trigger) return;
    for (int i = 0; i < count; ++i) {
        const btManifoldPoint& p = m->getContactPoint(i);
        ColliderRecord* c0 = RecordOf(o0, p.m_index0);
        ColliderRecord* c1 = RecordOf(o1, p.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool swap = c0->id > c1->id;
        ColliderRecord* ca = swap ? c1 : c0;
        ColliderRecord* cb = swap ? c0 : c1;
        auto [it, inserted] = current.try_emplace(PairKey{ca->id, cb->id});
        PairState& s = it->second;
        if (inserted) {
            s.a = ca->collider;
            s.b = cb->collider;
            s.bodyA = ca->body ? ca->body->rb : nullptr;
            s.bodyB = cb->body ? cb->body->rb : nullptr;
            s.trigger = trigger || ca->trigger || cb->trigger;
        }
        // Bullet's normal points from body 1 to body 0; ours point towards collider a.
        Vector3 normal = FromBt(RefineNormal(p.m_normalWorldOnB, o0, p.m_index0, o1, p.m_index1));
        if (swap) normal = -normal;
        float d = p.getDistance();
        if (predictive) {
            // A swept hit found before the body could pass through: the surface point and normal.
            s.predicted.push_back({FromBt(p.getPositionWorldOnB()), normal, d, nullptr, nullptr});
            continue;
        }
        s.minDistance = std::min(s.minDistance, d);
        if (d < 0) {
            s.penetrating = true;
            Vector3 at = 0.5f * (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB()));
            s.contacts.push_back({at, normal, d, nullptr, nullptr});
            s.impulse += normal * p.getAppliedImpulse();
        }
    }
}

void PhysicsImpl::WriteBack() {
    bool any = false;
    for (auto& b : bodies) {
        if (!b->body || !b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const btTransform& pose = b->body->getWorldTransform();
        b->rb->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        // Queries after the step see where the body went.
        dynamics->updateSingleAabb(b->body.get());
        any = true;
    }
    if (!any) return;
    // Our own writes are not moves made by the game. Nothing else ran since the sync before the
    // step, so every version seen now is one the world already knows.
    for (auto& b : bodies)
        if (!b->kinematic) b->seenVersion = b->rb->transform().version();
    for (auto& c : colliders)
        if (c->body && !c->body->kinematic) c->seenVersion = c->collider->transform().version();
}

namespace {
const float kSnap = 1e-4f;
}

// GJK leaves a few millionths of error in its normals; against a box face or a mesh triangle the
// exact face normal is known, and bounces must mirror exactly.
btVector3 PhysicsImpl::RefineNormal(const btVector3& n, const btCollisionObject* o0, int i0,
                                    const btCollisionObject* o1, int i1) const {
    auto attempt = [&](const btCollisionObject* obj, int index, btVector3& out) {
        ColliderRecord* rec = RecordOf(obj, index);
        if (!rec || !rec->shape.shape) return false;
        btTransform pose;
        if (rec->object)
            pose = rec->object->getWorldTransform();
        else if (rec->body && rec->body->body)
            pose = rec->body->body->getWorldTransform() * rec->offset;
        else
            return false;
        const btMatrix3x3& r = pose.getBasis();
        if (rec->shape.params.kind == ColliderShape::Kind::Box) {
            btVector3 local = r.transpose() * n;
            int k = local.absolute().maxAxis();
            if (std::fabs(local[k]) < 1 - kSnap) return false;
            btVector3 axis(0, 0, 0);
            axis[k] = local[k] > 0 ? 1 : -1;
            out = r * axis;
            return true;
        }
        const auto& normals = rec->shape.triangleNormals;
        if (rec->object && index >= 0 && index < static_cast<int>(normals.size())) {
            btVector3 tn = r * normals[static_cast<size_t>(index)];
            btScalar d = tn.dot(n);
            if (std::fabs(d) < 1 - kSnap) return false;
            out = d > 0 ? tn : -tn;
            return true;
        }
        return false;
    };
    btVector3 out;
    if (attempt(o1, i1, out) || attempt(o0, i0, out)) return out;
    return n;
}

void PhysicsImpl::Deliver() {
    enum Kind { TriggerExit, CollisionExit, TriggerEnter, CollisionEnter };
    std::vector<std::pair<Kind, PairState>> events;
    for (auto& [key, s] : touching)
        if (!current.count(key)) events.emplace_back(s.trigger ? TriggerExit : CollisionExit, s);
    for (auto& [key, s] : current)
        if (!touching.count(key)) events.emplace_back(s.trigger ? TriggerEnter : CollisionEnter, s);
    touching.swap(current);
    current.clear();

    // Named, not structured, bindings: lambdas below capture `s`, which clang 14 refuses for bindings.
    for (auto& event : events) {
        auto kind = event.first;
        auto& s = event.second;
        Collider* a = s.a.get();
        Collider* b = s.b.get();
        // A collider destroyed since the pair was seen has nobody left to tell.
        if (!a || !b || a->IsDestroying() || b->IsDestroying()) continue;
        switch (kind) {
        case TriggerEnter:
            SendToSide(s.a, s.bodyA, [&](Component& c) {
                if (auto* o = s.b.get()) c.OnTriggerEnter(*o);
            });
            if (s.a && s.b)
                SendToSide(s.b, s.bodyB, [&](Component& c) {
                    if (auto* o = s.a.get()) c.OnTriggerEnter(*o);
                });
            break;
        case TriggerExit:
            SendToSide(s.a, s.bodyA, [&](Component& c) {
                if (auto* o = s.b.get()) c.OnTriggerExit(*o);
            });
            if (s.a && s.b)
                SendToSide(s.b, s.bodyB, [&](Component& c) {
                    if (auto* o = s.a.get()) c.OnTriggerExit(*o);
                });
            break;
        case CollisionEnter: {
            Collision forA = MakeCollision(s, true);
            Collision forB = MakeCollision(s, false);
            SendToSide(s.a, s.bodyA, [&](Component& c) { c.OnCollisionEnter(forA); });
            if (s.a && s.b) SendToSide(s.b, s.bodyB, [&](Component& c) { c.OnCollisionEnter(forB); });
            break;
        }
        case CollisionExit: {
            PairState gone = s;
            gone.contacts.clear();
            gone.predicted.clear();
            Collision forA = MakeCollision(gone, true);
            Collision forB = MakeCollision(gone, false);
            SendToSide(s.a, s.bodyA, [&](Component& c) { c.OnCollisionExit(forA); });
            if (s.a && s.b) SendToSide(s.b, s.bodyB, [&](Component& c) { c.OnCollisionExit(forB); });
            break;
        }
        }
    }
}

} // namespace Engine
