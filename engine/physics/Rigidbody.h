#pragma once
// A body moved by the physics world. Dynamic bodies write their pose back to their transform after
// each step; kinematic bodies follow their transform (or MovePosition/MoveRotation) and push
// dynamic bodies and triggers along. Authored fields may be changed at any time; the world picks
// them up before the next step or the next call on the body.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
    Force,          // mass-scaled, over the next step
    Acceleration,   // mass-independent, over the next step
    Impulse,        // mass-scaled, at once
    VelocityChange, // mass-independent, at once
};

// Continuous modes sweep the body along its step so that small fast bodies cannot pass through thin
// solids; they need a single collider at the body's origin.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic };

namespace RigidbodyConstraints {
enum : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
}

class Rigidbody final : public Component {
    DR_COMPONENT(Rigidbody)
public:
    // Authored.
    float mass = 1.0f;
    float drag = 0.0f;         // 1/s: linear speed falls by about e^-drag per second
    float angularDrag = 0.05f; // likewise for spin
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None; // world axes
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // Cap on the speed at which penetrations are resolved, so overlapping pieces separate gently.
    float maxDepenetrationVelocity = 10.0f;
    // Set by code, not authored: bodies sharing a nonzero assembly are parts of one figure (a
    // ragdoll's bones). A trigger on one part is neither tested against nor reports the others;
    // solid parts still meet as any two bodies do (a joint decides about its own two).
    uint64_t assembly = 0;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    Vector3 velocity() const;
    // Wakes the body when the velocity is not zero. Ignored by kinematic bodies.
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(const Vector3& w);

    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies reach the pose during the next step, pushing what they meet; dynamic
    // bodies are placed there at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // A push away from `explosionPosition` that fades linearly to zero at `radius` (0: no falloff);
    // `upwardsModifier` moves the apparent centre down so that bodies are also lifted.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // A sleeping body does not move until a force, a velocity or a contact wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    friend class Collider;
    BodyRecord* Ensure() const;
    BodyRecord* _record = nullptr;
    PhysicsWorld* _physics = nullptr;
    // Kept while the body is outside the world, handed over when it enters.
    Vector3 _pendingVelocity{0};
    Vector3 _pendingAngularVelocity{0};
    bool _pendingSleep = false;
};

} // namespace Engine
