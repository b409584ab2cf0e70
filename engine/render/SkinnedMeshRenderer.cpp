#include "engine/render/SkinnedMeshRenderer.h"

namespace Engine {
namespace {
// Skins `src` into `dst` with `space` applied after the bones (world to the wanted space).
void Skin(const Mesh& src, const std::vector<Ref<Transform>>& bones, const Matrix4& space, Mesh& dst) {
    std::vector<Matrix4> m(src.bindPoses.size(), Matrix4(1));
    std::vector<bool> live(src.bindPoses.size(), false);
    for (size_t i = 0; i < m.size() && i < bones.size(); ++i)
        if (Transform* b = bones[i].get()) {
            m[i] = space * b->localToWorldMatrix() * src.bindPoses[i];
            live[i] = true;
        }
    dst.name = src.name;
    dst.positions.resize(src.positions.size());
    dst.normals.resize(src.hasNormals() ? src.positions.size() : 0);
    dst.uvs = src.uvs;
    dst.colors = src.colors;
    dst.submeshes = src.submeshes;
    bool weighted = src.hasBoneWeights();
    for (size_t v = 0; v < src.positions.size(); ++v) {
        Matrix4 k(0);
        float total = 0;
        if (weighted)
            for (int j = 0; j < 4; ++j) {
                const BoneWeight& w = src.boneWeights[v];
                if (w.weight[j] <= 0 || w.index[j] >= m.size() || !live[w.index[j]]) continue;
                k += m[w.index[j]] * w.weight[j];
                total += w.weight[j];
            }
        if (total <= 0)
            k = space; // unweighted (or boneless) vertices stay in mesh space
        else if (total != 1.0f)
            k = k * (1.0f / total);
        dst.positions[v] = Vector3(k * Vector4(src.positions[v], 1));
        if (!dst.normals.empty()) dst.normals[v] = Math::Normalized(glm::mat3(k) * src.normals[v]);
    }
    dst.MarkChanged();
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : Renderer(o), bones(o.bones), _mesh(o._mesh) {}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!_mesh) {
        out = Mesh{};
        return;
    }
    // Without bones the mesh is already in this renderer's space; with them, undo our transform.
    Skin(*_mesh, bones, transform().worldToLocalMatrix(), out);
}

void SkinnedMeshRenderer::Collect(RenderQueue& queue) {
    if (!_mesh || _mesh->positions.empty()) return;
    if (!_pose) _pose = std::make_shared<Mesh>();
    // Skinned straight into world space; boneless vertices take the renderer's transform.
    Skin(*_mesh, bones, Matrix4(1), *_pose);
    if (_mesh->bindPoses.empty() || bones.empty()) {
        const Matrix4& w = transform().localToWorldMatrix();
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(w)));
        for (size_t i = 0; i < _pose->positions.size(); ++i) {
            _pose->positions[i] = Vector3(w * Vector4(_pose->positions[i], 1));
            if (i < _pose->normals.size()) _pose->normals[i] = Math::Normalized(nm * _pose->normals[i]);
        }
    }
    const CameraView& v = queue.view();
    Bounds b = _pose->bounds();
    float depth = glm::dot(b.center - v.state.position, v.forward);
    int n = static_cast<int>(std::min(_pose->submeshes.size(), _materials.size()));
    for (int i = 0; i < n; ++i) {
        const Material* mat = _materials[i].get();
        if (!mat || _pose->submeshes[i].empty()) continue;
        MeshDraw d;
        d.mesh = &_pose;
        d.submesh = i;
        d.material = mat;
        d.blocks[0] = WideBlock();
        d.blocks[1] = SlotBlock(i);
        queue.AddMesh(d, depth);
    }
}

} // namespace Engine
