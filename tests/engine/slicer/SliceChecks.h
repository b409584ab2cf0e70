#pragma once
// What every cut of a closed mesh must give, checked independently of the cutter: both halves
// closed and consistently wound with their caps, each half's volume equal to an exact clip of the
// input, each cap cancelling the projected area of its half's other triangles, and every position
// finite and on its side. Shared by the unit tests and the many-planes robustness run.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "SliceMeshes.h"
#include "engine/render/MeshBuilder.h"
#include "engine/slicer/MeshCutter.h"

namespace SliceChecks {

using namespace Engine;

// ---- closed meshes ----

// A closed solid made of unit cubes (scaled by `cell`) on a grid: one quad per face between a
// filled and an empty cell, each face with its own four vertices as real assets have them.
// Shapes must not touch along an edge only, or that edge would be used four times.
template <typename Filled>
Mesh Voxels(const char* name, int nx, int ny, int nz, float cell, Filled filled) {
    Mesh m;
    m.name = name;
    m.submeshes.resize(1);
    auto at = [&](int x, int y, int z) {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz && filled(x, y, z);
    };
    const int dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z) {
                if (!at(x, y, z)) continue;
                for (auto& d : dirs) {
                    if (at(x + d[0], y + d[1], z + d[2])) continue;
                    const Vector3 n{float(d[0]), float(d[1]), float(d[2])};
                    // Two axes spanning the face with cross(u, v) = n.
                    Vector3 u = std::abs(n.x) > 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
                    Vector3 v = glm::cross(n, u);
                    Vector3 c = (Vector3(float(x), float(y), float(z)) + Vector3(0.5f) + n * 0.5f);
                    uint32_t base = uint32_t(m.positions.size());
                    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                        m.positions.push_back((c + u * (0.5f * a) + v * (0.5f * b)) * cell);
                        m.normals.push_back(n);
                        m.uvs.push_back({a * 0.5f + 0.5f, b * 0.5f + 0.5f});
                    }
                    m.submeshes[0].insert(m.submeshes[0].end(),
                                          {base, base + 1, base + 2, base, base + 2, base + 3});
                }
            }
    return m;
}

// A body part as the figure builder makes it: a capsule from the engine's primitive builder,
// hung from its joint and squashed, with seams that match only to a few float steps.
inline Mesh FigurePart() {
    Mesh m;
    m.name = "figure part";
    MeshBuilder::Append(m, *MeshBuilder::Capsule(0.07f, 0.38f, 13, 2),
                        Math::TRS({0.02f, -0.19f, 0}, Math::Euler(0, 0, 8), {1, 1, 0.8f}));
    return m;
}

struct Subject {
    const char* name;
    Mesh mesh;
    // Seams split within float noise (the engine's builders) need a welding checker.
    float checkWeld = 0;
};

inline std::vector<Subject> ClosedMeshes() {
    using namespace SliceMeshes;
    return {
        {"sphere", Sphere(1, 12, 16)},
        {"torus", Torus(1, 0.35f, 24, 12)},
        {"box", Box({1, 1.5f, 0.75f}, 1)},
        {"subdivided cube", Box({1, 1, 1}, 4)},
        {"tube", Tube(1, 0.5f, 1, 16)},
        {"L-shape", Voxels("L-shape", 3, 3, 2, 0.5f, [](int x, int y, int) { return x == 0 || y == 0; })},
        {"stairs", Voxels("stairs", 4, 4, 2, 0.5f, [](int x, int y, int) { return y <= x; })},
        {"plate with holes", Voxels("plate with holes", 7, 1, 7, 0.25f,
                                    [](int x, int, int z) { return x % 2 == 0 || z % 2 == 0; })},
        {"figure part", FigurePart(), 5e-7f},
        {"engine sphere", *MeshBuilder::Sphere(0.5f, 16, 10), 5e-7f},
        {"engine torus", *MeshBuilder::Torus(0.5f, 0.15f, 24, 12), 5e-7f},
    };
}

// ---- plane families ----

enum class Family {
    Random,
    ThroughVertex,
    ThroughEdge,
    AlongFace,
    AxisThroughVertex,
    NearVertex,
    NearAxis,
    Count
};

inline const char* FamilyName(Family f) {
    static const char* names[] = {"random",
                                  "through a vertex",
                                  "through an edge",
                                  "along a face",
                                  "along an axis through a vertex",
                                  "near a vertex",
                                  "near an axis"};
    return names[int(f)];
}

