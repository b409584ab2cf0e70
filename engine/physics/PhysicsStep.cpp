// One fixed step: Bullet advances, then the touching pairs of the step are compared with the last
// step's and the differences are delivered as enter and exit callbacks.
#include <algorithm>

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

// Lists of receivers, kept between steps; a handler that makes a nested delivery takes the next.
struct ReceiverLists {
    std::vector<std::vector<Ref<Component>>> lists;
    size_t depth = 0;
};

template <typename F>
void SendTo(ReceiverLists& pool, GameObject* go, F&& call) {
    if (!go || go->IsDestroying()) return;
    if (pool.depth == pool.lists.size()) pool.lists.emplace_back();
    std::vector<Ref<Component>>& list = pool.lists[pool.depth++];
    list.clear();
    for (auto& c : go->components())
        if (c.get() != static_cast<Component*>(&go->transform())) list.emplace_back(c.get());
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) call(*c);
    }
    list.clear();
    --pool.depth;
}

// The components of the collider's object, then those of its body's object when that differs.
template <typename F>
void SendToSide(ReceiverLists& pool, const Ref<Collider>& self, const Ref<Rigidbody>& body, F&& call) {
    if (!self) return;
    GameObject* own = &self->gameObject();
    SendTo(pool, own, call);
    Rigidbody* rb = body.get();
    if (rb && !rb->IsDestroying() && &rb->gameObject() != own) SendTo(pool, &rb->gameObject(), call);
}

ReceiverLists& Receivers() {
    static ReceiverLists pool; // deliveries run on the main thread only
    return pool;
}

// Fills `c` (its contact list reused) with what the pair tells one side; an exit tells no points.
void MakeCollision(const PairState& s, bool forA, bool withPoints, Collision& c) {
    Collider* self = forA ? s.a.get() : s.b.get();
    Collider* other = forA ? s.b.get() : s.a.get();
    Rigidbody* selfBody = forA ? s.bodyA.get() : s.bodyB.get();
    Rigidbody* otherBody = forA ? s.bodyB.get() : s.bodyA.get();
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = &other->gameObject();
    c.transform = otherBody ? &otherBody->transform() : &other->transform();
    c.contacts.clear();
    c.relativeVelocity = Vector3(0);
    if (withPoints) {
        const auto& points = s.contacts.empty() ? s.predicted : s.contacts;
        for (const ContactPoint& p : points) {
            ContactPoint q = p;
            if (!forA) q.normal = -q.normal;
            q.thisCollider = self;
            q.otherCollider = other;
            c.contacts.push_back(q);
        }
    }
    c.impulse = forA ? s.impulse : -s.impulse;
    if (!c.contacts.empty()) {
        Vector3 at = c.contacts.front().point;
        c.relativeVelocity = PointVelocity(otherBody, at) - PointVelocity(selfBody, at);
    }
}
} // namespace

void PairList::Reserve(size_t pairs) {
    if (pairs <= slots.size()) return;
    // With room to spare: pairs come and go by a few each step as bodies move.
    const size_t want = std::max(pairs, slots.size() + std::max<size_t>(16, slots.size() / 2));
    slots.reserve(want);
    while (slots.size() < want) {
        slots.emplace_back();
        slots.back().contacts.reserve(4); // a manifold holds up to four points
    }
}

PairState& PairList::Add(PairKey key) {
    if (count == slots.size()) Reserve(count + 1);
    PairState& s = slots[count];
    s.key = key;
    s.order = static_cast<uint32_t>(count);
    s.a = nullptr;
    s.b = nullptr;
    s.bodyA = nullptr;
    s.bodyB = nullptr;
    s.trigger = false;
    s.contacts.clear();
    s.predicted.clear();
    s.impulse = Vector3(0);
    s.minDistance = 1e30f;
    s.penetrating = false;
    ++count;
    return s;
}

