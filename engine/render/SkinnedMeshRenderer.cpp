/*
 * Turns bone transforms into one matrix per bind pose and draws the mesh with them. Collect
 * rebuilds the palette for each call, then either passes it to the device or skins into a private
 * mesh on the CPU. BakeMesh uses the same matrices and the same Skin routine, but moves the result
 * into the renderer's own space. The slicer gets the raw matrices through GetSkinMatrices.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace Engine {
namespace {
// Skins `src` into `dst`; `m` holds one matrix per bone into the wanted space and `fallback` is
// where unweighted vertices go.
void Skin(const Mesh& src, const std::vector<Matrix4>& m, const Matrix4& fallback, Mesh& dst) {
    dst.name = src.name;
    dst.positions.resize(src.positions.size());
    dst.normals.resize(src.hasNormals() ? src.positions.size() : 0);
    dst.uvs = src.uvs;
    dst.colors = src.colors;
    dst.submeshes = src.submeshes;
    // Without weights or matrices the whole mesh takes the fallback matrix.
    bool weighted = src.hasBoneWeights() && !m.empty();
    for (size_t v = 0; v < src.positions.size(); ++v) {
        Matrix4 k(0);
        float total = 0;
        if (weighted)
            for (int j = 0; j < 4; ++j) {
                const BoneWeight& w = src.boneWeights[v];
                // Influences that point past the matrix list are skipped, which is why the total
                // is summed again rather than taken as 1.
                if (w.weight[j] <= 0 || w.index[j] >= m.size()) continue;
                k += m[w.index[j]] * w.weight[j];
                total += w.weight[j];
            }
        // Rescales what is left to a full weight: if 0.5 and 0.3 remain after a 0.2 influence was
        // skipped, the sum is scaled by 1 / 0.8 = 1.25. Otherwise the vertex would be pulled
        // towards the origin.
        if (total <= 0)
            k = fallback;
        else if (total != 1.0f)
            k = k * (1.0f / total);
        dst.positions[v] = Vector3(k * Vector4(src.positions[v], 1));
        if (!dst.normals.empty()) dst.normals[v] = Math::Normalized(glm::mat3(k) * src.normals[v]);
    }
    dst.MarkChanged();
}
} // namespace

// The posed mesh and the palette are per-renderer scratch and are not copied, so two renderers
// never skin into the same buffer.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : Renderer(o), bones(o.bones), rootBone(o.rootBone), cutMaterial(o.cutMaterial), _mesh(o._mesh) {}

// The bind poses set the count, not the bone list: extra bones are ignored, and missing ones count
// as null.
void SkinnedMeshRenderer::ComputeBoneMatrices(std::vector<Matrix4>& out) const {
    size_t n = _mesh ? _mesh->bindPoses.size() : 0;
    out.resize(n);
    const Matrix4& own = transform().localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) {
        Transform* b = i < bones.size() ? bones[i].get() : nullptr;
        out[i] = b ? b->localToWorldMatrix() * _mesh->bindPoses[i] : own;
    }
}

bool SkinnedMeshRenderer::GetSkinMatrices(std::vector<Matrix4>& out) const {
    if (!_mesh || _mesh->bindPoses.empty() || !_mesh->hasBoneWeights()) return false;
    ComputeBoneMatrices(out);
    return true;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!_mesh) {
        out = Mesh{};
        return;
    }
    std::vector<Matrix4> m;
    ComputeBoneMatrices(m);
    // Into this renderer's space: undo our own transform after the bones.
    Matrix4 toLocal = transform().worldToLocalMatrix();
    // A missing bone's matrix, being our own transform, cancels to identity here and so agrees
    // with the fallback passed to Skin.
    for (auto& x : m)
        x = toLocal * x;
    Skin(*_mesh, m, Matrix4(1), out);
}

void SkinnedMeshRenderer::AddCutSurfaceSlot() {
    auto mats = _materials;
    // Made once and kept, so later cuts add slots with the same material.
    if (!cutMaterial) {
        cutMaterial = Material::Create("Toon", "Cut Surface");
        cutMaterial->SetMainColor({0.85f, 0.15f, 0.2f, 1});
    }
    mats.push_back(cutMaterial);
    SetSharedMaterials(std::move(mats));
}

void SkinnedMeshRenderer::Collect(RenderQueue& queue) {
    if (!_mesh || _mesh->positions.empty()) return;
    ComputeBoneMatrices(_palette);
    // A palette of 32 goes to the device; 33 takes the CPU path below.
    bool gpu = !_palette.empty() && _mesh->hasBoneWeights() && int(_palette.size()) <= kMaxGpuBones;
    const MeshPtr* drawn = &_mesh;
    // Palette matrices already lead to world space, so skinned draws keep an identity model;
    // applying our transform as well would move them twice.
    Matrix4 model(1);
    if (!gpu) {
        if (!_pose) _pose = std::make_shared<Mesh>();
        if (_palette.empty()) {
            // Not skinned at all: drawn like a MeshRenderer.
            model = transform().localToWorldMatrix();
        } else {
            Skin(*_mesh, _palette, transform().localToWorldMatrix(), *_pose);
            drawn = &_pose;
        }
    }
    const CameraView& v = queue.view();
    // Orders by a bone because the figure can be posed far from this renderer's own transform.
    Transform* centre = rootBone ? rootBone.get() : (!bones.empty() ? bones[0].get() : nullptr);
    Vector3 at = centre ? centre->position() : transform().position();
    float depth = glm::dot(at - v.state.position, v.forward);
    const Mesh& mesh = **drawn;
    // Sub-meshes without a slot, and slots without a sub-mesh, are not drawn.
    int n = static_cast<int>(std::min(mesh.submeshes.size(), _materials.size()));
    for (int i = 0; i < n; ++i) {
        const Material* mat = _materials[i].get();
        if (!mat || mesh.submeshes[i].empty()) continue;
        MeshDraw d;
        d.mesh = drawn;
        d.submesh = i;
        d.model = model;
        d.material = mat;
        d.blocks[0] = WideBlock();
        d.blocks[1] = SlotBlock(i);
        if (gpu) {
            // Points into the member palette, which must not be resized before the device has read
            // it.
            d.bones = _palette.data();
            d.boneCount = int(_palette.size());
        }
        queue.AddMesh(d, depth);
        // The outline is a second draw of the same sub-mesh, queued only when it has width and a
        // visible colour.
        if (mat->shader() == "Toon" && mat->GetFloat("_Outline") > 0 &&
            mat->GetColor("_OutlineColor").a > 0.001f) {
            d.outline = true;
            queue.AddMesh(d, depth);
        }
    }
}

} // namespace Engine
