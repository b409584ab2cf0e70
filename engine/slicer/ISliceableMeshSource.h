#pragma once
// What the slicer needs of a component that draws a mesh with materials (the renderers implement
// it): the mesh to cut, a way to hand it the cut mesh, and one more material slot for the cut
// surface, which the cutter adds as the mesh's last sub-mesh.
#include <vector>

#include "engine/core/Mesh.h"

namespace Engine {

class ISliceableMeshSource {
public:
    virtual ~ISliceableMeshSource() = default;
    // The mesh as drawn. A shared mesh is read by cutting threads, so it is never edited in
    // place: the slicer gives pieces new meshes through SetMesh.
    virtual MeshPtr GetSharedMesh() const = 0;
    virtual void SetMesh(MeshPtr mesh) = 0;
    virtual int MaterialSlotCount() const = 0;
    // Appends the slot drawn on the new last sub-mesh (the cut surface).
    virtual void AddCutSurfaceSlot() = 0;
    // Skinned renderers: one mesh-to-world matrix per bone for the current pose (bone
    // localToWorld times its bind pose). Rigid renderers return false and are cut in mesh space.
    virtual bool GetSkinMatrices(std::vector<Matrix4>& out) const { return false; }
};

// The slicer's view of a character that has been cut already.
class ISliceDeadState {
public:
    virtual ~ISliceDeadState() = default;
    virtual bool IsDead() const = 0;
};

} // namespace Engine
