// Ray casts, sweeps and overlaps. Bullet reports compound parts by child index; each part is
// filtered by its own collider's layer and trigger flag.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace Engine {
namespace {
// Far enough for any level, near enough for float precision in Bullet's bounding-box tests.
constexpr float kMaxQueryDistance = 10000.0f;

// Anything other than Collide or UseGlobal leaves triggers out; UseGlobal reads the shared flag at
// the moment of the query.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// The exact filter, run on one collider. The layer is a bit position, so layer 3 needs the mask
// bit 8 and a layer has to stay within the mask's width. A null record, or one whose collider is
// gone, is refused here, which lets callers pass on whatever RecordOf returns.
bool Accepts(const ColliderRecord* rec, LayerMask mask, bool triggers) {
    if (!rec || !rec->collider) return false;
    if ((mask & (1 << rec->layer)) == 0) return false;
    return triggers || !rec->trigger;
}

// A coarse filter run before any shape is tested. A body passes as soon as it has one solid part,
// whatever the layers, because the part that will be hit isn't known yet; the hit callbacks call
// Accepts again on that part's own record.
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

// The record must have passed Accepts, since its collider is dereferenced when there is no body. A
// part attached to a body reports the rigidbody's transform, not the collider's own.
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

// Bullet puts a compound's child index into the triangle index field; -1 stands for a hit on an
// object that came without such information.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Rays against spheres, capsules and boxes are solved in closed form: Bullet's general convex cast
// costs about half a microsecond a shape, and a ray through a crowd of ragdolls meets dozens.
// A ray that starts inside a shape does not hit it. `t` is the distance along the unit direction.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    // Solves t² + 2bt + k = 0 for the nearer root. From (-5,0,0) along +x at a unit sphere on the
    // origin: b = -5, k = 24, h = 1, so t = 5 - 1 = 4. With k > 0 both roots have the same sign,
    // so a negative t means the sphere lies behind the start.
    btVector3 oc = o - c;
    btScalar b = oc.dot(d), k = oc.length2() - r * r;
    if (k <= 0) return false;
    btScalar h = b * b - k;
    if (h < 0) return false;
    t = -b - btSqrt(h);
    return t >= 0;
}

// Works in the capsule's own space, with the core segment running from -half to +half on `axis`.
// The cylinder's side is tried first, then the caps. With half 1 and r 0.5 on y, a ray from
// (-3,0,0) along +x gives a = 4, b = -12, c = 35, h = 4, so tc = (12 - 2) / 4 = 2.5. `t` and `n`
// mean something only when the result is true.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar half, btScalar r, btScalar& t,
                btVector3& n) {
    btVector3 pa(0, 0, 0), pb(0, 0, 0);
    pa[axis] = -half;
    pb[axis] = half;
    btVector3 ba = pb - pa, oa = o - pa;
    btScalar baba = ba.dot(ba), bard = ba.dot(d), baoa = ba.dot(oa), rdoa = d.dot(oa), oaoa = oa.dot(oa);
    btScalar a = baba - bard * bard;
    btScalar b = baba * rdoa - baoa * bard;
    btScalar c = baba * oaoa - baoa * baoa - r * r * baba;
    btScalar h = b * b - a * c;
    // A ray parallel to the axis makes `a` vanish and the quadratic useless; such a ray can only
    // enter through a cap, so it goes on to the spheres below.
    if (a > 1e-12f && h >= 0) {
        btScalar tc = (-b - btSqrt(h)) / a;
        btScalar y = baoa + tc * bard;
        // `y` is the position along the axis scaled by baba, so 0 and baba are the segment's ends.
        // Outside that range the hit is on the endless cylinder, not on the capsule.
        if (y > 0 && y < baba) {
            // The side was entered behind the start, so the ray starts inside the capsule or
            // already past it; the caps can't give a valid hit either.
            if (tc < 0) return false;
            t = tc;
            btVector3 p = o + d * t;
            n = (p - (pa + ba * (y / baba))).normalized();
            return true;
        }
    }
    // The end caps: the nearer hit of the two spheres.
    bool any = false;
    for (const btVector3& end : {pa, pb}) {
        btScalar te;
        // `t` is unset until a first cap is hit, so `any` has to be tested before the comparison.
        if (RaySphere(o, d, end, r, te) && (!any || te < t)) {
            // Inside the other sphere or the cylinder means inside the capsule.
            t = te;
            n = (o + d * t - end).normalized();
            any = true;
        }
    }
    if (!any) return false;
    // A start inside the capsule (but outside the cap just tried) is no hit either.
    btScalar along = btClamped(oa.dot(ba) / baba, btScalar(0), btScalar(1));
    // Compares the start with the nearest point of the core segment. With half 1 and r 0.5, a ray
    // from the centre along the axis finds the far cap at t = 0.5, though it starts inside; the
    // distance 0 to the segment turns that down.
    if ((o - (pa + ba * along)).length2() <= r * r) return false;
    return true;
}

