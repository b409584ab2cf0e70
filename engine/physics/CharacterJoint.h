#pragma once
// A ball-and-socket joint with a twist range about `axis` and swing ranges about `swingAxis` and
// the axis normal to both, as ragdoll limbs need. It links the Rigidbody of its own object to
// `connectedBody` (or to the world when that is empty); the two linked bodies never collide.
// The joint takes the poses the bodies have when it is created as its rest pose.
#include <limits>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Rigidbody;
class PhysicsWorld;
struct JointRecord;

class CharacterJoint final : public Component {
    DR_COMPONENT(CharacterJoint)
public:
    // Authored. Anchor and axes are in this object's local space; limits in degrees.
    Ref<Rigidbody> connectedBody;
    Vector3 anchor{0};
    Vector3 axis{1, 0, 0};
    Vector3 swingAxis{0, 1, 0};
    bool autoConfigureConnectedAnchor = true;
    Vector3 connectedAnchor{0}; // in the connected body's local space, when not auto-configured
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f; // about swingAxis
    float swing2Limit = 40.0f; // about axis x swingAxis
    bool enableCollision = false;
    bool enableProjection = false;   // kept for authoring; the solver corrects drift on its own
    bool enablePreprocessing = true; // kept for authoring
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();

    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint& other);
    ~CharacterJoint() override;

    // False until both bodies are in the world, and after the joint broke.
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    JointRecord* _record = nullptr;
    PhysicsWorld* _physics = nullptr;
};

} // namespace Engine
