#pragma once
// Built on the main thread from the object to cut: snapshots of every renderer's mesh with the
// plane in that mesh's space, and the colliders the caller named. The cut (Cut) runs on whatever
// thread the slicer picks and touches only those snapshots; building the pieces (BuildPieces)
// runs back on the main thread.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/slicer/MeshCutter.h"

namespace Engine {

class Component;
class GameObject;
class LazyActionRunner;
class Rigidbody;

class SliceComponentManager {
public:
    SliceComponentManager(GameObject& root, const Plane& worldPlane, std::vector<Component*> colliders);
    virtual ~SliceComponentManager() = default;

    // Cutting thread. True when some renderer was cut in two.
    bool Cut(MeshCutter& cutter);
    // Main thread, after a true Cut: two copies of `original`'s hierarchy, each renderer given its
    // half (renderers wholly on one side are copied to that side's piece only).
    void BuildPieces(GameObject& original, Ref<GameObject>& negative, Ref<GameObject>& positive);
    // Main thread: work the piece finishes over the next frames.
    virtual void AddDeferredWork(LazyActionRunner& runner, GameObject& piece, bool negativeSide) {}

    // Why the cut was refused (a renderer's mesh was bad), for the log.
    const std::string& error() const { return _error; }
    size_t rendererCount() const { return _renderers.size(); }
    const Plane& plane() const { return _plane; }

protected:
    // Main thread, after meshes are handed out. `pairs` maps the original's colliders to their
    // copies: negative copy, positive copy.
    struct ColliderCopies {
        Component* negative;
        Component* positive;
        bool positiveSide; // where the original collider's object lies
    };
    virtual void AssignColliders(const std::vector<ColliderCopies>& colliders) {}
    // Main thread, before the copies are made: components of `original` each piece does without
    // (out[0] the negative one's, out[1] the positive one's). Leaving them out of the copy costs
    // nothing, where copying and then destroying them costs their set-up and tear-down in the
    // physics world.
    virtual void LeaveOut(GameObject& original, std::vector<const Component*> (&out)[2]) {}
    // Main thread, last step of BuildPieces: the final say over what each piece keeps.
    virtual void SplitPieces(GameObject& negative, GameObject& positive) {}

private:
    struct RendererJob {
        Ref<Component> component;
        std::shared_ptr<const Mesh> mesh;
        Plane plane; // mesh space, or world space for skinned meshes
        std::vector<Matrix4> skin;
        CutOutcome outcome = CutOutcome::AllNegative;
        MeshPtr negative, positive;
    };
    struct ColliderJob {
        Ref<Component> component;
        bool positiveSide;
    };
    Plane _plane;
    std::vector<RendererJob> _renderers;
    std::vector<ColliderJob> _colliders;
    std::string _error;
};

// Props: every collider stays on both pieces.
class StaticObjectComponentManager : public SliceComponentManager {
public:
    using SliceComponentManager::SliceComponentManager;
};

// Characters: each piece keeps exactly the ragdoll parts on its side of the plane. A rigid body
// belongs to the side holding the centre of its colliders (its own position when it has none), as
// the pose was when the cut was asked for, so a bone the plane crosses goes whole to the side with
// more of it; the other piece loses that body, its colliders and its joint. A joint whose two
// bodies end up apart is in neither piece. Bones left without a body follow the piece's topmost
// body (the hierarchy above it is turned over, so an upper half's spine hangs from its chest). Colliders of
// no body stay on the side of their object and are switched off on the other, so each piece only collides
// with the parts it still shows.
class CharacterComponentManager : public SliceComponentManager {
public:
    CharacterComponentManager(GameObject& root, const Plane& worldPlane, std::vector<Component*> colliders);

protected:
    void AssignColliders(const std::vector<ColliderCopies>& colliders) override;
    void LeaveOut(GameObject& original, std::vector<const Component*> (&out)[2]) override;
    void SplitPieces(GameObject& negative, GameObject& positive) override;

private:
    static void CarryLooseBones(GameObject& piece);
    struct BodySide {
        Ref<Rigidbody> body; // the original's
        bool positive;
    };
    std::vector<BodySide> _bodies;
};

} // namespace Engine
