/*
 * Supplies mesh draws to the render queue and world-space bounds to anything that measures the
 * object. Collect starts from bounds(), drops the object when its enclosing sphere is out of view,
 * then submits one draw per filled slot and a second one for a toon outline. The bounds cache is
 * keyed on the mesh pointer and its version, so a mesh edited in place must change its version
 * before the new shape is measured.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace Engine {

MeshRenderer::MeshRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)) {
    SetSharedMaterial(std::move(material));
}

MeshRenderer::MeshRenderer(MeshPtr mesh, std::vector<MaterialPtr> materials) : _mesh(std::move(mesh)) {
    SetSharedMaterials(std::move(materials));
}

// Works on a copy of the slot list and hands it back whole through SetSharedMaterials. Each call
// adds one slot at the end, so the cut surface must be the sub-mesh with that same last index.
void MeshRenderer::AddCutSurfaceSlot() {
    auto mats = _materials;
    // Kept in the member, so later cuts reuse the same material.
    if (!cutMaterial) {
        cutMaterial = Material::Create("Toon", "Cut Surface");
        cutMaterial->SetMainColor({0.85f, 0.15f, 0.2f, 1});
    }
    mats.push_back(cutMaterial);
    SetSharedMaterials(std::move(mats));
}

Bounds MeshRenderer::bounds() const {
    if (!_mesh) return {transform().position(), Vector3(0)};
    if (_boundsOf != _mesh.get() || _boundsVersion != _mesh->version) {
        _localBounds = _mesh->bounds();
        _boundsOf = _mesh.get();
        _boundsVersion = _mesh->version;
    }
    const Matrix4& m = transform().localToWorldMatrix();
    Vector3 c = Vector3(m * Vector4(_localBounds.center, 1));
    // Extents of a transformed box: the absolute matrix applied to the local extents.
    Vector3 e(0);
    // GLM indexes by column first, so m[j][i] is row i. A quarter turn about Y takes extents (1,
    // 0, 3) to (3, 0, 1).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[i] += std::abs(m[j][i]) * _localBounds.extents[j];
    return {c, e};
}

void MeshRenderer::Collect(RenderQueue& queue) {
    if (!_mesh || _mesh->positions.empty()) return;
    Bounds b = bounds();
    const CameraView& v = queue.view();
    // Sphere-against-frustum test in clip space is enough to skip what is clearly off screen.
    float radius = glm::length(b.extents);
    Vector4 clip = v.viewProjection * Vector4(b.center, 1);
    float depth = glm::dot(b.center - v.state.position, v.forward);
    if (depth + radius < v.state.nearClip || depth - radius > v.state.farClip) return;
    // With the centre this close to or behind the camera plane the projected radius means little,
    // so the side test is skipped and the object is drawn.
    if (clip.w > radius) {
        // Project the radius at the centre's depth; generous on purpose.
        float px = std::abs(v.state.projection[0][0]) * radius,
              py = std::abs(v.state.projection[1][1]) * radius;
        if (std::abs(clip.x) > clip.w + px * 1.5f || std::abs(clip.y) > clip.w + py * 1.5f) return;
    }
    const Matrix4& model = transform().localToWorldMatrix();
    int n = static_cast<int>(std::min(_mesh->submeshes.size(), _materials.size()));
    for (int i = 0; i < n; ++i) {
        const Material* mat = _materials[i].get();
        if (!mat || _mesh->submeshes[i].empty()) continue;
        MeshDraw d;
        // This is the address of the member pointer, not a share in the mesh: keep the renderer
        // and its _mesh in place while a draw holding it is in use.
        d.mesh = &_mesh;
        d.submesh = i;
        d.model = model;
        d.material = mat;
        d.blocks[0] = WideBlock();
        d.blocks[1] = SlotBlock(i);
        queue.AddMesh(d, depth);
        if (mat->shader() == "Toon") {
            // Later blocks win: the slot block overrides the renderer-wide block, which overrides
            // the material. A slot block with "_Outline" 0 therefore turns off an outline the
            // material asks for.
            auto effective = [&](const char* name, Vector4 fallback) {
                Vector4 r = mat->GetVector(name, fallback);
                for (auto* blk : d.blocks)
                    if (blk && blk->Has(name)) r = blk->GetVector(name, r);
                return r;
            };
            float width = effective("_Outline", Vector4(0)).x;
            float alpha = effective("_OutlineColor", Vector4(0)).w;
            if (width > 0 && alpha > 0.001f) {
                d.outline = true;
                queue.AddMesh(d, depth);
            }
        }
    }
}

} // namespace Engine