// Clips the ray against the three pairs of faces: it is inside the box between the latest entry
// and the earliest exit. For half extents of 1, a ray from (-3,0.5,0) along +x enters x at 2 and
// leaves at 4, which gives t = 2 and the normal (-1,0,0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& he, btScalar& t, btVector3& n) {
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these two faces there is no crossing to compute, and dividing would give
        // infinity or NaN. The ray either stays between them throughout or misses the box.
        if (btFabs(d[i]) < 1e-12f) {
            if (o[i] < -he[i] || o[i] > he[i]) return false;
            continue;
        }
        btScalar t1 = (-he[i] - o[i]) / d[i], t2 = (he[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            face = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A negative entry means that the start is inside the box or the box is behind it; neither
    // counts as a hit.
    if (face < 0 || tmin < 0) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[face] = d[face] > 0 ? -1 : 1;
    return true;
}

// The closed-form hit of a ray (world, unit direction `d`, up to `length`) on a primitive object;
// false in `handled` when the shape needs Bullet's general test.
bool RayPrimitive(const btCollisionObject* obj, const btVector3& from, const btVector3& d, btScalar length,
                  bool& handled, btScalar& dist, btVector3& normal) {
    // `handled` true with a false result is a definite miss, so the caller must not ask Bullet
    // again. The pose is only a rotation and a translation, so the distance found in local space
    // is also the world distance, and the transposed basis serves as the inverse rotation.
    const btCollisionShape* shape = obj->getCollisionShape();
    handled = true;
    const btTransform& tr = obj->getWorldTransform();
    btVector3 o = tr.invXform(from);
    btVector3 ld = tr.getBasis().transpose() * d;
    btVector3 n(0, 1, 0);
    bool hit = false;
    switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        auto* sp = static_cast<const btSphereShape*>(shape);
        hit = RaySphere(o, ld, btVector3(0, 0, 0), sp->getRadius(), dist);
        if (hit) n = (o + ld * dist).normalized();
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* cp = static_cast<const btCapsuleShape*>(shape);
        hit = RayCapsule(o, ld, cp->getUpAxis(), cp->getHalfHeight(), cp->getRadius(), dist, n);
        break;
    }
    case BOX_SHAPE_PROXYTYPE: {
        auto* bp = static_cast<const btBoxShape*>(shape);
        hit = RayBox(o, ld, bp->getHalfExtentsWithMargin(), dist, n);
        break;
    }
    // Compounds, hulls and meshes end up here and are left to Bullet.
    default:
        handled = false;
        return false;
    }
    if (!hit || dist > length) return false;
    normal = tr.getBasis() * n;
    return true;
}

// The closest hit is kept in `best`; with `all` set every hit goes to `out` instead, so a query
// allocates nothing beyond what its caller's list already holds.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsImpl& impl;
    LayerMask mask;
    bool triggers;
    btVector3 from, to;
    // Bullet reports fractions of the ray; this turns them into distances and back. It must be
    // above zero, which both ray queries check before building the callback.
    float length;
    std::vector<RaycastHit>* out;
    RaycastHit best;
    bool found = false;

    RayCallback(const PhysicsImpl& i, LayerMask m, bool t, std::vector<RaycastHit>* all, btVector3 f,
                btVector3 e, float len)
        : impl(i), mask(m), triggers(t), from(f), to(e), length(len), out(all) {}

    // Primitive shapes are answered here and kept from Bullet's narrow phase.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // This replaces Bullet's own group and mask test, so the callback's filter fields play no
        // part in a ray query.
        if (!ProxyMayHit(proxy, mask, triggers)) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        bool handled = false;
        btScalar dist = 0;
        btVector3 normal;
        btVector3 dir = (to - from) / length;
        bool hit = RayPrimitive(obj, from, dir, length, handled, dist, normal);
        if (!handled) return true;
        // Bullet declares this method const, yet the hit has to be recorded now. Child -1 says
        // that the object is the part itself. Returning false afterwards keeps Bullet from
        // reporting the same shape a second time.
        if (hit) const_cast<RayCallback*>(this)->Add(obj, -1, dist / length, normal);
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Add(r.m_collisionObject, ChildOf(r.m_localShapeInfo), r.m_hitFraction, n);
    }

    // Both the closed-form hits and Bullet's arrive here. The return value is the fraction beyond
    // which Bullet may drop hits: a refused part leaves it alone, so it can't hide what lies
    // behind it, and so does the collecting mode, which needs the far hits too. On a ray of length
    // 20, f = 0.2 is stored as distance 4.
    btScalar Add(const btCollisionObject* object, int child, float f, const btVector3& n) {
        ColliderRecord* rec = impl.RecordOf(object, child);
        if (!Accepts(rec, mask, triggers)) return m_closestHitFraction;
        RaycastHit h = MakeHit(*rec, from.lerp(to, f), n, f * length);
        if (out) {
            out->push_back(h);
            return m_closestHitFraction;
        }
        // The fraction starts at 1, so a hit right at the ray's end still counts; of two equal
        // hits the later one wins.
        if (f <= m_closestHitFraction) {
            m_closestHitFraction = f;
            m_collisionObject = object;
            best = h;
            found = true;
        }
        return m_closestHitFraction;
    }
};

