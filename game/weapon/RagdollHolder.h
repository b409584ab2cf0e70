#pragma once
// Pushes a character's ragdoll: the bodies it lists (every body below it when the lists were left
// empty, gathered once the figure has built its ragdoll). A cut piece keeps the lists of the
// whole character; bodies it lost read as gone and are skipped.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Vantor {

class RagdollHolder : public Engine::Component {
    DR_COMPONENT(RagdollHolder)
public:
    // Authored.
    std::vector<Engine::Ref<Engine::Rigidbody>> rigidbodies;
    std::vector<Engine::Ref<Engine::Collider>> colliders;

    void Start() override;

    // Both put every listed body that still exists to sleep, then push it. The slice push gives
    // the whole half the impulse dir * force, shared by mass; the knock-down gives each body
    // an impulse dir * force.
    void AddForceSliced(float force, const Engine::Vector3& dir);
    void AddForce(float force, const Engine::Vector3& dir);
    void SetColliders(bool state);
    // Authoring: lists every body and collider of this object and below.
    void GetReferences();

    const std::vector<Engine::Ref<Engine::Rigidbody>>& Rigidbodies() const { return rigidbodies; }
};

} // namespace Vantor
