#pragma once
// A mesh with one material slot per sub-mesh; the renderer carries its mesh itself (no separate
// filter), and the slicer replaces it with GetMesh/SetMesh, adding a slot for the cut surface.
// Sub-mesh i draws with slot i; a sub-mesh without a material is not drawn. Toon materials with
// a positive "_Outline" and a visible "_OutlineColor" also draw their inverted hull.
#include "engine/core/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/slicer/ISliceableMeshSource.h"

namespace Engine {

class MeshRenderer : public Renderer, public ISliceableMeshSource {
    DR_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material);
    MeshRenderer(MeshPtr mesh, std::vector<MaterialPtr> materials);

    const MeshPtr& GetMesh() const { return _mesh; }
    void SetMesh(MeshPtr mesh) override { _mesh = std::move(mesh); }
    const MeshPtr& mesh() const { return _mesh; }

    // Drawn on the cut surface a slice adds after the renderer's own slots (a plain toon material
    // when none is set).
    MaterialPtr cutMaterial;

    // Slicing: the mesh is cut in its own space.
    MeshPtr GetSharedMesh() const override { return _mesh; }
    int MaterialSlotCount() const override { return materialCount(); }
    void AddCutSurfaceSlot() override;

    // World-space box around the mesh.
    Bounds bounds() const;

    void Collect(RenderQueue& queue) override;

private:
    MeshPtr _mesh;
    // Local bounds, recomputed when the mesh or its version changes.
    mutable const Mesh* _boundsOf = nullptr;
    mutable uint64_t _boundsVersion = 0;
    mutable Bounds _localBounds;
};

} // namespace Engine
