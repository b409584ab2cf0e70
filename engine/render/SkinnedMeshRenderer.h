#pragma once
// A mesh bent by bones: each vertex follows up to four bone transforms by its weights, relative to
// the bind poses stored in the mesh (Mesh::bindPoses, one per bone, mapping mesh space to the
// bone's space at bind time). Drawing sends the device one matrix per bone and the device skins
// (the GL device on the GPU); BakeMesh skins on the CPU, for a baked pose and for the slicer,
// which cuts the pose as it is drawn. Meshes with more bones than the device takes are skinned
// on the CPU for drawing too.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/slicer/ISliceableMeshSource.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer, public ISliceableMeshSource {
    DR_COMPONENT(SkinnedMeshRenderer)
public:
    // Bones a device skins in one draw (uniform space of GLES 3 phones).
    static constexpr int kMaxGpuBones = 32;

    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o);

    const MeshPtr& sharedMesh() const { return _mesh; }
    void SetSharedMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    // Same surface as MeshRenderer for code that swaps meshes.
    const MeshPtr& GetMesh() const { return _mesh; }

    std::vector<Ref<Transform>> bones;
    // Where the figure is, for ordering draws (the first bone when empty).
    Ref<Transform> rootBone;
    // Drawn on the cut surface a slice adds after the renderer's own slots.
    MaterialPtr cutMaterial;

    // The current pose, in the space of this renderer's transform (as MeshRenderer meshes are).
    // Bones that are missing leave their vertices where the bind pose put them.
    void BakeMesh(Mesh& out) const;
    // One mesh-to-world matrix per bone for the current pose; a missing bone gives the renderer's
    // own matrix (its vertices stay in the bind pose). No allocation once `out` has grown.
    void ComputeBoneMatrices(std::vector<Matrix4>& out) const;

    void Collect(RenderQueue& queue) override;

    // Slicing.
    MeshPtr GetSharedMesh() const override { return _mesh; }
    void SetMesh(MeshPtr mesh) override { _mesh = std::move(mesh); }
    int MaterialSlotCount() const override { return materialCount(); }
    void AddCutSurfaceSlot() override;
    bool GetSkinMatrices(std::vector<Matrix4>& out) const override;

private:
    MeshPtr _mesh;
    MeshPtr _pose;                 // CPU-skinned pose, only for meshes past kMaxGpuBones
    std::vector<Matrix4> _palette; // this frame's bone matrices, read by the device
};

} // namespace Engine
