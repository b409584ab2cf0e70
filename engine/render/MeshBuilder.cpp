/*
 * Generates primitive meshes and edits existing ones by appending, painting and recomputing
 * normals. A builder takes a mesh with one empty submesh from NewMesh, adds vertices with outward
 * normals, then passes index triples to AddTriangle, which reads those positions and normals to
 * pick the winding; vertices must therefore come before their triangles. Spheres, capsules and
 * cylinder sides are profiles swept by Revolve. The functions that edit a mesh in place finish
 * with MarkChanged.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Engine::MeshBuilder {
namespace {

// Pushing to all three arrays together keeps them the same length, so one index serves position,
// normal and texture coordinate.
uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Orients each triangle by its vertex normals, so the builders need not track winding by hand.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    // With a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0). If the vertex
    // normals point up, their sum is (0,3,0) and the dot product is -3, so the triangle is stored
    // as a, c, b.
    Vector3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // This is the squared length, so the cutoff is a cross product of length 1e-10, such as a
    // right triangle with both legs 1e-5 long.
    if (glm::dot(face, face) < 1e-20f) return; // degenerate (a pole): drawing it adds nothing
    auto& idx = m.submeshes[0];
    if (glm::dot(face, n) >= 0)
        idx.insert(idx.end(), {a, b, c});
    else
        idx.insert(idx.end(), {a, c, b});
}

// The corners must run around the edge in either direction, because the split is along a-c. If one
// side has shrunk to a point, one triangle is dropped and the other still fills the shape.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

std::atomic<uint64_t> g_built{0};

// Submesh 0 has to exist before the first AddTriangle, which writes to it without checking.
MeshPtr NewMesh(const char* name) {
    g_built.fetch_add(1, std::memory_order_relaxed);
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->submeshes.resize(1);
    return m;
}

// One ring of a swept shape: its distance from the Y axis, height, normal and texture v. The
// normal may have any length except zero, as Revolve normalises it.
struct ProfilePoint {
    float radius, y;
    Vector2 normal; // (radial, vertical)
    float v;
};

// Sweeps a profile around the Y axis into a grid of rings.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // The last column repeats the first one's position with u = 1 instead of 0. Without it the
    // closing strip would run the texture backwards from its last u to 0.
    int cols = segments + 1;
    for (auto& p : profile)
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * Math::PI * i / segments;
            float c = std::cos(a), s = std::sin(a);
            AddVertex(m, {p.radius * c, p.y, p.radius * s},
                      glm::normalize(Vector3(p.normal.x * c, p.normal.y, p.normal.x * s)),
                      {float(i) / segments, p.v});
        }
    for (size_t r = 0; r + 1 < profile.size(); ++r)
        for (int i = 0; i < segments; ++i) {
            // Rings are stored one after another, `cols` vertices each. With 4 segments and base
            // 0, ring 1 and column 2 give a = 7, b = 8, c = 13, d = 12.
            uint32_t a = base + uint32_t(r * cols + i), b = a + 1, c = a + cols + 1, d = a + cols;
            AddQuad(m, a, b, c, d);
        }
}

// A fan around a centre vertex. It makes its own rim vertices with vertical normals, so the edge
// against the side is shaded sharp; `ny` (1 or -1) also decides which way the triangles face.
void Cap(Mesh& m, float radius, float y, float ny, int segments) {
    uint32_t centre = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Math::PI * i / segments;
        AddVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0},
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i)
        AddTriangle(m, centre, first + i, first + i + 1);
}

} // namespace

uint64_t BuiltCount() { return g_built.load(std::memory_order_relaxed); }

MeshPtr Box(const Vector3& size) {
    auto m = NewMesh("Box");
    Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (auto& n : normals) {
        // Two axes spanning the face.
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // The normal and the two axes are at right angles, so a corner is their signed sum scaled
        // by the half size. For size (2,4,6) and normal (0,0,1), u is (0,1,0) and v is (-1,0,0),
        // and corner (-1,-1) lands on (1,-2,3). Faces share no vertices, which keeps their normals
        // flat.
        Vector3 v = glm::cross(n, u);
        uint32_t i0 = static_cast<uint32_t>(m->positions.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners)
            AddVertex(*m, (n + u * c.x + v * c.y) * h, n, {(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        AddQuad(*m, i0, i0 + 1, i0 + 2, i0 + 3);
    }
    return m;
}

MeshPtr Sphere(float radius, int longitude, int latitude) {
    auto m = NewMesh("Sphere");
    longitude = std::max(3, longitude);
    // Two steps are the fewest that leave a ring between the poles; with one, both rings would be
    // poles and enclose nothing.
    latitude = std::max(2, latitude);
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= latitude; ++j) {
        float t = Math::PI * j / latitude - Math::PI / 2; // -90..90 degrees
        profile.push_back(
            {radius * std::cos(t), radius * std::sin(t), {std::cos(t), std::sin(t)}, float(j) / latitude});
    }
    Revolve(*m, profile, longitude);
    return m;
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    auto m = NewMesh("Capsule");
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // `height` includes both caps, so it cannot be less than the diameter. Height 2 and radius 0.5
    // put the cap centres at -0.5 and 0.5; at the minimum, both centres meet at 0 and the shape is
    // a sphere.
    height = std::max(height, 2 * radius);
    float half = height * 0.5f - radius; // centre of each cap sphere
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= capRings; ++j) {
        float t = -Math::PI / 2 + (Math::PI / 2) * j / capRings;
        float y = -half + radius * std::sin(t);
        profile.push_back(
            {radius * std::cos(t), y, {std::cos(t), std::sin(t)}, (y + height * 0.5f) / height});
    }
    // This starts with a full-width ring at +half, while the loop above ended with one at -half.
    // Revolve joins the two, and that strip is the straight side.
    for (int j = 0; j <= capRings; ++j) {
        float t = (Math::PI / 2) * j / capRings;
        float y = half + radius * std::sin(t);
        profile.push_back(
            {radius * std::cos(t), y, {std::cos(t), std::sin(t)}, (y + height * 0.5f) / height});
    }
    Revolve(*m, profile, segments);
    return m;
}

MeshPtr Cylinder(float radius, float height, int segments) {
    auto m = NewMesh("Cylinder");
    segments = std::max(3, segments);
    float h = height * 0.5f;
    // Both rings have the same purely radial normal, so the side shades round without bending
    // towards the caps. The caps use the same segment count, so their rims line up with it.
    Revolve(*m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
    Cap(*m, radius, h, 1, segments);
    Cap(*m, radius, -h, -1, segments);
    return m;
}

MeshPtr Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    auto m = NewMesh("Torus");
    majorSegments = std::max(3, majorSegments);
    minorSegments = std::max(3, minorSegments);
    int cols = minorSegments + 1;
    for (int i = 0; i <= majorSegments; ++i) {
        float a = 2 * Math::PI * i / majorSegments;
        Vector3 dir(std::cos(a), 0, std::sin(a));
        for (int j = 0; j <= minorSegments; ++j) {
            float b = 2 * Math::PI * j / minorSegments;
            // `n` points from the centre of the tube to its surface. With radii 2 and 0.5 and a =
            // 0, b = 0 gives (2.5,0,0) on the outer edge and b = 180 degrees gives (1.5,0,0) on
            // the inner one.
            Vector3 n = dir * std::cos(b) + Vector3(0, std::sin(b), 0);
            AddVertex(*m, dir * majorRadius + n * minorRadius, n,
                      {float(i) / majorSegments, float(j) / minorSegments});
        }
    }
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j) {
            uint32_t a = uint32_t(i * cols + j), b = a + 1, c = a + cols + 1, d = a + cols;
            AddQuad(*m, a, b, c, d);
        }
    return m;
}

MeshPtr Plane(float width, float depth, int divisionsX, int divisionsZ) {
    auto m = NewMesh("Plane");
    // At least one division each way, since the loops below divide by these counts.
    divisionsX = std::max(1, divisionsX);
    divisionsZ = std::max(1, divisionsZ);
    for (int z = 0; z <= divisionsZ; ++z)
        for (int x = 0; x <= divisionsX; ++x) {
            float u = float(x) / divisionsX, v = float(z) / divisionsZ;
            // Centred on the origin and facing up: width 4 with two divisions places columns at x
            // = -2, 0 and 2.
            AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    int cols = divisionsX + 1;
    for (int z = 0; z < divisionsZ; ++z)
        for (int x = 0; x < divisionsX; ++x) {
            uint32_t a = uint32_t(z * cols + x), b = a + 1, c = a + cols + 1, d = a + cols;
            AddQuad(*m, a, b, c, d);
        }
    return m;
}

MeshPtr Quad(float width, float height) {
    auto m = NewMesh("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    // The normals face -Z, so AddTriangle reverses the corner order a, b, c, whose cross product
    // points to +Z.
    uint32_t a = AddVertex(*m, {-w, -h, 0}, {0, 0, -1}, {0, 0});
    uint32_t b = AddVertex(*m, {w, -h, 0}, {0, 0, -1}, {1, 0});
    uint32_t c = AddVertex(*m, {w, h, 0}, {0, 0, -1}, {1, 1});
    uint32_t d = AddVertex(*m, {-w, h, 0}, {0, 0, -1}, {0, 1});
    AddQuad(*m, a, b, c, d);
    return m;
}

// `src` must be a different mesh from `dst`: the loop runs to the length of `src.positions`, which
// would grow with every vertex added.
void Append(Mesh& dst, const Mesh& src, const Matrix4& mtx, int submesh) {
    size_t before = dst.positions.size();
    bool wantColors = !dst.colors.empty() || !src.colors.empty();
    // Bring the destination's optional streams to full length before adding to them.
    dst.normals.resize(before, Vector3(0, 1, 0));
    dst.uvs.resize(before, Vector2(0));
    // Vertices without colours become white once either mesh has some; if neither does, the stream
    // stays empty.
    if (wantColors) dst.colors.resize(before, Color::White());
    // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns
    // the direction (1,1,0) into (0.5,1,0) before normalising. The matrix must be invertible, so
    // no axis may be scaled to zero.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(mtx)));
    for (size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(Vector3(mtx * Vector4(src.positions[i], 1)));
        dst.normals.push_back(src.hasNormals() ? Math::Normalized(nm * src.normals[i]) : Vector3(0, 1, 0));
        dst.uvs.push_back(src.hasUVs() ? src.uvs[i] : Vector2(0));
        if (wantColors)
            dst.colors.push_back(src.colors.size() == src.positions.size() ? src.colors[i] : Color::White());
    }
    if (submesh < 0) submesh = 0;
    // Skipped submeshes are created empty: asking for 3 on a mesh with one also adds 1 and 2.
    if (dst.submeshes.size() <= size_t(submesh)) dst.submeshes.resize(submesh + 1);
    // A mirroring matrix flips every triangle; swap two corners to keep faces outward.
    bool mirrored = glm::determinant(glm::mat3(mtx)) < 0;
    auto& out = dst.submeshes[submesh];
    // All source submeshes merge into the one chosen. Indices shift by the old vertex count, so
    // with 24 vertices already present, source index 5 becomes 29.
    for (auto& s : src.submeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            uint32_t a = s[i] + uint32_t(before), b = s[i + 1] + uint32_t(before),
                     c = s[i + 2] + uint32_t(before);
            if (mirrored) std::swap(b, c);
            out.insert(out.end(), {a, b, c});
        }
    dst.MarkChanged();
}

void Paint(Mesh& mesh, const Color& c) {
    mesh.colors.assign(mesh.positions.size(), c);
    mesh.MarkChanged();
}

// The stored winding decides the direction here, the reverse of AddTriangle, where the normals
// decide the winding. Vertices shared by several triangles are smoothed, while duplicated ones,
// such as box corners, see only their own faces and stay sharp.
void RecalculateNormals(Mesh& mesh) {
    mesh.normals.assign(mesh.positions.size(), Vector3(0));
    for (auto& s : mesh.submeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            auto &a = mesh.positions[s[i]], &b = mesh.positions[s[i + 1]], &c = mesh.positions[s[i + 2]];
            // Left unnormalised on purpose of weighting: the length is twice the triangle's area,
            // so larger faces pull a shared normal further.
            Vector3 n = glm::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k)
                mesh.normals[s[i + k]] += n;
        }
    for (auto& n : mesh.normals)
        n = Math::Normalized(n);
    mesh.MarkChanged();
}

} // namespace Engine::MeshBuilder
