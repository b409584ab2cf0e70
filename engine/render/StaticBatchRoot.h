#pragma once
// Merges the unmoving props below it into one mesh per material, layer and ground cell, once,
// on the first frame after every Start (so palettes and material setters have had their say):
// a level's scenery then costs a handful of draw calls instead of one per prop. Putting the root
// in a scene is the promise that nothing under it that is merged moves, changes material or is
// cut afterwards. A prop is merged when it is active, its object and every object between it and
// the root carry nothing but transforms, mesh renderers and colliders, its renderer has no
// property block, every slot it draws has a material, and its mesh has normals. The merged props'
// renderers are hidden, not removed, so their objects, colliders and meshes stay as they were.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"

namespace Engine {

class MeshRenderer;

class StaticBatchRoot final : public Component {
    DR_COMPONENT(StaticBatchRoot)
public:
    // Ground cells (world units, x and z) the batches are cut into, so that culling still skips
    // the far parts of a level.
    float cellSize = 8;

    void LateUpdate() override;
    // Merges now (the first LateUpdate does it by itself); a second call does nothing.
    void Merge();
    bool merged() const { return _merged; }
    // Props merged, and the batch renderers that now draw them.
    int mergedCount() const { return _mergedCount; }
    const std::vector<MeshRenderer*>& batches() const { return _batches; }

private:
    bool _merged = false;
    int _mergedCount = 0;
    std::vector<MeshRenderer*> _batches;
};

} // namespace Engine