inline Plane MakePlane(Family family, const Mesh& m, std::mt19937& rng, float epsilon) {
    std::uniform_real_distribution<float> u(-1, 1);
    auto direction = [&] {
        Vector3 n;
        do
            n = {u(rng), u(rng), u(rng)};
        while (glm::length(n) < 0.1f);
        return glm::normalize(n);
    };
    auto vertex = [&] { return m.positions[rng() % m.positions.size()]; };
    auto triangle = [&](uint32_t corner) {
        auto& idx = m.submeshes[0];
        size_t t = rng() % (idx.size() / 3);
        return m.positions[idx[3 * t + corner]];
    };
    auto axis = [&] {
        Vector3 a(0);
        a[rng() % 3] = (rng() & 1) ? 1.0f : -1.0f;
        return a;
    };
    Bounds b = m.bounds();
    switch (family) {
    case Family::Random:
        return Plane(direction(), b.center + Vector3(u(rng), u(rng), u(rng)) * b.extents * 0.9f);
    case Family::ThroughVertex:
        return Plane(direction(), vertex());
    case Family::ThroughEdge: {
        auto& idx = m.submeshes[0];
        size_t t = rng() % (idx.size() / 3);
        int k = int(rng() % 3);
        Vector3 a = m.positions[idx[3 * t + k]], c = m.positions[idx[3 * t + (k + 1) % 3]];
        Vector3 n = glm::cross(c - a, direction());
        if (glm::length(n) < 1e-6f) n = direction();
        return Plane(glm::normalize(n), a);
    }
    case Family::AlongFace: {
        auto& idx = m.submeshes[0];
        size_t t = rng() % (idx.size() / 3);
        Vector3 a = m.positions[idx[3 * t]], c1 = m.positions[idx[3 * t + 1]],
                c2 = m.positions[idx[3 * t + 2]];
        Vector3 n = glm::cross(c1 - a, c2 - a);
        if (glm::length(n) < 1e-12f) n = direction();
        n = glm::normalize(n) * ((rng() & 1) ? 1.0f : -1.0f);
        return Plane(n, a);
    }
    case Family::AxisThroughVertex:
        return Plane(axis(), vertex());
    case Family::NearVertex: {
        Vector3 n = (rng() & 1) ? direction() : axis();
        // Within twice the on-plane band, both sides of it, and right on its edge.
        float offsets[] = {epsilon,         -epsilon,        epsilon * 0.5f,
                           epsilon * 1.01f, epsilon * 0.99f, u(rng) * 2 * epsilon};
        return Plane(n, vertex() + n * offsets[rng() % 6]);
    }
    case Family::NearAxis: {
        float tilt = std::pow(10.0f, -1.0f - 6.0f * (u(rng) * 0.5f + 0.5f)); // 1e-7 .. 1e-1
        Vector3 n = glm::normalize(axis() + direction() * tilt);
        return Plane(n, (rng() & 1) ? vertex() : triangle(0) * 0.5f + triangle(1) * 0.5f);
    }
    default:
        return Plane();
    }
}

// ---- checks ----

