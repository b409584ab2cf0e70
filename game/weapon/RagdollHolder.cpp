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

void RagdollHolder::Push(float force, const Vector3& dir) {
    if (rigidbodies.empty() && colliders.empty()) GetReferences();
    for (auto& rb : rigidbodies) {
        if (!rb) continue;
        rb->Sleep();
        rb->AddForce(dir * force, ForceMode::Impulse);
    }
}

void RagdollHolder::AddForceSliced(float force, const Vector3& dir) { Push(force, dir); }

void RagdollHolder::AddForce(float force, const Vector3& dir) { Push(force, dir); }

void RagdollHolder::SetColliders(bool state) {
    for (auto& c : colliders)
        if (c) c->SetEnabled(state);
}

} // namespace Vantor
