/*
 * Gathers the plain mesh renderers under the root, sorts their sub-meshes into batches and creates
 * one child object per batch to draw them. Gathering finishes before any batch object is created,
 * so batches are never taken as sources. Vertices are stored in the root's space and the batch
 * objects are parented to it. Sources are hidden only after all their sub-meshes have been
 * appended.
 */
#include "engine/render/StaticBatchRoot.h"

#include <cmath>
#include <map>
#include <tuple>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {
namespace {

// Nothing on the object can move it, animate it or change how it looks.
bool Plain(const GameObject& go, const Component* root) {
    // MeshRenderer is matched by exact type, so a subclass, which may draw differently, makes the
    // object not plain; any kind of collider or transform is accepted.
    for (const auto& c : go.components()) {
        const Component* p = c.get();
        if (p == root || typeid(*p) == typeid(MeshRenderer) || dynamic_cast<const Transform*>(p) ||
            dynamic_cast<const Collider*>(p))
            continue;
        return false;
    }
    return true;
}

// Sub-meshes with equal keys share one mesh. Materials compare by address, so batch order and
// numbering can differ between runs.
struct Key {
    const Material* material;
    int layer;
    int cellX, cellZ;
    bool operator<(const Key& o) const {
        return std::tie(material, layer, cellX, cellZ) < std::tie(o.material, o.layer, o.cellX, o.cellZ);
    }
};

struct Batch {
    MaterialPtr material;
    int layer = 0;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

// Appends the vertices one sub-mesh uses, moved into the root's space by `m`.
void AppendSubmesh(Mesh& dst, const Mesh& src, size_t submesh, const Matrix4& m,
                   std::vector<uint32_t>& remap) {
    if (dst.submeshes.empty()) dst.submeshes.resize(1);
    // Colours are all or none within a batch. When the first coloured prop joins 24 uncoloured
    // vertices, those 24 are filled with white first, so that colours and positions keep matching
    // indices.
    const bool colors = !dst.colors.empty() || src.colors.size() == src.positions.size();
    if (colors) dst.colors.resize(dst.positions.size(), Color::White());
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    // Maps source indices to batch indices for this sub-mesh; UINT32_MAX means not copied yet. If
    // vertex 7 is first met when the batch holds 100 vertices, it becomes 100, and later triangles
    // reuse that.
    remap.assign(src.positions.size(), UINT32_MAX);
    const auto& in = src.submeshes[submesh];
    auto& out = dst.submeshes[0];
    for (size_t i = 0; i + 2 < in.size(); i += 3) {
        uint32_t tri[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = in[i + k];
            if (remap[v] == UINT32_MAX) {
                remap[v] = static_cast<uint32_t>(dst.positions.size());
                dst.positions.push_back(Vector3(m * Vector4(src.positions[v], 1)));
                dst.normals.push_back(Math::Normalized(nm * src.normals[v]));
                dst.uvs.push_back(src.hasUVs() ? src.uvs[v] : Vector2(0));
                if (colors)
                    dst.colors.push_back(src.colors.size() == src.positions.size() ? src.colors[v]
                                                                                   : Color::White());
            }
            tri[k] = remap[v];
        }
        // A mirroring transform reverses the winding, so two corners are swapped to keep the
        // triangle facing the same way.
        if (mirrored) std::swap(tri[1], tri[2]);
        out.insert(out.end(), {tri[0], tri[1], tri[2]});
    }
}

} // namespace

void StaticBatchRoot::LateUpdate() { Merge(); }

void StaticBatchRoot::Merge() {
    if (_merged) return;
    // Set before the work, so each later LateUpdate returns at once, even if nothing was merged.
    _merged = true;
    const Matrix4 toRoot = glm::inverse(transform().localToWorldMatrix());
    std::map<Key, Batch> batches;
    std::vector<MeshRenderer*> sources;
    std::vector<uint32_t> remap;
    // With no cell size the cells are so large that they split only at the world axes: floor gives
    // 0 for positive and -1 for negative centres.
    const float cell = cellSize > 0 ? cellSize : 1e9f;

    // Depth first; a branch stops at the first object that is not plain (it may move its children).
    std::vector<Transform*> stack(transform().children().rbegin(), transform().children().rend());
    // The root's own renderers join only if the root is plain apart from this component; its
    // children are visited either way.
    if (Plain(gameObject(), this))
        for (auto* r : gameObject().GetComponents<MeshRenderer>())
            if (typeid(*r) == typeid(MeshRenderer)) sources.push_back(r);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& go = t->gameObject();
        if (!go.activeInHierarchy() || !Plain(go, this)) continue;
        for (auto* r : go.GetComponents<MeshRenderer>())
            if (typeid(*r) == typeid(MeshRenderer)) sources.push_back(r);
        // Pushed in reverse so that children are popped in their own order.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            stack.push_back(*it);
    }

    for (MeshRenderer* r : sources) {
        const MeshPtr& mesh = r->mesh();
        if (!r->isActiveAndEnabled() || r->forceHidden || r->HasPropertyBlock() || !mesh ||
            !mesh->hasNormals())
            continue;
        const auto& mats = r->sharedMaterials();
        // A prop is merged whole or not at all, since hiding its renderer hides every slot; one
        // used slot without a material keeps it out.
        bool drawable = !mesh->submeshes.empty();
        for (size_t i = 0; i < mesh->submeshes.size(); ++i)
            if (!mesh->submeshes[i].empty() && (i >= mats.size() || !mats[i])) drawable = false;
        if (!drawable) continue;
        const Vector3 centre = r->bounds().center;
        // Uses the world-space centre, so a large prop falls into one cell. With cells of 8, x =
        // 20 gives 2 and x = -3 gives -1; plain truncation would put -3 and 3 together in cell 0.
        const int cx = static_cast<int>(std::floor(centre.x / cell)),
                  cz = static_cast<int>(std::floor(centre.z / cell));
        // Prop space to world, then into the root's space, so the batch follows the root's
        // transform.
        const Matrix4 m = toRoot * r->transform().localToWorldMatrix();
        const int layer = r->gameObject().layer();
        for (size_t i = 0; i < mesh->submeshes.size(); ++i) {
            if (mesh->submeshes[i].empty()) continue;
            Batch& b = batches[Key{mats[i].get(), layer, cx, cz}];
            b.material = mats[i];
            b.layer = layer;
            AppendSubmesh(*b.mesh, *mesh, i, m, remap);
        }
        r->forceHidden = true;
        ++_mergedCount;
    }

    int n = 0;
    for (auto& [key, b] : batches) {
        b.mesh->name = "Static batch " + std::to_string(n);
        b.mesh->MarkChanged();
        GameObject* go = world().CreateGameObject("Static Batch " + std::to_string(n++), &transform());
        go->SetLayer(b.layer);
        _batches.push_back(go->AddComponent<MeshRenderer>(b.mesh, b.material));
    }
}

} // namespace Engine
