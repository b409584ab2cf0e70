// The physics components scenes and prefabs may name, with their authored fields. A MeshCollider's
// mesh is not a field: PrimitiveMesh on the same object gives it one.
#include <cmath>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

DR_ENUM_NAMES(CollisionDetectionMode, {"Discrete", CollisionDetectionMode::Discrete},
              {"Continuous", CollisionDetectionMode::Continuous},
              {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic})

namespace {
// JSON has no infinity: a joint that never breaks is written with the largest float, which reads
// back as never breaking.
float Unbreakable(float v) { return std::isfinite(v) ? v : std::numeric_limits<float>::max(); }
float Breakable(float v) {
    return v >= std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity() : v;
}

template <typename T>
void ColliderFields(ComponentFields<T>& f) {
    f.Add("isTrigger", &T::isTrigger).Add("center", &T::center);
}
} // namespace

REGISTER_COMPONENT(BoxCollider) {
    ColliderFields(fields);
    fields.Add("size", &BoxCollider::size);
}

REGISTER_COMPONENT(SphereCollider) {
    ColliderFields(fields);
    fields.Add("radius", &SphereCollider::radius);
}

REGISTER_COMPONENT(CapsuleCollider) {
    ColliderFields(fields);
    fields.Add("radius", &CapsuleCollider::radius)
        .Add("height", &CapsuleCollider::height)
        .Add("direction", &CapsuleCollider::direction);
}

REGISTER_COMPONENT(MeshCollider) {
    ColliderFields(fields);
    fields.Add("convex", &MeshCollider::convex);
}

// `constraints` is the sum of RigidbodyConstraints flags (e.g. 112 freezes rotation).
REGISTER_COMPONENT(Rigidbody) {
    fields.Add("mass", &Rigidbody::mass)
        .Add("drag", &Rigidbody::drag)
        .Add("angularDrag", &Rigidbody::angularDrag)
        .Add("useGravity", &Rigidbody::useGravity)
        .Add("isKinematic", &Rigidbody::isKinematic)
        .Add("constraints", &Rigidbody::constraints)
        .Add("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Add("maxDepenetrationVelocity", &Rigidbody::maxDepenetrationVelocity);
}

// Break limits left out stay unbreakable.
REGISTER_COMPONENT(CharacterJoint) {
    fields.Add("connectedBody", &CharacterJoint::connectedBody)
        .Add("anchor", &CharacterJoint::anchor)
        .Add("axis", &CharacterJoint::axis)
        .Add("swingAxis", &CharacterJoint::swingAxis)
        .Add("autoConfigureConnectedAnchor", &CharacterJoint::autoConfigureConnectedAnchor)
        .Add("connectedAnchor", &CharacterJoint::connectedAnchor)
        .Add("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Add("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Add("swing1Limit", &CharacterJoint::swing1Limit)
        .Add("swing2Limit", &CharacterJoint::swing2Limit)
        .Add("enableCollision", &CharacterJoint::enableCollision)
        .Add("enableProjection", &CharacterJoint::enableProjection)
        .Add("enablePreprocessing", &CharacterJoint::enablePreprocessing)
        .AddProperty(
            "breakForce", [](const CharacterJoint& j) { return Unbreakable(j.breakForce); },
            [](CharacterJoint& j, float v) { j.breakForce = Breakable(v); })
        .AddProperty(
            "breakTorque", [](const CharacterJoint& j) { return Unbreakable(j.breakTorque); },
            [](CharacterJoint& j, float v) { j.breakTorque = Breakable(v); });
}

} // namespace Engine