// With `all` unset, `hits` holds at most one entry, the nearest so far, which works only if the
// list is empty at the start; Sweep clears it.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsImpl& impl;
    LayerMask mask;
    bool triggers, all;
    float length;
    std::vector<RaycastHit>& hits;

    SweepCallback(const PhysicsImpl& i, LayerMask m, bool t, bool a, float len, std::vector<RaycastHit>& out)
        : impl(i), mask(m), triggers(t), all(a), length(len), hits(out) {}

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
        // Despite its name, Bullet gives m_hitPointLocal in world space, so it needs no transform,
        // unlike the normal.
        RaycastHit h = MakeHit(*rec, r.m_hitPointLocal, n, f * length);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        if (f <= m_closestHitFraction) {
            m_closestHitFraction = f;
            if (hits.empty())
                hits.push_back(h);
            else
                hits.front() = h;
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
        // Bullet may hand over the pair in either order, so the probe is recognised by its
        // address, and the child index is taken from the other side.
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderRecord* rec = impl.RecordOf(other, firstIsQuery ? index1 : index0);
        // One collider can yield several contact points, or be met through several parts of its
        // shape, so it is listed only once.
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
    // The checks below cover a zero direction as well as NaN and infinity. Writing `!(len > 0)`
    // also refuses a NaN distance, which `len <= 0` would let through. An infinite maxDistance is
    // cut to the query limit.
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(origin) || !Usable(dir) || dir == Vector3(0) || !(len > 0)) return false;
    // Brings changed poses over to Bullet before the ray is cast; without it the ray would meet
    // objects where they were at the last sync.
    SyncForQuery();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(*_impl, mask, HitTriggers(query), nullptr, from, to, len);
    _impl->dynamics->rayTest(from, to, cb);
    // On a miss the caller's `hit` is left as it was.
    if (!cb.found) return false;
    if (hit) *hit = cb.best;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction query) {
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(origin) || !Usable(dir) || dir == Vector3(0) || !(len > 0)) return {};
    SyncForQuery();
    std::vector<RaycastHit> hits;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(*_impl, mask, HitTriggers(query), &hits, from, to, len);
    _impl->dynamics->rayTest(from, to, cb);
    // Hits arrive in the order the broadphase meets the objects, not by distance. The stable sort
    // keeps equal distances in the order they were reported.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::Sweep(SweepShape shape, const Vector3& halfExtents, const Vector3& center,
                         const Quaternion& orientation, const Vector3& direction, float maxDistance,
                         LayerMask mask, QueryTriggerInteraction query, std::vector<RaycastHit>& hits,
                         bool all) {
    // Cleared before the checks, so a refused sweep also leaves an empty list and not the results
    // of an earlier call.
    hits.clear();
    Vector3 dir = Math::Normalized(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (!Usable(center) || !Usable(dir) || !Usable(halfExtents) || dir == Vector3(0) || !(len > 1e-6f))
        return false;
    SyncForQuery();
    // Negative extents are mirrored and zero ones raised to a small size, so the cast shape keeps
    // some volume.
    Vector3 he = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
    // On the stack: a sweep allocates nothing beyond the caller's hit list.
    btBoxShape box(ToBt(he));
    // For a sphere only the x extent counts, as its radius.
    btSphereShape sphere(he.x);
    const btConvexShape* cast = shape == SweepShape::Box ? static_cast<const btConvexShape*>(&box) : &sphere;
    Quaternion q = glm::normalize(orientation);
    // The same rotation at both ends makes the sweep a pure translation.
    btTransform from = ToBt(center, q), to = ToBt(center + dir * len, q);
    SweepCallback cb(*_impl, mask, HitTriggers(query), all, len, hits);
    _impl->dynamics->convexSweepTest(cast, from, to, cb, 0);
    if (all)
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return !hits.empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius, LayerMask mask,
                                                   QueryTriggerInteraction query) {
    // `!(radius >= 0)` refuses NaN together with negative values; infinity needs its own test. A
    // radius of 0 is accepted and becomes a tiny sphere.
    if (!Usable(position) || !(radius >= 0) || !std::isfinite(radius)) return {};
    SyncForQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world; contactTest only needs its
    // shape and pose for the length of the call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    OverlapCallback cb(*_impl, &probe, mask, HitTriggers(query));
    _impl->dynamics->contactTest(&probe, cb);
    // `found` is a member of the callback, so returning it without the move would copy the list.
    return std::move(cb.found);
}

} // namespace Engine
