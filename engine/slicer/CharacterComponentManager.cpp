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
std::string PathFrom(const Transform& root, const Transform& t) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->parent())
        path = path.empty() ? p->gameObject().name() : p->gameObject().name() + "/" + path;
    return path;
}

// The colliders that move with `rb`: on its object, and below it down to the next body.
void BodyColliders(GameObject& go, std::vector<Collider*>& out, bool top = true) {
    if (!top && go.GetComponent<Rigidbody>()) return;
    for (auto* c : go.GetComponents<Collider>())
        out.push_back(c);
    for (Transform* child : go.transform().children())
        BodyColliders(child->gameObject(), out, false);
}

GameObject* At(GameObject& piece, const std::string& path) {
    if (path.empty()) return &piece;
    Transform* t = piece.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
} // namespace

CharacterComponentManager::CharacterComponentManager(GameObject& root, const Plane& worldPlane,
                                                     std::vector<Component*> colliders)
    : SliceComponentManager(root, worldPlane, std::move(colliders)) {
    for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(true)) {
        // The colliders on the body's own object; else all that move with it; else the body.
        std::vector<Collider*> parts = rb->gameObject().GetComponents<Collider>();
        if (parts.empty()) BodyColliders(rb->gameObject(), parts);
        Vector3 centre = rb->transform().position();
        if (!parts.empty()) {
            centre = Vector3(0);
            for (Collider* c : parts)
                centre += c->transform().TransformPoint(c->center);
            centre /= float(parts.size());
        }
        _bodies.push_back({PathFrom(root.transform(), rb->transform()), worldPlane.GetSide(centre)});
    }
}

void CharacterComponentManager::AssignColliders(const std::vector<ColliderCopies>& colliders) {
    for (auto& c : colliders) {
        Component* off = c.positiveSide ? c.negative : c.positive;
        // Body parts are settled in SplitPieces.
        if (off && !off->gameObject().GetComponentInParent<Rigidbody>(true)) off->SetEnabled(false);
    }
}

void CharacterComponentManager::SplitPieces(GameObject& negative, GameObject& positive) {
    World& world = negative.world();
    for (GameObject* piece : {&negative, &positive}) {
        bool side = piece == &positive;
        std::vector<Rigidbody*> gone;
        for (const BodySide& b : _bodies) {
            GameObject* go = At(*piece, b.path);
            Rigidbody* rb = go ? go->GetComponent<Rigidbody>() : nullptr;
            if (!rb || b.positive == side) continue;
            gone.push_back(rb);
        }
        // Joints first (they hold on to bodies), then the parts, then the bodies.
        for (CharacterJoint* j : piece->GetComponentsInChildren<CharacterJoint>(true)) {
            Rigidbody* own = j->GetComponent<Rigidbody>();
            Rigidbody* other = j->connectedBody.get();
            bool lost = std::find(gone.begin(), gone.end(), own) != gone.end() ||
                        (other && std::find(gone.begin(), gone.end(), other) != gone.end());
            if (lost) world.DestroyImmediate(j);
        }
        for (Rigidbody* rb : gone) {
            std::vector<Collider*> parts;
            BodyColliders(rb->gameObject(), parts);
            for (Collider* c : parts)
                world.DestroyImmediate(c);
        }
        for (Rigidbody* rb : gone)
            world.DestroyImmediate(rb);
        CarryLooseBones(*piece);
    }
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
