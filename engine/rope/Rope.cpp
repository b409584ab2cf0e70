/*
 * Builds a Bullet soft body for each rope and, after every physics step, reports contacts, tears
 * overstretched elements and moves held ends to their anchors. A rope and its solver may be
 * enabled in either order: whichever comes second makes the attachment. Attaching builds the body
 * and then renumbers, giving each rope a contiguous range of solver-wide particle indices that
 * starts at _first. Subtracting _first turns such an index into a node index of the rope's own
 * body.
 */
#include "engine/rope/Rope.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"

namespace Engine {

// ---- Rope ----

Rope::Rope() = default;

// Copies authored values only. The copy has no solver, body or elements until it is enabled and
// attached.
Rope::Rope(const Rope& o)
    : Component(o), solver(o.solver), startAnchor(o.startAnchor), endAnchor(o.endAnchor),
      resolution(o.resolution), mass(o.mass), stiffness(o.stiffness), anchorInfluence(o.anchorInfluence),
      tearingEnabled(o.tearingEnabled), tearStretch(o.tearStretch) {}

Rope::~Rope() {
    if (_solver) _solver->Detach(*this);
}

void Rope::OnEnable() {
    RopeSolver* s = solver.get();
    if (!s) s = GetComponentInParent<RopeSolver>();
    // Attach does nothing while the solver has no physics world yet; the solver's OnEnable then
    // picks the rope up.
    if (s) s->Attach(*this);
}

void Rope::OnDisable() {
    if (_solver) _solver->Detach(*this);
}

int Rope::particleCount() const { return _body ? _body->m_nodes.size() : 0; }

Vector3 Rope::ParticlePosition(int solverIndex) const {
    int i = solverIndex - _first;
    if (!_body || i < 0 || i >= _body->m_nodes.size()) return Vector3(0);
    return FromBt(_body->m_nodes[i].m_x);
}

bool Rope::Tear(int element) {
    // Out-of-range and already torn elements return false, so true means the element was torn by
    // this call.
    if (element < 0 || element >= static_cast<int>(_elements.size()) || _elements[element].torn) return false;
    _elements[static_cast<size_t>(element)].torn = true;
    return true;
}

void Rope::RebuildConstraints() {
    if (!_body) return;
    _body->m_links.resize(0);
    for (const Element& e : _elements) {
        if (e.torn) continue;
        _body->appendLink(e.particle1 - _first, e.particle2 - _first);
        // appendLink measures the nodes' present distance as the rest length, so the stored one is
        // put back. This must precede updateLinkConstants, which derives its values from it.
        _body->m_links[_body->m_links.size() - 1].m_rl = e.restLength;
    }
    // Keep the authored rest lengths (a full constant update would take the current, stretched ones).
    _body->updateLinkConstants();
}

// ---- RopeSolver ----

RopeSolver::RopeSolver(const RopeSolver& o) : Component(o), gravity(o.gravity), iterations(o.iterations) {}

RopeSolver::~RopeSolver() {
    while (!_ropes.empty())
        Detach(*_ropes.back());
    if (_physics && _token) _physics->onAfterStep.Remove(_token);
}

void RopeSolver::OnEnable() {
    _physics = &world().GetSubsystem<PhysicsWorld>();
    _token = _physics->onAfterStep.Add([this](float) { AfterStep(); });
    // Ropes below that woke before their solver.
    for (Rope* r : GetComponentsInChildren<Rope>())
        if (!r->_solver && r->isActiveAndEnabled() && (!r->solver || r->solver.get() == this)) Attach(*r);
}

void RopeSolver::OnDisable() {
    // Detach removes the rope from _ropes, so taking the last one each time ends the loop without
    // iterating over a changing list.
    while (!_ropes.empty())
        Detach(*_ropes.back());
    if (_physics && _token) _physics->onAfterStep.Remove(_token);
    _token = 0;
}

void RopeSolver::Attach(Rope& rope) {
    if (rope._solver == this || !_physics) return;
    if (rope._solver) rope._solver->Detach(rope);
    rope._solver = this;
    _ropes.push_back(&rope);
    // Build must come before Reindex, which counts the particles of the finished body.
    Build(rope);
    Reindex();
}

void RopeSolver::Detach(Rope& rope) {
    if (rope._solver != this) return;
    Unbuild(rope);
    std::erase(_ropes, &rope);
    rope._solver = nullptr;
    Reindex();
}

void RopeSolver::Build(Rope& rope) {
    btSoftBodyWorldInfo& info = _physics->softBodyWorldInfo();
    info.m_gravity = ToBt(gravity);
    Vector3 a = rope.startAnchor ? rope.startAnchor->position() : rope.transform().position();
    Vector3 b = rope.endAnchor ? rope.endAnchor->position() : a + Vector3(0, -1, 0);
    // Resolution 16 passes 15 to CreateRope, giving 17 particles and 16 links. Zero or less is
    // raised to 1, which gives two particles and one link.
    int elements = std::clamp(rope.resolution, 1, 1024);
    // CreateRope makes res + 2 particles joined in order by res + 1 links.
    btSoftBody* body = btSoftBodyHelpers::CreateRope(info, ToBt(a), ToBt(b), elements - 1, 0);
    body->m_cfg.piterations = std::clamp(iterations, 1, 64);
    body->m_materials[0]->m_kLST = std::clamp(rope.stiffness, 0.01f, 1.0f);
    body->setTotalMass(std::max(rope.mass, 1e-3f));
    body->getCollisionShape()->setMargin(0.02f);
    float influence = std::clamp(rope.anchorInfluence, 0.0f, 1.0f);
    auto anchor = [&](const Ref<Transform>& end, int node, bool& hold) {
        hold = false;
        if (!end) return;
        // An end tied to a Bullet body is left to the soft body's anchor. Without one, the node
        // gets mass 0, which Bullet treats as immovable, and the hold flag tells AfterStep to
        // place it.
        if (auto* rb = end->gameObject().GetComponent<Rigidbody>())
            if (btRigidBody* bt = _physics->BulletBody(*rb)) {
                body->appendAnchor(node, bt, true, influence);
                return;
            }
        body->setMass(node, 0);
        hold = true;
    };
    anchor(rope.startAnchor, 0, rope._holdStart);
    anchor(rope.endAnchor, body->m_nodes.size() - 1, rope._holdEnd);
    _physics->bulletWorld().addSoftBody(body);
    // The rope owns the body while the world keeps only a raw pointer, so Unbuild has to remove it
    // from the world before freeing it.
    rope._body.reset(body);
    rope._elements.clear();
    for (int i = 0; i < body->m_links.size(); ++i) {
        const btSoftBody::Link& l = body->m_links[i];
        rope._elements.push_back(
            {int(l.m_n[0] - &body->m_nodes[0]), int(l.m_n[1] - &body->m_nodes[0]), l.m_rl, false});
    }
}

void RopeSolver::Unbuild(Rope& rope) {
    if (!rope._body) return;
    if (_physics) _physics->bulletWorld().removeSoftBody(rope._body.get());
    rope._body.reset();
}

void RopeSolver::Reindex() {
    int next = 0;
    for (Rope* r : _ropes) {
        // With ropes of 17 and 9 particles the second starts at 17. When the first is detached,
        // the second's shift is -17 and its elements move down with _first. Indices kept by
        // callers are therefore valid only until ropes attach or detach.
        int shift = next - r->_first;
        for (auto& e : r->_elements)
            e.particle1 += shift, e.particle2 += shift;
        r->_first = next;
        next += r->particleCount();
    }
}

Rope* RopeSolver::RopeOfParticle(int particle) const {
    // Ranges are half-open, so a particle on the boundary belongs to the later rope.
    for (Rope* r : _ropes)
        if (particle >= r->_first && particle < r->_first + r->particleCount()) return r;
    return nullptr;
}

Collider* RopeSolver::ColliderAt(int index) const {
    if (index < 0 || index >= static_cast<int>(_registry.size())) return nullptr;
    return _registry[static_cast<size_t>(index)].get();
}

int RopeSolver::IndexOf(Collider* collider) {
    for (size_t i = 0; i < _registry.size(); ++i)
        if (_registry[i].get() == collider) return static_cast<int>(i);
    // Entries are never removed, so an index keeps its meaning for the solver's lifetime, even
    // after its collider is gone.
    _registry.emplace_back(collider);
    return static_cast<int>(_registry.size()) - 1;
}

void RopeSolver::AfterStep() {
    _physics->softBodyWorldInfo().m_gravity = ToBt(gravity);
    _report.contacts.clear();
    for (Rope* r : _ropes) {
        btSoftBody* body = r->_body.get();
        if (!body) continue;
        for (int i = 0; i < body->m_rcontacts.size(); ++i) {
            const btSoftBody::RContact& c = body->m_rcontacts[i];
            Collider* col = _physics->ColliderOf(c.m_cti.m_colObj);
            if (!col) continue;
            RopeContact rc;
            rc.particle = r->_first + int(c.m_node - &body->m_nodes[0]);
            rc.collider = IndexOf(col);
            // Plane distance of the node: normal (0, 1, 0), offset -1 and height 0.9 give -0.1,
            // which is inside.
            rc.distance = btDot(c.m_cti.m_normal, c.m_node->m_x) + c.m_cti.m_offset;
            rc.point = FromBt(c.m_node->m_x);
            rc.normal = FromBt(c.m_cti.m_normal);
            _report.contacts.push_back(rc);
        }
        if (r->tearingEnabled) {
            bool torn = false;
            for (size_t e = 0; e < r->_elements.size(); ++e) {
                auto& el = r->_elements[e];
                if (el.torn) continue;
                float len = (body->m_nodes[el.particle1 - r->_first].m_x -
                             body->m_nodes[el.particle2 - r->_first].m_x)
                                .length();
                // A rest length of 0.25 and a tearStretch of 2 tear above 0.5. The floor of 1
                // keeps a smaller setting from tearing elements that are not stretched.
                if (len > el.restLength * std::max(1.0f, r->tearStretch))
                    torn = r->Tear(static_cast<int>(e)) || torn;
            }
            // Links are rebuilt once, after all elements are checked, however many tore in this
            // step.
            if (torn) r->RebuildConstraints();
        }
        // Held ends follow their anchors for the next step.
        auto hold = [&](const Ref<Transform>& end, int node) {
            if (!end) return;
            btSoftBody::Node& n = body->m_nodes[node];
            // Current and previous position are set together and the velocity cleared, so
            // following the anchor is not taken for motion of the node.
            n.m_x = n.m_q = ToBt(end->position());
            n.m_v = btVector3(0, 0, 0);
        };
        if (r->_holdStart) hold(r->startAnchor, 0);
        if (r->_holdEnd) hold(r->endAnchor, body->m_nodes.size() - 1);
    }
    Ref<Component> self(this);
    // Handlers run after tearing and end placement. The report they receive is the solver's own
    // and is refilled on the next step, so contacts needed for longer must be copied.
    onCollision.Invoke(*this, _report);
    (void)self;
}

} // namespace Engine
