#include "engine/slicer/SliceComponentManager.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/slicer/ISliceableMeshSource.h"

namespace Engine {

namespace {

std::vector<GameObject*> Tree(const GameObject& root) {
    std::vector<GameObject*> out;
    out.reserve(16);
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
    // One walk of the tree finds the renderers and the address of everything delivery touches.
    std::vector<GameObject*> tree = Tree(root);
    _objectCount = uint32_t(tree.size());
    for (uint32_t o = 0; o < tree.size(); ++o) {
        uint32_t index = 0;
        for (auto& c : tree[o]->components()) {
            if (IsTransform(*c) || c->IsDestroying()) continue;
            const Address address{o, index++};
            auto* source = dynamic_cast<ISliceableMeshSource*>(c.get());
            if (!source) continue;
            MeshPtr mesh = source->GetSharedMesh();
            if (!mesh || mesh->positions.empty()) continue;
            RendererJob job;
            job.address = address;
            job.component = c.get();
            job.mesh = mesh;
            if (source->GetSkinMatrices(job.skin) && !job.skin.empty())
                job.plane = worldPlane;
            else
                job.plane = PlaneToMeshSpace(worldPlane, c->transform().localToWorldMatrix());
            _renderers.push_back(std::move(job));
        }
    }
    _colliders.reserve(colliders.size());
    for (auto* c : colliders) {
        if (!c) continue;
        ColliderJob job{{~0u, 0}, c, worldPlane.GetSide(c->transform().position())};
        auto it = std::find(tree.begin(), tree.end(), &c->gameObject());
        if (it != tree.end()) {
            job.address.object = uint32_t(it - tree.begin());
            for (auto& own : (*it)->components()) {
                if (IsTransform(*own) || own->IsDestroying()) continue;
                if (own.get() == c) break;
                ++job.address.component;
            }
        }
        _colliders.push_back(job);
    }
}

Component* SliceComponentManager::CopyAt(const std::vector<GameObject*>& tree, Address a) const {
    if (a.object >= tree.size()) return nullptr;
    uint32_t index = 0;
    for (auto& c : tree[a.object]->components()) {
        if (IsTransform(*c) || c->IsDestroying()) continue;
        if (index++ == a.component) return c.get();
    }
    return nullptr;
}

bool SliceComponentManager::SameLayout(const std::vector<GameObject*>& tree) const {
    if (tree.size() != _objectCount) return false;
    for (auto& job : _renderers)
        if (job.component && CopyAt(tree, job.address) != job.component.get()) return false;
    for (auto& job : _colliders)
        if (job.component && CopyAt(tree, job.address) != job.component.get()) return false;
    return true;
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
    // The copies of a component are found by its address; should the original have changed
    // since the request (a component added or gone), fall back to pairing the trees in step.
    const bool direct = SameLayout(Tree(original));
    std::vector<GameObject*> negTree, posTree;
    std::unordered_map<Component*, Component*> negMap, posMap;
    if (direct) {
        negTree = Tree(*neg);
        posTree = Tree(*pos);
    } else {
        negMap = Counterparts(original, *neg);
        posMap = Counterparts(original, *pos);
    }
    auto copies = [&](const Ref<Component>& src, Address address) {
        Component* c = src.get();
        if (!c) return std::pair<Component*, Component*>{nullptr, nullptr};
        if (direct) return std::pair{CopyAt(negTree, address), CopyAt(posTree, address)};
        return std::pair{negMap.count(c) ? negMap[c] : nullptr, posMap.count(c) ? posMap[c] : nullptr};
    };
    for (auto& job : _renderers) {
        if (!job.component) continue;
        auto [negCopy, posCopy] = copies(job.component, job.address);
        switch (job.outcome) {
        case CutOutcome::Cut:
            // The meshes were finished on the cutting thread; they only change hands here.
            for (auto [copy, mesh] : {std::pair{negCopy, &job.negative}, std::pair{posCopy, &job.positive}}) {
                if (auto* r = dynamic_cast<ISliceableMeshSource*>(copy)) {
                    r->SetMesh(std::move(*mesh));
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
    std::vector<ColliderCopies> colliderCopies;
    colliderCopies.reserve(_colliders.size());
    for (auto& c : _colliders) {
        if (!c.component) continue;
        auto [negCopy, posCopy] = copies(c.component, c.address);
        colliderCopies.push_back({negCopy, posCopy, c.positiveSide});
    }
    AssignColliders(colliderCopies);
    SplitPieces(*neg, *pos);
}

} // namespace Engine
