// The character split: which piece keeps which ragdoll part (see SliceComponentManager.h).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicer/SliceComponentManager.h"

namespace Engine {

namespace {
// The colliders that move with a body: on its object, and below it down to the next body.
void BodyColliders(GameObject& go, std::vector<Collider*>& out, bool top = true) {
    if (!top && go.GetComponent<Rigidbody>()) return;
    go.AppendComponents(out);
    for (Transform* child : go.transform().children())
        BodyColliders(child->gameObject(), out, false);
}
} // namespace

CharacterComponentManager::CharacterComponentManager(GameObject& root, const Plane& worldPlane,
                                                     std::vector<Component*> colliders)
    : SliceComponentManager(root, worldPlane, std::move(colliders)) {
    std::vector<Collider*> parts;
    for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(true)) {
        // The colliders on the body's own object; else all that move with it; else the body.
        parts.clear();
        rb->gameObject().AppendComponents(parts);
        if (parts.empty()) BodyColliders(rb->gameObject(), parts);
        Vector3 centre = rb->transform().position();
        if (!parts.empty()) {
            centre = Vector3(0);
            for (Collider* c : parts)
                centre += c->transform().TransformPoint(c->center);
            centre /= float(parts.size());
        }
        _bodies.push_back({rb, worldPlane.GetSide(centre)});
    }
}

void CharacterComponentManager::AssignColliders(const std::vector<ColliderCopies>& colliders) {
    for (auto& c : colliders) {
        Component* off = c.positiveSide ? c.negative : c.positive;
        // Body parts are settled by what each piece leaves out.
        if (off && !off->gameObject().GetComponentInParent<Rigidbody>(true)) off->SetEnabled(false);
    }
}

void CharacterComponentManager::LeaveOut(GameObject& original, std::vector<const Component*> (&out)[2]) {
    // The side of each body, as the pose was when the cut was asked for: a body goes from the other
    // piece, with the colliders that move with it (on its object and below it down to the next
    // body). A body made since the request stays on both, and so do its colliders.
    auto sideOf = [&](const Rigidbody* rb) -> int {
        if (!rb) return -1;
        for (const BodySide& b : _bodies)
            if (b.body.get() == rb) return b.positive ? 1 : 0;
        return -1;
    };
    // One walk for both pieces, carrying the side of the nearest body above.
    std::vector<CharacterJoint*> joints;
    auto walk = [&](auto& self, GameObject& go, int bodySide) -> void {
        if (Rigidbody* rb = go.GetComponent<Rigidbody>()) bodySide = sideOf(rb);
        for (auto& c : go.components()) {
            if (c->IsDestroying() || bodySide < 0) continue;
            // Left out of the piece on the side the body is not on.
            if (c->As<Rigidbody>() || c->As<Collider>()) out[1 - bodySide].push_back(c.get());
        }
        for (auto& c : go.components())
            if (auto* j = c->As<CharacterJoint>(); j && !c->IsDestroying()) joints.push_back(j);
        for (Transform* child : go.transform().children())
            self(self, child->gameObject(), bodySide);
    };
    walk(walk, original, -1);
    // A joint goes with either of its bodies: it holds on to both.
    for (CharacterJoint* j : joints) {
        const int own = sideOf(j->GetComponent<Rigidbody>());
        const int other = sideOf(j->connectedBody.get());
        for (int side = 0; side < 2; ++side)
            if ((own >= 0 && own != side) || (other >= 0 && other != side)) out[side].push_back(j);
    }
}

void CharacterComponentManager::SplitPieces(GameObject& negative, GameObject& positive) {
    CarryLooseBones(negative);
    CarryLooseBones(positive);
}

// Bones whose bodies went with the other piece would stay where the cut left them while the rest
// falls, stretching the skin between. Above the topmost body left (the chest of an upper half, say)
// the hierarchy is turned over: that body moves up to the piece's root and the bones that held it
// hang from it instead, so every bone of the piece follows a body.
void CharacterComponentManager::CarryLooseBones(GameObject& piece) {
    Transform& root = piece.transform();
    // One walk down the tree: a body is topmost when no body lies between it and the root.
    Rigidbody* carrier = nullptr;
    auto walk = [&](auto& self, GameObject& go, bool bodyAbove) -> void {
        if (go.IsDestroying()) return;
        Rigidbody* rb = go.GetComponent<Rigidbody>();
        if (rb && !bodyAbove && (!carrier || rb->mass > carrier->mass)) carrier = rb;
        const bool below = &go == &piece ? false : bodyAbove || rb;
        for (Transform* child : go.transform().children())
            self(self, child->gameObject(), below);
    };
    // The piece's own body counts as below a body further up, outside the piece, as ever.
    bool bodyOutside = false;
    for (Transform* p = root.parent(); p && !bodyOutside; p = p->parent())
        bodyOutside = p->gameObject().GetComponent<Rigidbody>() != nullptr;
    walk(walk, piece, bodyOutside);
    if (!carrier || carrier->transform().parent() == &root) return;
    Transform* chain = &carrier->transform();
    while (chain->parent() != &root)
        chain = chain->parent();
    carrier->transform().SetParent(&root, true);
    chain->SetParent(&carrier->transform(), true);
}

} // namespace Engine
