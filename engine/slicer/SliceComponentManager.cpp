/*
 * Cuts an object in three steps: the constructor records each usable renderer's mesh, plane and
 * skin matrices, Cut runs the mesh cutter over those records, and BuildPieces clones the object
 * twice and hands out the halves. Each record carries its outcome from one step to the next, so
 * the steps must run in that order. BuildPieces calls the virtual hooks LeaveOut, AssignColliders
 * and SplitPieces at fixed points, where a subclass decides what each clone keeps.
 */
#include "engine/slicer/SliceComponentManager.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/slicer/ISliceableMeshSource.h"

namespace Engine {

namespace {

bool IsTransform(const Component& c) { return &c == static_cast<const Component*>(&c.transform()); }

} // namespace

SliceComponentManager::SliceComponentManager(GameObject& root, const Plane& worldPlane,
                                             std::vector<Component*> colliders)
    : _plane(worldPlane) {
    // One walk of the tree finds the renderers.
    root.VisitTree(true, [&](const GameObject& go) {
        for (auto& c : go.components()) {
            if (IsTransform(*c) || c->IsDestroying()) continue;
            auto* source = c->As<ISliceableMeshSource>();
            if (!source) continue;
            MeshPtr mesh = source->GetSharedMesh();
            if (!mesh || mesh->positions.empty()) continue;
            RendererJob job;
            job.component = c.get();
            // Shared ownership keeps the mesh alive until the cut has run, even if its renderer
            // goes away first.
            job.mesh = mesh;
            // A skinned mesh keeps the world plane, as its matrices go to the cutter too. For the
            // others the plane moves into mesh space once, so no vertex has to be transformed: for
            // an unrotated, unscaled object at x = 5, the world plane x = 6 becomes x = 1.
            if (source->GetSkinMatrices(job.skin) && !job.skin.empty())
                job.plane = worldPlane;
            else
                job.plane = PlaneToMeshSpace(worldPlane, c->transform().localToWorldMatrix());
            _renderers.push_back(std::move(job));
        }
        return true;
    });
    // The side is fixed here from each collider's own transform, so later motion does not change
    // it. Null entries are dropped.
    _colliders.reserve(colliders.size());
    for (auto* c : colliders)
        if (c) _colliders.push_back({c, worldPlane.GetSide(c->transform().position())});
}

bool SliceComponentManager::Cut(MeshCutter& cutter) {
    bool any = false;
    for (auto& job : _renderers) {
        job.negative = std::make_shared<Mesh>();
        job.positive = std::make_shared<Mesh>();
        job.outcome = cutter.Cut(*job.mesh, job.plane, *job.negative, *job.positive, job.skin);
        if (job.outcome == CutOutcome::BadInput) {
            // Nothing is lost: a bad mesh leaves the whole object uncut.
            _error = "mesh \"" + job.mesh->name + "\": " + cutter.error();
            return false;
        }
        if (job.outcome != CutOutcome::Cut) job.negative = job.positive = nullptr;
        // One renderer cut in two is enough. If some lie wholly on one side and the rest wholly on
        // the other, the result is false.
        any |= job.outcome == CutOutcome::Cut;
    }
    return any;
}

void SliceComponentManager::BuildPieces(GameObject& original, Ref<GameObject>& negative,
                                        Ref<GameObject>& positive) {
    World& world = original.world();
    Transform* parent = original.transform().parent();
    // What each piece does without: renderers wholly on the other side, and what the subclass says.
    std::vector<const Component*> leaveOut[2];
    for (auto& job : _renderers) {
        if (!job.component) continue;
        // The index is the piece that goes without: a renderer wholly on the negative side is left
        // out of piece 1, the positive one.
        if (job.outcome == CutOutcome::AllNegative) leaveOut[1].push_back(job.component.get());
        if (job.outcome == CutOutcome::AllPositive) leaveOut[0].push_back(job.component.get());
    }
    LeaveOut(original, leaveOut);
    CloneRemap::Map copies[2];
    GameObject* pieces[2];
    for (int side = 0; side < 2; ++side) {
        // Sorted only after LeaveOut has had its turn, so Instantiate gets one list in address
        // order whichever source added an entry.
        std::sort(leaveOut[side].begin(), leaveOut[side].end());
        pieces[side] = world.Instantiate(original, parent, false, {leaveOut[side], &copies[side]});
    }
    negative = pieces[0];
    positive = pieces[1];
    // By the original's handle: a component gone from the original since the request has no copy.
    auto copyOf = [&](int side, const Ref<Component>& src) {
        return static_cast<Component*>(World::CopyOf(copies[side], src.get()));
    };
    for (auto& job : _renderers) {
        if (!job.component || job.outcome != CutOutcome::Cut) continue;
        // The meshes were finished on the cutting thread; they only change hands here.
        for (auto [side, mesh] : {std::pair{0, &job.negative}, std::pair{1, &job.positive}}) {
            Component* copy = copyOf(side, job.component);
            if (auto* r = copy ? copy->As<ISliceableMeshSource>() : nullptr) {
                // The loop's pairs hold pointers because elements of an initializer list are
                // const; through the pointer the job's own mesh can be moved from.
                r->SetMesh(std::move(*mesh));
                r->AddCutSurfaceSlot();
            }
        }
    }
    std::vector<ColliderCopies> colliderCopies;
    colliderCopies.reserve(_colliders.size());
    for (auto& c : _colliders) {
        if (!c.component) continue;
        // Either copy can be null when that side's clone was made without the collider, so an
        // AssignColliders override must check both.
        colliderCopies.push_back({copyOf(0, c.component), copyOf(1, c.component), c.positiveSide});
    }
    AssignColliders(colliderCopies);
    SplitPieces(*pieces[0], *pieces[1]);
}

} // namespace Engine
