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
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/render/MaterialSpec.h"

namespace Engine {

class MeshRenderer;

enum class PrimitiveKind : uint8_t { Box, Sphere, Capsule, Cylinder, Torus, Plane, Quad };

// The parameters of one primitive: equal shapes (after the builders' limits) give equal keys, so
// a mesh built once serves every renderer that asks for the same shape.
struct PrimitiveShape {
    PrimitiveKind kind = PrimitiveKind::Box;
    Vector3 size{1};
    float radius = 0.5f;
    float height = 2;
    float minorRadius = 0.15f;
    int segments = 0;
    int rings = 0;

    MeshPtr Build() const;
    std::string Key() const;
};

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
    // One per slot, shared with every other user of the same file (or, written inline, with every
    // copy of this object); none gives the shared white toon material.
    std::vector<MaterialPtr> materials;

    PrimitiveShape shape() const { return {kind, size, radius, height, minorRadius, segments, rings}; }
    // A new mesh of this shape.
    MeshPtr BuildMesh() const { return shape().Build(); }
    // The mesh of this shape the world's content cache keeps (built on first use), or a new one
    // when the world has no cache.
    MeshPtr SharedMesh() const;
    std::vector<MaterialPtr> BuildMaterials() const;
    // Puts the shared mesh and the materials on the object's renderer (again, if called again).
    MeshRenderer& Apply();

    // Builds once: a clone of a built object already carries the built renderer.
    void Awake() override;

private:
    bool _applied = false;
};

} // namespace Engine
