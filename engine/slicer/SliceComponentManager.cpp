#include "engine/slicer/SliceComponentManager.h"

#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/slicer/ISliceableMeshSource.h"

namespace Engine {

namespace {

std::vector<GameObject*> Tree(const GameObject& root) {
    std::vector<GameObject*> out;
    root.VisitTree(true, [&](const GameObject& go) {
        out.push_back(const_cast<GameObject*>(&go));
        return true;
    });
    return out;
}

bool IsTransform(const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; }

// Instantiate copies live components in order, object by object; walking both trees in step
// pairs each original component with its copy.
std::unordered_map<Component*, Component*> Counterparts(const GameObject& original, const GameObject& copy) {
    std::unordered_map<Component*, Component*> map;
    auto a = Tree(original), b = Tree(copy);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        auto& ca = a[i]->components();
        auto& cb = b[i]->components();
        size_t j = 0;
        for (auto& c : ca) {
            if (IsTransform(*c) || c->IsDestroying()) continue;
            while (j < cb.size() && IsTransform(*cb[j]))
                ++j;
            if (j >= cb.size()) break;
            map[c.get()] = cb[j++].get();
        }
    }
    return map;
}

} // namespace

SliceComponentManager::SliceComponentManager(GameObject& root, const Plane& worldPlane,
                                             std::vector<Component*> colliders)
    : _plane(worldPlane) {
    for (auto* source : root.GetComponentsInChildren<ISliceableMeshSource>(true)) {
        auto* component = dynamic_cast<Component*>(source);
        MeshPtr mesh = source->GetSharedMesh();
        if (!component || !mesh || mesh->positions.empty()) continue;
        RendererJob job;
        job.component = component;
        job.mesh = mesh;
        if (source->GetSkinMatrices(job.skin) && !job.skin.empty())
            job.plane = worldPlane;
        else
            job.plane = PlaneToMeshSpace(worldPlane, component->transform().localToWorldMatrix());
        _renderers.push_back(std::move(job));
    }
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
        any |= job.outcome == CutOutcome::Cut;
    }
    return any;
}

void SliceComponentManager::BuildPieces(GameObject& original, Ref<GameObject>& negative,
                                        Ref<GameObject>& positive) {
    World& world = original.world();
    Transform* parent = original.transform().parent();
    GameObject* neg = world.Instantiate(original, parent, false);
    GameObject* pos = world.Instantiate(original, parent, false);
    negative = neg;
    positive = pos;
    auto negMap = Counterparts(original, *neg);
    auto posMap = Counterparts(original, *pos);
    for (auto& job : _renderers) {
        Component* src = job.component.get();
        if (!src) continue;
        auto* negCopy = negMap.count(src) ? negMap[src] : nullptr;
        auto* posCopy = posMap.count(src) ? posMap[src] : nullptr;
        switch (job.outcome) {
        case CutOutcome::Cut:
            for (auto [copy, mesh] : {std::pair{negCopy, job.negative}, std::pair{posCopy, job.positive}}) {
                if (auto* r = dynamic_cast<ISliceableMeshSource*>(copy)) {
                    r->SetMesh(mesh);
                    r->AddCutSurfaceSlot();
                }
            }
            break;
        case CutOutcome::AllNegative:
            if (posCopy) world.Destroy(posCopy);
            break;
        case CutOutcome::AllPositive:
            if (negCopy) world.Destroy(negCopy);
            break;
        case CutOutcome::BadInput:
            break;
        }
    }
    std::vector<ColliderCopies> copies;
    for (auto& c : _colliders) {
        Component* src = c.component.get();
        if (!src) continue;
        copies.push_back({negMap.count(src) ? negMap[src] : nullptr,
                          posMap.count(src) ? posMap[src] : nullptr, c.positiveSide});
    }
    AssignColliders(copies);
    SplitPieces(*neg, *pos);
}

} // namespace Engine
