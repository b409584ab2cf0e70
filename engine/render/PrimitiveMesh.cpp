#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

MaterialPtr MaterialSpec::Build() const {
    auto m = Material::Create(shader, name);
    for (auto& [key, c] : colors.values)
        m->SetColor(key, c);
    for (auto& [key, f] : floats.values)
        m->SetFloat(key, f);
    m->doubleSided = doubleSided;
    return m;
}

namespace {
// Authored numbers come from files: keep them to what makes a mesh and fits in memory.
float Extent(float v) {
    v = std::fabs(v);
    return std::isfinite(v) ? std::clamp(v, 0.001f, 10000.0f) : 1.0f;
}
int Count(int v, int fallback) { return v <= 0 ? fallback : std::min(v, 256); }
} // namespace

MeshPtr PrimitiveMesh::BuildMesh() const {
    Vector3 s{Extent(size.x), Extent(size.y), Extent(size.z)};
    float r = Extent(radius), h = Extent(height);
    switch (kind) {
    case PrimitiveKind::Box:
        return MeshBuilder::Box(s);
    case PrimitiveKind::Sphere:
        return MeshBuilder::Sphere(r, Count(segments, 24), Count(rings, 16));
    case PrimitiveKind::Capsule:
        return MeshBuilder::Capsule(r, h, Count(segments, 24), Count(rings, 6));
    case PrimitiveKind::Cylinder:
        return MeshBuilder::Cylinder(r, h, Count(segments, 24));
    case PrimitiveKind::Torus:
        return MeshBuilder::Torus(r, Extent(minorRadius), Count(segments, 32), Count(rings, 12));
    case PrimitiveKind::Plane:
        return MeshBuilder::Plane(s.x, s.z, Count(segments, 1), Count(rings, 1));
    case PrimitiveKind::Quad:
        return MeshBuilder::Quad(s.x, s.y);
    }
    return MeshBuilder::Box(s);
}

std::vector<MaterialPtr> PrimitiveMesh::BuildMaterials() const {
    std::vector<MaterialPtr> out;
    for (auto& spec : materials)
        out.push_back(spec.Build());
    if (out.empty()) out.push_back(Material::Create("Toon", gameObject().name()));
    return out;
}

MeshRenderer& PrimitiveMesh::Apply() {
    auto* renderer = gameObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    MeshPtr mesh = BuildMesh();
    renderer->SetMesh(mesh);
    renderer->SetSharedMaterials(BuildMaterials());
    _applied = true;
    return *renderer;
}

void PrimitiveMesh::Awake() {
    if (!_applied) Apply();
}

} // namespace Engine
