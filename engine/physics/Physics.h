#pragma once
// Scene queries and the physics settings every world shares: gravity, the layer collision matrix
// and whether queries see triggers. Queries run against the current World's PhysicsWorld and see
// every transform change made before the call.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

// A bit per layer: (1 << layer).
using LayerMask = int32_t;

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr LayerMask AllLayers = -1;
    static constexpr LayerMask DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Read by every physics world at the start of each step.
    static Vector3 gravity;
    static bool queriesHitTriggers;

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);
    // Back to the defaults (every layer collides with every layer, standard gravity).
    static void ResetSettings();

    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit>
    RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
               LayerMask layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Sweeps a box of `halfExtents` turned by `orientation` from `center` along `direction`.
    // Colliders the box overlaps where it starts are not reported.
    static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                        RaycastHit& hit, const Quaternion& orientation = Math::Identity,
                        float maxDistance = Infinity, LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit>
    BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
               const Quaternion& orientation = Math::Identity, float maxDistance = Infinity,
               LayerMask layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, LayerMask layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the sphere, in no particular order.
    static std::vector<Collider*>
    OverlapSphere(const Vector3& position, float radius, LayerMask layerMask = AllLayers,
                  QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, LayerMask layerMask = AllLayers,
                            QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    static uint64_t layerMatrixVersion();

private:
    static uint32_t _layerMatrix[32];
    static uint64_t _matrixVersion;
};

} // namespace Engine