// Vertex ids after welding: equal positions, or within `tolerance` where that is set.
inline std::vector<uint32_t> WeldIds(const Mesh& m, float tolerance) {
    const size_t n = m.positions.size();
    std::vector<uint32_t> order(n), id(n);
    std::iota(order.begin(), order.end(), 0u);
    auto key = [&](uint32_t i) {
        const Vector3& p = m.positions[i];
        return std::tuple(p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    for (size_t i = 0; i < n; ++i)
        id[order[i]] = order[i];
    if (tolerance <= 0) {
        for (size_t i = 1; i < n; ++i)
            if (key(order[i]) == key(order[i - 1])) id[order[i]] = id[order[i - 1]];
        return id;
    }
    // Sorted by x: neighbours within the tolerance are near in the order.
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && m.positions[order[j]].x - m.positions[order[i]].x <= tolerance; ++j)
            if (glm::distance(m.positions[order[i]], m.positions[order[j]]) <= tolerance)
                parent[find(order[j])] = find(order[i]);
    for (size_t i = 0; i < n; ++i)
        id[i] = find(uint32_t(i));
    return id;
}

struct EdgeReport {
    size_t open = 0;    // used a different number of times in each direction: a crack or a flip
    size_t pinched = 0; // used more than twice, as often each way
};

// Counts the edges that break "every undirected edge is used exactly twice, once in each
// direction". Triangles whose corners weld together are zero-area flaps (the engine's builders
// leave them at poles) and are left out. A half may be pinched along an edge that lies in the
// cutting plane (a plane tangent to a hole's wall along an edge: the half's two sides touch
// there, four faces meet); given `plane`, such edges are allowed, and along `earlier` too: a half
// pinched along its first cut stays pinched there when it is cut again.
inline EdgeReport Edges(const Mesh& m, float tolerance = 0, const Plane* plane = nullptr, float epsilon = 0,
                        const Plane* earlier = nullptr) {
    auto w = WeldIds(m, tolerance);
    std::vector<std::pair<uint64_t, int>> edges; // (undirected key, +1 or -1 by direction)
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            uint32_t c[3] = {w[sub[i]], w[sub[i + 1]], w[sub[i + 2]]};
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
            for (int k = 0; k < 3; ++k) {
                uint32_t a = c[k], b = c[(k + 1) % 3];
                edges.push_back({(uint64_t(std::min(a, b)) << 32) | std::max(a, b), a < b ? 1 : -1});
            }
        }
    std::sort(edges.begin(), edges.end());
    EdgeReport r;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        int net = 0;
        while (j < edges.size() && edges[j].first == edges[i].first)
            net += edges[j++].second;
        if (net != 0) {
            ++r.open;
        } else if (j - i > 2) {
            auto on = [&](const Plane* p, uint32_t v) {
                return p && std::abs(p->GetDistanceToPoint(m.positions[v])) <= epsilon * 1.01f;
            };
            const uint32_t a = uint32_t(edges[i].first >> 32), b = uint32_t(edges[i].first & 0xFFFFFFFFu);
            if (!(on(plane, a) && on(plane, b)) && !(on(earlier, a) && on(earlier, b))) ++r.pinched;
        }
        i = j;
    }
    return r;
}

inline size_t OpenEdges(const Mesh& m, float tolerance = 0) {
    EdgeReport r = Edges(m, tolerance);
    return r.open + r.pinched;
}

// Volume of the part of `m` on one side of the plane (negative side when `negative`), from the
// input triangles clipped in double precision. Measured from a point on the plane, where the
// cut surface adds nothing, so no cap is needed.
inline double ClippedVolume(const Mesh& m, const Plane& plane, bool negative) {
    const glm::dvec3 n(plane.normal);
    const double d0 = plane.distance;
    const glm::dvec3 origin = -n * d0 / glm::dot(n, n);
    const double sign = negative ? -1.0 : 1.0;
    double v = 0;
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            glm::dvec3 in[3];
            double d[3];
            for (int k = 0; k < 3; ++k) {
                in[k] = glm::dvec3(m.positions[sub[i + k]]) - origin;
                d[k] = sign * (glm::dot(n, in[k]));
            }
            glm::dvec3 poly[4];
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                int l = (k + 1) % 3;
                if (d[k] >= 0) poly[count++] = in[k];
                if ((d[k] >= 0) != (d[l] >= 0))
                    poly[count++] = in[k] + (in[l] - in[k]) * (d[k] / (d[k] - d[l]));
            }
            for (int k = 1; k + 1 < count; ++k)
                v += glm::dot(poly[0], glm::cross(poly[k], poly[k + 1])) / 6.0;
        }
    return v;
}

inline double VolumeFrom(const Mesh& m, const glm::dvec3& origin) {
    double v = 0;
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            glm::dvec3 a = glm::dvec3(m.positions[sub[i]]) - origin,
                       b = glm::dvec3(m.positions[sub[i + 1]]) - origin,
                       c = glm::dvec3(m.positions[sub[i + 2]]) - origin;
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    return v;
}

