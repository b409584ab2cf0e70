#pragma once
// A mesh and its materials said in data: "a box 4 x 0.2 x 20 with a yellow toon material". On Awake
// it builds the primitive and the materials and puts them on the MeshRenderer of its object (added
// when missing), so a loaded scene draws, and its bounds can be measured, before the first frame.
// A MeshCollider on the same object without a mesh of its own collides with this one.
//
// Dimensions by kind: Box uses `size`; Plane `size.x` by `size.z`; Quad `size.x` by `size.y`;
// Sphere `radius`; Capsule and Cylinder `radius` and `height`; Torus `radius` (to the tube's
// centre) and `minorRadius`. `segments` and `rings` pick the tessellation (0: the builder's
// defaults): around and along for round kinds, divisions along X and Z for a plane.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/render/MaterialSpec.h"

namespace Engine {

class MeshRenderer;

enum class PrimitiveKind : uint8_t { Box, Sphere, Capsule, Cylinder, Torus, Plane, Quad };

class PrimitiveMesh : public Component {
    DR_COMPONENT(PrimitiveMesh)
public:
    PrimitiveKind kind = PrimitiveKind::Box;
    Vector3 size{1};
    float radius = 0.5f;
    float height = 2;
    float minorRadius = 0.15f;
    int segments = 0;
    int rings = 0;
    // One per slot; none gives one white toon material.
    std::vector<MaterialSpec> materials;

    MeshPtr BuildMesh() const;
    std::vector<MaterialPtr> BuildMaterials() const;
    // Builds both and sets them on the object's renderer (again, if called again).
    MeshRenderer& Apply();

    // Builds once: a clone of a built object already carries the built renderer.
    void Awake() override;

private:
    bool _applied = false;
};

} // namespace Engine
