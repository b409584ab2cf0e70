// Ray casts, sweeps and overlaps. Bullet reports compound parts by child index; each part is
// filtered by its own collider's layer and trigger flag.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace Engine {
namespace {
// Far enough for any level, near enough for float precision in Bullet's bounding-box tests.
constexpr float kMaxQueryDistance = 10000.0f;

bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

bool Accepts(const ColliderRecord* rec, LayerMask mask, bool triggers) {
    if (!rec || !rec->collider) return false;
    if ((mask & (1 << rec->layer)) == 0) return false;
    return triggers || !rec->trigger;
}

bool ProxyMayHit(btBroadphaseProxy* proxy, LayerMask mask, bool triggers) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    switch (obj->getUserIndex()) {
    case kKindCollider:
        return Accepts(static_cast<const ColliderRecord*>(obj->getUserPointer()), mask, triggers);
    case kKindBody:
        return !static_cast<const BodyRecord*>(obj->getUserPointer())->solids.empty();
    default:
        return false; // soft bodies and helpers are not scene colliders
    }
}

RaycastHit MakeHit(const ColliderRecord& rec, const btVector3& point, const btVector3& normal,
                   float distance) {
    RaycastHit h;
    h.point = FromBt(point);
    h.normal = Math::Normalized(FromBt(normal));
    h.distance = distance;
    h.collider = rec.collider;
    h.rigidbody = rec.body ? rec.body->rb : nullptr;
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &rec.collider->transform();
    return h;
}

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsImpl& impl;
    LayerMask mask;
    bool triggers, all;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit> hits;

    RayCallback(const PhysicsImpl& i, LayerMask m, bool t, bool a, btVector3 f, btVector3 e, float len)
        : impl(i), mask(m), triggers(t), all(a), from(f), to(e), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyMayHit(proxy, mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRecord* rec = impl.RecordOf(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
        if (!Accepts(rec, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float f = r.m_hitFraction;
        RaycastHit h = MakeHit(*rec, from.lerp(to, f), n, f * length);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        if (f <= m_closestHitFraction) {
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
            hits.assign(1, h);
        }
        return m_closestHitFraction;
    }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsImpl& impl;
    LayerMask mask;
    bool triggers, all;
    float length;
    std::vector<RaycastHit> hits;

    SweepCallback(const PhysicsImpl& i, LayerMask m, bool t, bool a, float len)
        : impl(i), mask(m), triggers(t), all(a), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyMayHit(proxy, mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        float f = r.m_hitFraction;
        // Shapes overlapping the start are not hits of the sweep.
        if (f <= 0) return m_closestHitFraction;
        ColliderRecord* rec = impl.RecordOf(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
        if (!Accepts(rec, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h = MakeHit(*rec, r.m_hitPointLocal, n, f * length);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        if (f <= m_closestHitFraction) {
            m_closestHitFraction = f;
            hits.assign(1, h);
        }
        return m_closestHitFraction;
    }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsImpl& impl;
    const btCollisionObject* query;
    LayerMask mask;
    bool triggers;
    std::vector<Collider*> found;

    OverlapCallback(const PhysicsImpl& i, const btCollisionObject* q, LayerMask m, bool t)
        : impl(i), query(q), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ProxyMayHit(proxy, mask, triggers);
    }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderRecord* rec = impl.RecordOf(other, firstIsQuery ? index1 : index0);
        if (Accepts(rec, mask, triggers) &&
            std::find(found.begin(), found.end(), rec->collider) == found.end())
            found.push_back(rec->collider);
        return 0;
    }
};

bool Usable(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction query) {
    std::vector<RaycastHit> hits;
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(origin) || !Usable(dir) || dir == Vector3(0) || !(len > 0)) return false;
    SyncFromScene();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(*_impl, mask, HitTriggers(query), false, from, to, len);
    _impl->dynamics->rayTest(from, to, cb);
    if (cb.hits.empty()) return false;
    if (hit) *hit = cb.hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction query) {
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(origin) || !Usable(dir) || dir == Vector3(0) || !(len > 0)) return {};
    SyncFromScene();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(*_impl, mask, HitTriggers(query), true, from, to, len);
    _impl->dynamics->rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return std::move(cb.hits);
}

bool PhysicsWorld::Sweep(SweepShape shape, const Vector3& halfExtents, const Vector3& center,
                         const Quaternion& orientation, const Vector3& direction, float maxDistance,
                         LayerMask mask, QueryTriggerInteraction query, std::vector<RaycastHit>& hits,
                         bool all) {
    hits.clear();
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(center) || !Usable(dir) || !Usable(halfExtents) || dir == Vector3(0) || !(len > 1e-6f))
        return false;
    SyncFromScene();
    Vector3 he = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
    std::unique_ptr<btConvexShape> cast;
    if (shape == SweepShape::Box)
        cast = std::make_unique<btBoxShape>(ToBt(he));
    else
        cast = std::make_unique<btSphereShape>(he.x);
    Quaternion q = glm::normalize(orientation);
    btTransform from = ToBt(center, q), to = ToBt(center + dir * len, q);
    SweepCallback cb(*_impl, mask, HitTriggers(query), all, len);
    _impl->dynamics->convexSweepTest(cast.get(), from, to, cb, 0);
    if (all)
        std::stable_sort(cb.hits.begin(), cb.hits.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    hits = std::move(cb.hits);
    return !hits.empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, LayerMask mask,
                                                   QueryTriggerInteraction query) {
    if (!Usable(position) || !(radius >= 0) || !std::isfinite(radius)) return {};
    SyncFromScene();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    OverlapCallback cb(*_impl, &probe, mask, HitTriggers(query));
    _impl->dynamics->contactTest(&probe, cb);
    return std::move(cb.found);
}

} // namespace Engine
