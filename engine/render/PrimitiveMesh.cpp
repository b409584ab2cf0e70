/*
 * Turns authored numbers into meshes and materials and fits them to a MeshRenderer. Awake calls
 * Apply unless it has already run; Apply finds or adds the renderer, then sets the results of
 * SharedMesh and BuildMaterials on it. With a ContentCache in the world, SharedMesh looks the
 * shape up by its Key and calls Build only when needed. Build and Key pass their inputs through
 * the same Extent and Count limits, and that agreement is what makes sharing by key correct.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/ContentCache.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

MaterialPtr MaterialSpec::Build() const {
    auto m = Material::Create(shader, name);
    for (auto& [key, c] : colors.values)
        m->SetColor(key, c);
    for (auto& [key, f] : floats.values)
        m->SetFloat(key, f);
    for (auto& [key, t] : textures.values)
        m->SetTexture(key, t);
    m->doubleSided = doubleSided;
    // A negative value keeps the queue the material got from Create.
    if (renderQueue >= 0) m->renderQueue = renderQueue;
    return m;
}

namespace {
// Authored numbers come from files: keep them to what makes a mesh and fits in memory.
float Extent(float v) {
    // The sign is dropped, so -4 gives 4, and 0 gives 0.001. NaN and infinity become 1, because
    // clamp would let NaN through.
    v = std::fabs(v);
    return std::isfinite(v) ? std::clamp(v, 0.001f, 10000.0f) : 1.0f;
}
// Zero or less picks the fallback, and 500 becomes 256.
int Count(int v, int fallback) { return v <= 0 ? fallback : std::min(v, 256); }
} // namespace

MeshPtr PrimitiveShape::Build() const {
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

// Holds only the values Build uses for the kind, after limiting, so a cylinder with segments 0 and
// one with 24 share a key. Change a limit or fallback here and in Build together, or one key could
// stand for two different meshes. The {} format writes a float with enough digits to tell
// different values apart.
std::string PrimitiveShape::Key() const {
    Vector3 s{Extent(size.x), Extent(size.y), Extent(size.z)};
    float r = Extent(radius), h = Extent(height), m = Extent(minorRadius);
    switch (kind) {
    case PrimitiveKind::Box:
        return fmt::format("Box {} {} {}", s.x, s.y, s.z);
    case PrimitiveKind::Sphere:
        return fmt::format("Sphere {} {} {}", r, Count(segments, 24), Count(rings, 16));
    case PrimitiveKind::Capsule:
        return fmt::format("Capsule {} {} {} {}", r, h, Count(segments, 24), Count(rings, 6));
    case PrimitiveKind::Cylinder:
        return fmt::format("Cylinder {} {} {}", r, h, Count(segments, 24));
    case PrimitiveKind::Torus:
        return fmt::format("Torus {} {} {} {}", r, m, Count(segments, 32), Count(rings, 12));
    case PrimitiveKind::Plane:
        return fmt::format("Plane {} {} {} {}", s.x, s.z, Count(segments, 1), Count(rings, 1));
    case PrimitiveKind::Quad:
        return fmt::format("Quad {} {}", s.x, s.y);
    }
    return "Box 1 1 1";
}

MeshPtr PrimitiveMesh::SharedMesh() const {
    PrimitiveShape s = shape();
    auto* cache = world().FindSubsystem<ContentCache>();
    if (!cache) return s.Build();
    // The cached mesh serves every object with this shape, so an edit to it shows in all of them;
    // BuildMesh gives a private one. The lambda holds `s` by reference and must therefore run
    // within this call.
    return std::static_pointer_cast<Mesh>(cache->SharedAsset(
        typeid(Mesh), "primitive " + s.Key(), [&s]() -> std::shared_ptr<void> { return s.Build(); }));
}

std::vector<MaterialPtr> PrimitiveMesh::BuildMaterials() const {
    std::vector<MaterialPtr> out;
    // Empty entries are left out and later ones move up: {null, A} gives {A}, which puts A in the
    // slot of the primitive's single sub-mesh.
    for (auto& m : materials)
        if (m) out.push_back(m);
    if (out.empty()) {
        auto* cache = world().FindSubsystem<ContentCache>();
        auto make = []() -> std::shared_ptr<void> { return Material::Create("Toon", "Default"); };
        // Without a cache each call makes a separate default material.
        out.push_back(
            cache ? std::static_pointer_cast<Material>(cache->SharedAsset(typeid(Material), "default", make))
                  : Material::Create("Toon", "Default"));
    }
    return out;
}

MeshRenderer& PrimitiveMesh::Apply() {
    auto* renderer = gameObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
    MeshPtr mesh = SharedMesh();
    renderer->SetMesh(mesh);
    renderer->SetSharedMaterials(BuildMaterials());
    // An Apply made before Awake keeps Awake from repeating the work. Apply itself ignores the
    // flag, so calling it after changing the dimensions updates the renderer.
    _applied = true;
    return *renderer;
}

void PrimitiveMesh::Awake() {
    if (!_applied) Apply();
}

} // namespace Engine
