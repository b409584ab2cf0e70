// The narrow phase of a pair whose boxes overlap but whose shapes are plainly apart. A ragdoll's
// bones overlap each other's boxes nearly all the time (a hanging forearm and the chest, a leg
// and the hips), and Bullet's general convex test (GJK) is most of a tumbling crowd's collision
// cost. A capsule and a box are often seen apart along one of a few axes at the cost of a handful
// of dot products; such a pair, holding no contact from before, is left out of that step. Bullet
// would have found nothing nearer than its contact threshold either: nothing else changes.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace Engine {
namespace {

struct Segment {
    btVector3 a, b;
    btScalar radius;
};

// The capsule's core segment in world space.
Segment CoreOf(const btCapsuleShape& capsule, const btTransform& pose) {
    btVector3 half(0, 0, 0);
    half[capsule.getUpAxis()] = capsule.getHalfHeight();
    return {pose * half, pose * -half, capsule.getRadius()};
}

// Whether some axis separates the capsule from the box (taken whole, margin included) by more
// than `gap`: the three box faces, and the capsule's axis crossed with each of them.
bool CapsuleClearOfBox(const Segment& s, const btBoxShape& box, const btTransform& pose, btScalar gap) {
    const btMatrix3x3& r = pose.getBasis();
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 axes[3] = {r.getColumn(0), r.getColumn(1), r.getColumn(2)};
    const btVector3& centre = pose.getOrigin();
    auto apart = [&](const btVector3& n) {
        const btScalar pa = n.dot(s.a), pb = n.dot(s.b);
        const btScalar c = n.dot(centre);
        const btScalar e = half.x() * std::fabs(n.dot(axes[0])) + half.y() * std::fabs(n.dot(axes[1])) +
                           half.z() * std::fabs(n.dot(axes[2]));
        const btScalar lo = std::min(pa, pb) - s.radius, hi = std::max(pa, pb) + s.radius;
        return lo - (c + e) > gap || (c - e) - hi > gap;
    };
    for (const btVector3& n : axes)
        if (apart(n)) return true;
    const btVector3 d = s.b - s.a;
    for (const btVector3& u : axes) {
        btVector3 n = d.cross(u);
        const btScalar len = n.length();
        if (len > btScalar(1e-6) * (d.length() + 1) && apart(n / len)) return true;
    }
    return false;
}

// Bullet keeps contacts nearer than its breaking threshold, or than that threshold scaled by the
// smaller shape's motion disc; the capsule's own disc (that of its box) is never below the
// pair's, so the larger of the two bounds either way.
btScalar ContactGap(const btCapsuleShape& capsule) {
    const btScalar r = capsule.getRadius(), h = capsule.getHalfHeight() + r;
    return std::max(btScalar(1), std::sqrt(2 * r * r + h * h)) * gContactBreakingThreshold + btScalar(1e-3);
}

bool ClearlyApart(const btCollisionObject* o0, const btCollisionObject* o1) {
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    const int t0 = s0->getShapeType(), t1 = s1->getShapeType();
    if (t1 == CAPSULE_SHAPE_PROXYTYPE && t0 == BOX_SHAPE_PROXYTYPE) {
        std::swap(o0, o1);
        std::swap(s0, s1);
    } else if (!(t0 == CAPSULE_SHAPE_PROXYTYPE && t1 == BOX_SHAPE_PROXYTYPE)) {
        return false;
    }
    const auto& capsule = *static_cast<const btCapsuleShape*>(s0);
    return CapsuleClearOfBox(CoreOf(capsule, o0->getWorldTransform()), *static_cast<const btBoxShape*>(s1),
                             o1->getWorldTransform(), ContactGap(capsule));
}

bool HoldsContacts(btCollisionAlgorithm* algorithm) {
    static btManifoldArray manifolds; // the narrow phase runs on the main thread only
    manifolds.resize(0);
    algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0) return true;
    return false;
}

} // namespace

void PhysicsDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE && ClearlyApart(o0, o1) &&
        (!pair.m_algorithm || !HoldsContacts(pair.m_algorithm)))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace Engine