// Checks one cut; empty when every property holds, else the first fault found.
inline std::string CheckCut(const Mesh& in, const Plane& plane, const Mesh& neg, const Mesh& pos,
                            float epsilon, float weldTolerance = 0, const Plane* earlier = nullptr) {
    const size_t cap = in.submeshes.size();
    if (neg.submeshes.size() != cap + 1 || pos.submeshes.size() != cap + 1) return "cap sub-mesh missing";
    Bounds b = in.bounds();
    const double scale = std::max({double(b.extents.x), double(b.extents.y), double(b.extents.z), 1e-6});
    const double whole = std::abs(VolumeFrom(in, glm::dvec3(b.center)));
    const glm::dvec3 n(plane.normal);
    // Away from the plane, where a missing or misplaced cap changes the measured volume.
    const glm::dvec3 far = glm::dvec3(b.center) + n * (3 * scale) + glm::dvec3(0.31, -0.17, 0.23) * scale;
    double bandArea = 0, crossArea = 0;
    for (auto& sub : in.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            glm::dvec3 a(in.positions[sub[i]]), bb(in.positions[sub[i + 1]]), c(in.positions[sub[i + 2]]);
            auto d = [&](const glm::dvec3& p) { return glm::dot(n, p) + plane.distance; };
            const double da = d(a), db = d(bb), dc = d(c);
            const double area = 0.5 * glm::length(glm::cross(bb - a, c - a));
            if (std::min({std::abs(da), std::abs(db), std::abs(dc)}) <= 2 * epsilon) bandArea += area;
            if (std::min({da, db, dc}) < 0 && std::max({da, db, dc}) > 0) crossArea += area;
        }
    // Cut points within the cutter's weld of each other are one point, which may move each of
    // them off its own face by up to that distance.
    const double weld = CutSettings{}.weldDistance;
    for (const Mesh* m : {&neg, &pos}) {
        const bool isNeg = m == &neg;
        const char* half = isNeg ? "negative half" : "positive half";
        for (auto& p : m->positions) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return std::string(half) + ": position not finite";
            double d = glm::dot(n, glm::dvec3(p)) + plane.distance;
            if ((isNeg ? d : -d) > epsilon * 1.01 + 1e-6 * scale)
                return std::string(half) + ": position on the wrong side";
        }
        EdgeReport edges = Edges(*m, weldTolerance, &plane, epsilon, earlier);
        if (edges.open) return std::string(half) + ": " + std::to_string(edges.open) + " open edges";
        if (edges.pinched)
            return std::string(half) + ": " + std::to_string(edges.pinched) + " edges used more than twice";
        auto w = WeldIds(*m, weldTolerance);
        double sideArea = 0, sideAbs = 0, capArea = 0;
        for (size_t s = 0; s < m->submeshes.size(); ++s) {
            auto& idx = m->submeshes[s];
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                uint32_t a = idx[i], bb = idx[i + 1], c = idx[i + 2];
                if (w[a] == w[bb] || w[bb] == w[c] || w[a] == w[c]) {
                    if (s == cap) return std::string(half) + ": collapsed cap triangle";
                    continue; // a flap of the input's own
                }
                glm::dvec3 pa(m->positions[a]), pb(m->positions[bb]), pc(m->positions[c]);
                double proj = glm::dot(glm::cross(pb - pa, pc - pa), n) * 0.5;
                if (s == cap) {
                    capArea += proj;
                    // Slivers may lean either way by float noise (about 1e-7 of the mesh's size
                    // times their longest side), and by up to epsilon in width where the cap
                    // meets corners within the on-plane band: those corners count as on the
                    // plane, which moves the section through them by up to that much. Anything
                    // more faces the wrong way.
                    double longest =
                        std::max({glm::length(pb - pa), glm::length(pc - pb), glm::length(pa - pc)});
                    if ((isNeg ? proj : -proj) < -(1e-6 * scale + 0.5 * epsilon) * longest)
                        return std::string(half) + ": cap triangle faces inwards";
                } else {
                    sideArea += proj;
                    sideAbs += std::abs(proj);
                }
            }
        }
        if (std::abs(sideArea + capArea) > 1e-5 * sideAbs + 1e-9 * scale * scale)
            return std::string(half) + ": cap area " + std::to_string(capArea) + " does not cancel " +
                   std::to_string(sideArea);
        const double got = VolumeFrom(*m, far), want = ClippedVolume(in, plane, isNeg);
        // Corners within the on-plane band count as on the plane, which may move the surface by
        // up to epsilon over the cap and over the triangles reaching into the band; welded cut
        // points move the triangles they split by up to the weld.
        if (std::abs(got - want) >
            1e-4 * whole + 2.0 * epsilon * (std::abs(capArea) + bandArea) + weld * crossArea)
            return std::string(half) + ": volume " + std::to_string(got) + " != clipped " +
                   std::to_string(want) + " of " + std::to_string(whole);
    }
    return {};
}

} // namespace SliceChecks
