#pragma once
// Primitive meshes made in code: every mesh of the game is built here or from these. All come
// with normals and uvs, one sub-mesh, centred on the origin, outward faces clockwise seen from
// outside (see engine/core/Mesh.h). Segment counts are clamped to sane minimums.
#include "engine/core/Mesh.h"

namespace Engine::MeshBuilder {

MeshPtr Box(const Vector3& size = Vector3(1));
MeshPtr Sphere(float radius = 0.5f, int longitude = 24, int latitude = 16);
// Along Y; `height` is the whole length, caps included (at least 2 * radius).
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 6);
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Lying in the XZ plane around the Y axis.
MeshPtr Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 32,
              int minorSegments = 12);
// In the XZ plane, facing +Y.
MeshPtr Plane(float width = 10, float depth = 10, int divisionsX = 1, int divisionsZ = 1);
// Four corners in the XY plane facing -Z (towards a camera looking along +Z), uv 0..1.
MeshPtr Quad(float width = 1, float height = 1);

// Meshes the builders above have made since start (for checks that sharing builds none).
uint64_t BuiltCount();

// Appends `src` transformed by `m` into sub-mesh `submesh` of `dst` (created when missing).
// Missing streams on either side are filled (normals up, uv 0, colour white) to keep them equal.
void Append(Mesh& dst, const Mesh& src, const Matrix4& m = Matrix4(1), int submesh = 0);
// Gives every vertex one colour.
void Paint(Mesh& mesh, const Color& c);
// Flat normals from the triangles, averaged over shared vertices.
void RecalculateNormals(Mesh& mesh);

} // namespace Engine::MeshBuilder
