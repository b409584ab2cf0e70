/*
 * Holds the physics settings shared by all worlds and forwards scene queries to the current
 * PhysicsWorld. Layer pairs live in a symmetric bit matrix whose version number rises when it
 * changes, so that a reader can tell when its own copy is out of date. Casts and overlaps keep no
 * results here apart from per-thread scratch lists for the closest-hit sweeps.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace Engine {

Vector3 Physics::gravity{0, -9.81f, 0};
bool Physics::queriesHitTriggers = true;
// Bit b of row a is set when layers a and b collide, so all ones means everything collides.
uint32_t Physics::_layerMatrix[32] = {
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
};
uint64_t Physics::_matrixVersion = 0;

namespace {
// Guards both the table index and the shift, which is undefined for a 32-bit value at 32 or more.
bool ValidLayer(int l) { return l >= 0 && l < 32; }
} // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    uint32_t bitA = 1u << a, bitB = 1u << b;
    // Read before the rows change, so that the version rises only when the setting really does.
    bool was = GetIgnoreLayerCollision(a, b);
    if (ignore) {
        // Both rows are written to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5
        // of row 3, leaving 0xFFFFFFDF, and bit 3 of row 5, leaving 0xFFFFFFF7.
        _layerMatrix[a] &= ~bitB;
        _layerMatrix[b] &= ~bitA;
    } else {
        _layerMatrix[a] |= bitB;
        _layerMatrix[b] |= bitA;
    }
    if (was != ignore) ++_matrixVersion;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // An invalid layer counts as not ignored, whereas GetLayerCollisionMask gives it an empty
    // mask.
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    // One row is enough because the matrix is symmetric.
    return (_layerMatrix[a] & (1u << b)) == 0;
}

LayerMask Physics::GetLayerCollisionMask(int layer) {
    // The cast keeps the bits, so a full row becomes -1, which equals AllLayers.
    return ValidLayer(layer) ? static_cast<LayerMask>(_layerMatrix[layer]) : 0;
}

void Physics::ResetSettings() {
    gravity = Vector3(0, -9.81f, 0);
    queriesHitTriggers = true;
    std::fill(std::begin(_layerMatrix), std::end(_layerMatrix), ~0u);
    // Raised even if the matrix already held the defaults.
    ++_matrixVersion;
}

uint64_t Physics::layerMatrixVersion() { return _matrixVersion; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction query) {
    // The null stands for the hit details, which this overload does not return.
    return PhysicsWorld::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, query);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction query) {
    return PhysicsWorld::Current().Raycast(origin, direction, &hit, maxDistance, layerMask, query);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction query) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, query);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, LayerMask layerMask,
                                            QueryTriggerInteraction query) {
    return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask, query);
}

bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                      RaycastHit& hit, const Quaternion& orientation, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction query) {
    // Reused: a closest-hit sweep allocates nothing once the list has grown.
    static thread_local std::vector<RaycastHit> hits;
    bool any = PhysicsWorld::Current().Sweep(PhysicsWorld::SweepShape::Box, halfExtents, center, orientation,
                                             direction, maxDistance, layerMask, query, hits, false);
    // On a miss the caller's hit keeps its old contents. The list is shared by later calls on this
    // thread, so the result is copied out.
    if (any) hit = hits.front();
    return any;
}

std::vector<RaycastHit> Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction, const Quaternion& orientation,
                                            float maxDistance, LayerMask layerMask,
                                            QueryTriggerInteraction query) {
    // This list is handed to the caller, so it cannot be the reused one. The final true asks the
    // sweep for all hits rather than the closest.
    std::vector<RaycastHit> hits;
    PhysicsWorld::Current().Sweep(PhysicsWorld::SweepShape::Box, halfExtents, center, orientation, direction,
                                  maxDistance, layerMask, query, hits, true);
    return hits;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask, QueryTriggerInteraction query) {
    static thread_local std::vector<RaycastHit> hits;
    // The sphere uses the same sweep as the box, with its radius in all three components and no
    // rotation, since turning a sphere changes nothing.
    bool any =
        PhysicsWorld::Current().Sweep(PhysicsWorld::SweepShape::Sphere, Vector3(radius), origin,
                                      Math::Identity, direction, maxDistance, layerMask, query, hits, false);
    if (any) hit = hits.front();
    return any;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction query) {
    return PhysicsWorld::Current().OverlapSphere(position, radius, layerMask, query);
}

bool Physics::CheckSphere(const Vector3& position, float radius, LayerMask layerMask,
                          QueryTriggerInteraction query) {
    // Gathers the full overlap list just to see whether it is empty, so it costs as much as
    // OverlapSphere and follows the same layer and trigger rules.
    return !OverlapSphere(position, radius, layerMask, query).empty();
}

} // namespace Engine