void PairList::Settle() {
    std::sort(begin(), end(), [](const PairState& x, const PairState& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    size_t w = 0;
    for (size_t r = 0; r < count; ++r) {
        PairState& s = slots[r];
        if (w > 0 && slots[w - 1].key == s.key) {
            PairState& into = slots[w - 1];
            into.contacts.insert(into.contacts.end(), s.contacts.begin(), s.contacts.end());
            into.predicted.insert(into.predicted.end(), s.predicted.begin(), s.predicted.end());
            into.impulse += s.impulse;
            into.minDistance = std::min(into.minDistance, s.minDistance);
            into.penetrating = into.penetrating || s.penetrating;
            into.trigger = into.trigger || s.trigger;
            continue;
        }
        if (w != r) std::swap(slots[w], s);
        ++w;
    }
    count = w;
}

bool PairList::Contains(PairKey key) const {
    auto first = slots.begin(), last = slots.begin() + static_cast<std::ptrdiff_t>(count);
    auto it =
        std::lower_bound(first, last, key, [](const PairState& s, const PairKey& k) { return s.key < k; });
    return it != last && it->key == key;
}

void PhysicsImpl::Step(float dt) {
    // A step refreshes the boxes of the objects awake; without one they are all brought up to date.
    RefreshStaleAabbs(dt > 0);
    stepSync = dt > 0;
    Sync();
    stepSync = false;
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
        c->object->setWorldTransform(BodyPose(*c->body) * c->offset);
        dynamics->updateSingleAabb(c->object.get());
    }
    dispatcher->ghostPass = true;
    for (auto& c : colliders) {
        if (!c->isGhost()) continue;
        auto* ghost = static_cast<btPairCachingGhostObject*>(c->object.get());
        // Most triggers (an animated crowd's parts) overlap nothing: no dispatch for them.
        if (ghost->getOverlappingPairCache()->getNumOverlappingPairs() == 0) continue;
        dispatcher->currentGhost = ghost;
        dispatcher->dispatchAllCollisionPairs(ghost->getOverlappingPairCache(), dynamics->getDispatchInfo(),
                                              dispatcher.get());
    }
    dispatcher->ghostPass = false;
    dispatcher->currentGhost = nullptr;

    current.Clear();
    const auto& predictive = dynamics->predictiveManifolds();
    predictiveSorted.clear();
    for (int i = 0; i < predictive.size(); ++i)
        predictiveSorted.push_back(predictive[i]);
    std::sort(predictiveSorted.begin(), predictiveSorted.end());
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        GatherManifold(m, std::binary_search(predictiveSorted.begin(), predictiveSorted.end(), m));
    }
    current.Settle();
    current.KeepIf([&](const PairState& s) {
        bool was = touching.Contains(s.key);
        return s.penetrating || !s.predicted.empty() || (was && s.minDistance < kStayDistance);
    });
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
        const PairKey key{ca->id, cb->id};
        // The points of a manifold are nearly always one pair's; pieces gathered apart merge in Settle.
        PairState* last = current.Last();
        const bool inserted = !last || last->key != key;
        PairState& s = inserted ? current.Add(key) : *last;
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
        const btTransform pose = BodyPose(*b);
        b->rb->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        // Queries after the step see where the body went: its broadphase box follows before the
        // next query, or the next step refreshes it anyway.
        b->aabbStale = true;
        aabbsStale = true;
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
        // Only a box face or a mesh triangle has a normal to snap to.
        const bool box = rec->shape.params.kind == ColliderShape::Kind::Box;
        if (!box &&
            !(rec->object && index >= 0 && index < static_cast<int>(rec->shape.triangleNormals.size())))
            return false;
        btTransform pose;
        if (rec->object)
            pose = rec->object->getWorldTransform();
        else if (rec->body && rec->body->body)
            pose = BodyPose(*rec->body) * rec->offset;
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
    using Event = PairEvent;
    // The pairs stay where they are until the next step gathers again, and the handlers below do not
    // step; the event list is kept between steps (taken, so a nested delivery gets its own).
    std::vector<Event> events;
    events.swap(eventScratch);
    events.clear();
    for (const PairState& s : touching)
        if (!current.Contains(s.key)) events.push_back({s.trigger ? TriggerExit : CollisionExit, &s});
    for (const PairState& s : current)
        if (!touching.Contains(s.key)) events.push_back({s.trigger ? TriggerEnter : CollisionEnter, &s});
    std::swap(touching, current);
    current.Clear();

    ReceiverLists& pool = Receivers();
    Collision forA, forB;
    forA.contacts.swap(collisionScratchA);
    forB.contacts.swap(collisionScratchB);
    for (const Event& event : events) {
        const PairState& s = *event.pair;
        Collider* a = s.a.get();
        Collider* b = s.b.get();
        // A collider destroyed since the pair was seen has nobody left to tell.
        if (!a || !b || a->IsDestroying() || b->IsDestroying()) continue;
        switch (static_cast<Kind>(event.kind)) {
        case TriggerEnter:
            SendToSide(pool, s.a, s.bodyA, [&](Component& c) {
                if (auto* o = s.b.get()) c.OnTriggerEnter(*o);
            });
            if (s.a && s.b)
                SendToSide(pool, s.b, s.bodyB, [&](Component& c) {
                    if (auto* o = s.a.get()) c.OnTriggerEnter(*o);
                });
            break;
        case TriggerExit:
            SendToSide(pool, s.a, s.bodyA, [&](Component& c) {
                if (auto* o = s.b.get()) c.OnTriggerExit(*o);
            });
            if (s.a && s.b)
                SendToSide(pool, s.b, s.bodyB, [&](Component& c) {
                    if (auto* o = s.a.get()) c.OnTriggerExit(*o);
                });
            break;
        case CollisionEnter:
        case CollisionExit: {
            const bool enter = event.kind == CollisionEnter;
            MakeCollision(s, true, enter, forA);
            MakeCollision(s, false, enter, forB);
            SendToSide(pool, s.a, s.bodyA, [&](Component& c) {
                if (enter)
                    c.OnCollisionEnter(forA);
                else
                    c.OnCollisionExit(forA);
            });
            if (s.a && s.b)
                SendToSide(pool, s.b, s.bodyB, [&](Component& c) {
                    if (enter)
                        c.OnCollisionEnter(forB);
                    else
                        c.OnCollisionExit(forB);
                });
            break;
        }
        }
    }
    forA.contacts.swap(collisionScratchA);
    forB.contacts.swap(collisionScratchB);
    events.clear();
    eventScratch.swap(events);
}

} // namespace Engine
