#pragma once
// A mesh bent by bones, skinned on the CPU: each vertex follows up to four bone transforms by its
// weights, relative to the bind poses stored in the mesh (Mesh::bindPoses, one per bone, mapping
// mesh space to the bone's space at bind time). The result is a world-space mesh rebuilt when a
// frame draws it; BakeMesh gives the same pose to the slicer, which cuts what it sees.
#include <vector>

#include "engine/render/Renderer.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {
    DR_COMPONENT(SkinnedMeshRenderer)
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o);

    const MeshPtr& sharedMesh() const { return _mesh; }
    void SetSharedMesh(MeshPtr mesh) { _mesh = std::move(mesh); }
    // Same surface as MeshRenderer for code that swaps meshes.
    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) { _mesh = std::move(mesh); }

    std::vector<Ref<Transform>> bones;

    // The current pose, in the space of this renderer's transform (as MeshRenderer meshes are).
    // Bones that are missing leave their vertices where the bind pose put them.
    void BakeMesh(Mesh& out) const;

    void Collect(RenderQueue& queue) override;

private:
    MeshPtr _mesh;
    MeshPtr _pose; // world-space pose drawn this frame
};

} // namespace Engine
