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

class SliceComponentManager {
public:
    SliceComponentManager(GameObject& root, const Plane& worldPlane, std::vector<Component*> colliders);
    virtual ~SliceComponentManager() = default;

    // Cutting thread. True when some renderer was cut in two.
    bool Cut(MeshCutter& cutter);
    // Main thread, after a true Cut: two whole copies of `original`'s hierarchy, each renderer
    // given its half (renderers wholly on one side stay on that side's piece only).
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

// Characters: a body part's collider stays on the piece on its side of the plane and is switched
// off on the other, so each ragdoll only collides with the parts it still shows.
class CharacterComponentManager : public SliceComponentManager {
public:
    using SliceComponentManager::SliceComponentManager;

protected:
    void AssignColliders(const std::vector<ColliderCopies>& colliders) override;
};

} // namespace Engine
