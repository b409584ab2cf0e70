#include "game/weapon/RagdollHolder.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Vantor {

using namespace Engine;

REGISTER_COMPONENT(RagdollHolder) {
    fields.Add("rigidbodies", &RagdollHolder::rigidbodies).Add("colliders", &RagdollHolder::colliders);
}

void RagdollHolder::Start() {
    // A figure's ragdoll is built when it wakes, so a prefab cannot list its parts by id.
    if (rigidbodies.empty() && colliders.empty()) GetReferences();
}

void RagdollHolder::GetReferences() {
    rigidbodies.clear();
    colliders.clear();
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true))
        rigidbodies.emplace_back(rb);
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        colliders.emplace_back(c);
}

void RagdollHolder::AddForce(float force, const Vector3& dir) {
    if (rigidbodies.empty() && colliders.empty()) GetReferences();
    for (auto& rb : rigidbodies) {
        if (!rb) continue;
        rb->Sleep();
        rb->AddForce(dir * force, ForceMode::Impulse);
    }
}

// The slice push moves the cut half as one piece: `force` is the impulse of the whole half,
// shared by its bodies by mass, so every body starts at the same speed and the joints are not
// torn apart. As an impulse on every limb, `sliceForce` (50) sent the upper half of a figure
// tens of metres off the track; as one push it lifts and tips the half over beside the cut.
void RagdollHolder::AddForceSliced(float force, const Vector3& dir) {
    if (rigidbodies.empty() && colliders.empty()) GetReferences();
    float mass = 0;
    for (auto& rb : rigidbodies)
        if (rb && !rb->isKinematic) mass += rb->mass;
    if (mass <= 0) return;
    for (auto& rb : rigidbodies) {
        if (!rb) continue;
        rb->Sleep();
        rb->AddForce(dir * (force / mass), ForceMode::VelocityChange);
    }
}

void RagdollHolder::SetColliders(bool state) {
    for (auto& c : colliders)
        if (c) c->SetEnabled(state);
}

} // namespace Vantor
