#include "game/objects/Ropes.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/objects/RagdollKill.h"

namespace Vantor {

using namespace Engine;

// ---- RopeConnectedObject ----

void RopeConnectedObject::Awake() { _rigidbody = GetComponent<Rigidbody>(); }

void RopeConnectedObject::ActivatePhysics() {
    _released = true;
    if (!_rigidbody) return;
    _rigidbody->useGravity = true;
    _rigidbody->constraints = RigidbodyConstraints::None;
    _rigidbody->mass = finalMass;
    _rigidbody->WakeUp();
}

void RopeConnectedObject::OnTriggerEnter(Collider& other) {
    if (Enemy* enemy = other.GetComponentInParent<Enemy>()) KillAsRagdoll(*enemy, 0.0f, Vector3(0));
}

// ---- RopeConnector ----

void RopeConnector::ReleaseObjects() {
    if (ropeConnectedObject) ropeConnectedObject->ActivatePhysics();
}

// ---- RopeCollision ----

namespace {
// A disc's hit shapes sit on child objects of its body; the body's object carries the tag.
bool IsDisc(const Collider& c) {
    if (c.gameObject().CompareTag("Weapon")) return true;
    Rigidbody* body = c.attachedRigidbody();
    return body && body->gameObject().CompareTag("Weapon");
}
} // namespace

void RopeCollision::Awake() {
    if (!solver) solver = GetComponent<RopeSolver>();
}

void RopeCollision::OnEnable() {
    if (!solver || _token) return;
    _token = solver->onCollision.Add(
        [this](RopeSolver& s, const RopeCollisionReport& e) { Solver_OnCollision(s, e); });
}

void RopeCollision::OnDisable() {
    if (solver && _token) solver->onCollision.Remove(_token);
    _token = 0;
}

void RopeCollision::Solver_OnCollision(RopeSolver& sender, const RopeCollisionReport& e) {
    frame = e;
    for (const RopeContact& contact : e.contacts) {
        if (contact.distance >= 0.01f) continue;
        Collider* owner = sender.ColliderAt(contact.collider);
        if (!owner || !IsDisc(*owner)) continue;
        Rope* rope = sender.RopeOfParticle(contact.particle);
        if (!rope) continue;
        if (auto* connector = rope->GetComponent<RopeConnector>())
            if (connector->ropeConnectedObject) connector->ropeConnectedObject->ActivatePhysics();
        // The rope's own index of the touched particle: element k starts at particle k, so the
        // rope parts where the disc went through (a solver index would point past every rope but
        // the first one).
        TearRope(*rope, contact.particle - rope->firstParticle());
    }
}

void RopeCollision::TearRope(Rope& rope, int i) {
    int n = static_cast<int>(rope.elements().size());
    if (n == 0) return;
    // A touch at either end would leave the weight hanging by the rest: part it in the middle.
    if (i > 0 && i < n - 1)
        rope.tearingEnabled = true;
    else
        i = static_cast<int>(n * 0.5f);
    rope.Tear(i);
    rope.RebuildConstraints();
}

// ---- RopeParent ----

void RopeParent::Start() {
    std::vector<Transform*> children;
    for (int c = 0; c < transform().childCount(); ++c)
        children.push_back(transform().GetChild(c));
    for (Transform* child : children)
        child->SetParent(nullptr, true);
}

} // namespace Vantor
