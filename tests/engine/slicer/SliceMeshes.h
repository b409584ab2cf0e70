#pragma once
// Closed meshes for the slicer's tests and benchmark. Seams (UV and normal breaks) are duplicated
// vertices at bit-identical positions, as real assets have them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/Mesh.h"

namespace SliceMeshes {

using Engine::Mesh;
using Engine::Vector2;
using Engine::Vector3;

constexpr float kTau = 6.28318530717958647692f;

inline void AddQuadGrid(Mesh& m, Vector3 origin, Vector3 du, Vector3 dv, int n) {
    uint32_t base = uint32_t(m.positions.size());
    Vector3 normal = glm::normalize(glm::cross(du, dv));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            m.positions.push_back(origin + du * (float(i) / n) + dv * (float(j) / n));
            m.normals.push_back(normal);
            m.uvs.push_back({float(i) / n, float(j) / n});
        }
    auto& idx = m.submeshes[0];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            uint32_t a = base + j * (n + 1) + i, b = a + 1, c = a + (n + 1), d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
}

// Axis-aligned box centred on the origin, each face an n x n grid (so planes through grid lines
// pass exactly through vertices).
inline Mesh Box(Vector3 size = {1, 1, 1}, int n = 4) {
    Mesh m;
    m.name = "box";
    m.submeshes.resize(1);
    Vector3 h = size * 0.5f;
    // Each face spanned so that cross(du, dv) points outwards.
    AddQuadGrid(m, {-h.x, -h.y, -h.z}, {0, size.y, 0}, {size.x, 0, 0}, n); // -z
    AddQuadGrid(m, {-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, size.y, 0}, n);  // +z
    AddQuadGrid(m, {-h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}, n); // -x
    AddQuadGrid(m, {h.x, -h.y, -h.z}, {0, size.y, 0}, {0, 0, size.z}, n);  // +x
    AddQuadGrid(m, {-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}, n); // -y
    AddQuadGrid(m, {-h.x, h.y, -h.z}, {0, 0, size.z}, {size.x, 0, 0}, n);  // +y
    return m;
}

// Surface of revolution around +y from a profile (radius, height) running from bottom to top.
// Angles use index modulo segments so the seam column is bit-identical to the first.
inline Mesh Revolve(const std::vector<Vector2>& profile, int segments, bool closedProfile) {
    Mesh m;
    m.submeshes.resize(1);
    const int rows = int(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = kTau * float(s % segments) / segments;
            float c = std::cos(a), sn = std::sin(a);
            // Profiles starting or ending on the axis give bit-identical pole points.
            float rad = profile[r].x;
            m.positions.push_back({rad * c, profile[r].y, rad * sn});
            Vector2 tangent = profile[std::min(r + 1, rows - 1)] - profile[std::max(r - 1, 0)];
            Vector3 n(tangent.y * c, -tangent.x, tangent.y * sn);
            m.normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : Vector3(0, 1, 0));
            m.uvs.push_back({float(s) / segments, float(r) / (rows - 1)});
        }
    auto& idx = m.submeshes[0];
    const int rowCount = closedProfile ? rows - 1 : rows - 1;
    for (int r = 0; r < rowCount; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + (segments + 1), d = c + 1;
            // Outward for a profile going up with positive radius: faces along cross(b-a, c-a).
            bool bottomPole = profile[r].x == 0, topPole = profile[r + 1].x == 0;
            if (!bottomPole) idx.insert(idx.end(), {a, c, b});
            if (!topPole) idx.insert(idx.end(), {b, c, d});
        }
    return m;
}

inline Mesh Sphere(float radius, int rings, int segments) {
    std::vector<Vector2> prof;
    for (int r = 0; r <= rings; ++r) {
        float a = kTau * 0.5f * float(r) / rings - kTau * 0.25f;
        float x = r == 0 || r == rings ? 0.0f : radius * std::cos(a);
        float y = r == 0 ? -radius : r == rings ? radius : radius * std::sin(a);
        // Even ring counts put an exact ring of vertices on y = 0.
        if (2 * r == rings) y = 0;
        prof.push_back({x, y});
    }
    Mesh m = Revolve(prof, segments, false);
    m.name = "sphere";
    return m;
}

// Torus around +y: major radius R, tube radius r. Cut by y = 0 it gives two loops, one inside
// the other.
inline Mesh Torus(float R, float r, int major, int minor) {
    Mesh m;
    m.name = "torus";
    m.submeshes.resize(1);
    for (int i = 0; i <= major; ++i)
        for (int j = 0; j <= minor; ++j) {
            float u = kTau * float(i % major) / major, v = kTau * float(j % minor) / minor;
            float cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
            m.positions.push_back({(R + r * cv) * cu, r * sv, (R + r * cv) * su});
            m.normals.push_back({cv * cu, sv, cv * su});
            m.uvs.push_back({float(i) / major, float(j) / minor});
        }
    auto& idx = m.submeshes[0];
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            uint32_t a = i * (minor + 1) + j, b = a + 1, c = a + (minor + 1), d = c + 1;
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
    return m;
}

// A thick tube along y (a hole right through it): outer wall, inner wall, top and bottom rings.
inline Mesh Tube(float outer, float inner, float height, int segments) {
    float h = height * 0.5f;
    std::vector<Vector2> prof = {{inner, h}, {inner, -h}, {outer, -h}, {outer, h}, {inner, h}};
    // Split the profile at its corners so each face has its own normals.
    Mesh m;
    m.name = "tube";
    m.submeshes.resize(1);
    for (int k = 0; k < 4; ++k) {
        Mesh part = Revolve({prof[k], prof[k + 1]}, segments, false);
        uint32_t base = uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), part.positions.begin(), part.positions.end());
        m.normals.insert(m.normals.end(), part.normals.begin(), part.normals.end());
        m.uvs.insert(m.uvs.end(), part.uvs.begin(), part.uvs.end());
        for (uint32_t i : part.submeshes[0])
            m.submeshes[0].push_back(base + i);
    }
    return m;
}

// A capsule limb along y with two bones (lower and upper half), as a character part is.
inline Mesh Limb(float radius, float length, int rings, int segments) {
    std::vector<Vector2> prof;
    int cap = rings / 2;
    for (int r = 0; r <= cap; ++r) {
        float a = kTau * 0.25f * float(r) / cap;
        prof.push_back({r == 0 ? 0.0f : radius * std::sin(a), -length * 0.5f - radius * std::cos(a)});
    }
    for (int r = 0; r <= cap; ++r) {
        float a = kTau * 0.25f * float(r) / cap;
        prof.push_back({r == cap ? 0.0f : radius * std::cos(a), length * 0.5f + radius * std::sin(a)});
    }
    Mesh m = Revolve(prof, segments, false);
    m.name = "limb";
    float top = length * 0.5f + radius;
    for (auto& p : m.positions) {
        Engine::BoneWeight w;
        float t = std::clamp((p.y + top) / (2 * top), 0.0f, 1.0f);
        w.index = {0, 1, 0, 0};
        w.weight = {1 - t, t, 0, 0};
        m.boneWeights.push_back(w);
    }
    m.bindPoses = {Engine::Matrix4(1), Engine::Matrix4(1)};
    return m;
}

// Closed cylinder along y: one row of side quads and a fan at each end.
inline Mesh Cylinder(float radius, float height, int segments) {
    float h = height * 0.5f;
    Mesh m = Revolve({{0, -h}, {radius, -h}, {radius, h}, {0, h}}, segments, false);
    m.name = "cylinder";
    return m;
}

// Prism along y over a closed counter-clockwise outline that is star-shaped from (0, 0): side
// walls plus a fan at each end, every corner with its own normals as real assets have them.
inline Mesh Prism(const std::vector<Vector2>& outline, float height) {
    Mesh m;
    m.name = "prism";
    m.submeshes.resize(1);
    auto& idx = m.submeshes[0];
    const float h = height * 0.5f;
    const uint32_t n = uint32_t(outline.size());
    for (float y : {-h, h}) {
        uint32_t centre = uint32_t(m.positions.size());
        Vector3 normal(0, y > 0 ? 1.0f : -1.0f, 0);
        m.positions.push_back({0, y, 0});
        for (auto& p : outline)
            m.positions.push_back({p.x, y, -p.y});
        for (uint32_t i = 0; i <= n; ++i) {
            m.normals.push_back(normal);
            m.uvs.push_back({0, 0});
        }
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % n;
            // Outline counter-clockwise in (x, -z) seen from +y.
            if (y > 0)
                idx.insert(idx.end(), {centre, a, b});
            else
                idx.insert(idx.end(), {centre, b, a});
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const Vector2 a2 = outline[i], b2 = outline[(i + 1) % n];
        uint32_t base = uint32_t(m.positions.size());
        Vector2 d = b2 - a2;
        Vector3 normal = glm::normalize(Vector3(d.y, 0, d.x));
        m.positions.insert(m.positions.end(),
                           {{a2.x, -h, -a2.y}, {b2.x, -h, -b2.y}, {b2.x, h, -b2.y}, {a2.x, h, -a2.y}});
        for (int k = 0; k < 4; ++k) {
            m.normals.push_back(normal);
            m.uvs.push_back({0, 0});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// A gear outline of `teeth` trapezoid teeth: four corners each, the two at the root reflex.
inline std::vector<Vector2> GearOutline(int teeth, float root, float tip) {
    std::vector<Vector2> out;
    const float step = kTau / float(teeth);
    for (int i = 0; i < teeth; ++i) {
        float a = step * float(i);
        for (auto [r, f] : {std::pair{root, 0.0f}, {tip, 0.15f}, {tip, 0.35f}, {root, 0.5f}})
            out.push_back({r * std::cos(a + f * step), r * std::sin(a + f * step)});
    }
    return out;
}

// A slab lying in x-z (thickness along y) made of cells x cells unit squares; with `holeSegments`
// > 0 every cell has a round hole of that many sides right through it. Cut across y, the section
// is a rectangle with cells^2 holes. Cell corners and edge points are shared bit for bit.
inline Mesh Slab(int cells, float thickness, int holeSegments, int edgePoints = 4) {
    Mesh m;
    m.name = holeSegments > 0 ? "slab with holes" : "slab";
    m.submeshes.resize(1);
    auto& idx = m.submeshes[0];
    const float h = thickness * 0.5f;
    // Points around a unit cell's border, counter-clockwise in (x, z), as offsets from the cell
    // centre; multiples of 1/edgePoints, so neighbours share them bit for bit.
    std::vector<Vector2> border;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < edgePoints; ++k) {
            float t = -0.5f + float(k) / float(edgePoints);
            Vector2 p = side == 0   ? Vector2(t, -0.5f)
                        : side == 1 ? Vector2(0.5f, t)
                        : side == 2 ? Vector2(-t, 0.5f)
                                    : Vector2(-0.5f, -t);
            border.push_back(p);
        }
    const int B = int(border.size());
    auto vert = [&](Vector3 p, Vector3 n) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({p.x, p.z});
        return uint32_t(m.positions.size() - 1);
    };
    const float radius = 0.3f;
    for (int cz = 0; cz < cells; ++cz)
        for (int cx = 0; cx < cells; ++cx) {
            Vector2 c(float(cx) + 0.5f, float(cz) + 0.5f);
            for (float y : {-h, h}) {
                Vector3 n(0, y > 0 ? 1.0f : -1.0f, 0);
                std::vector<uint32_t> outer, inner;
                for (auto& b : border)
                    outer.push_back(vert({c.x + b.x, y, c.y + b.y}, n));
                if (holeSegments > 0) {
                    // One inner point per border point, on the circle at the same angle.
                    for (auto& b : border) {
                        Vector2 d = glm::normalize(b) * radius;
                        inner.push_back(vert({c.x + d.x, y, c.y + d.y}, n));
                    }
                } else {
                    inner.push_back(vert({c.x, y, c.y}, n));
                }
                for (int k = 0; k < B; ++k) {
                    uint32_t a = outer[k], b = outer[(k + 1) % B];
                    // Border runs counter-clockwise in (x, z), which faces -y.
                    if (holeSegments > 0) {
                        uint32_t ia = inner[k], ib = inner[(k + 1) % B];
                        if (y < 0)
                            idx.insert(idx.end(), {a, b, ib, a, ib, ia});
                        else
                            idx.insert(idx.end(), {a, ib, b, a, ia, ib});
                    } else {
                        if (y < 0)
                            idx.insert(idx.end(), {a, b, inner[0]});
                        else
                            idx.insert(idx.end(), {a, inner[0], b});
                    }
                }
            }
            if (holeSegments > 0) {
                // The hole's wall faces its axis.
                for (int k = 0; k < B; ++k) {
                    Vector2 da = glm::normalize(border[k]) * radius,
                            db = glm::normalize(border[(k + 1) % B]) * radius;
                    uint32_t a0 = vert({c.x + da.x, -h, c.y + da.y}, {-da.x, 0, -da.y});
                    uint32_t b0 = vert({c.x + db.x, -h, c.y + db.y}, {-db.x, 0, -db.y});
                    uint32_t b1 = vert({c.x + db.x, h, c.y + db.y}, {-db.x, 0, -db.y});
                    uint32_t a1 = vert({c.x + da.x, h, c.y + da.y}, {-da.x, 0, -da.y});
                    idx.insert(idx.end(), {a0, b1, a1, a0, b0, b1});
                }
            }
        }
    // Outer walls along the slab's border.
    auto wall = [&](Vector2 a, Vector2 b) {
        Vector2 d = b - a;
        Vector3 n(d.y, 0, -d.x);
        uint32_t a0 = vert({a.x, -h, a.y}, n), b0 = vert({b.x, -h, b.y}, n);
        uint32_t b1 = vert({b.x, h, b.y}, n), a1 = vert({a.x, h, a.y}, n);
        idx.insert(idx.end(), {a0, b1, b0, a0, a1, b1});
    };
    for (int cell = 0; cell < cells; ++cell) {
        Vector2 lo(float(cell) + 0.5f, 0.5f), hi(float(cell) + 0.5f, float(cells - 1) + 0.5f);
        Vector2 left(0.5f, float(cell) + 0.5f), right(float(cells - 1) + 0.5f, float(cell) + 0.5f);
        for (int k = 0; k < edgePoints; ++k) {
            wall(lo + border[k], lo + border[k + 1 == B ? 0 : k + 1]);
            wall(right + border[edgePoints + k], right + border[(edgePoints + k + 1) % B]);
            wall(hi + border[2 * edgePoints + k], hi + border[(2 * edgePoints + k + 1) % B]);
            wall(left + border[3 * edgePoints + k], left + border[(3 * edgePoints + k + 1) % B]);
        }
    }
    return m;
}

// ---- measurements ----

struct WeldedKey {
    float x, y, z;
    bool operator<(const WeldedKey& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
};

// Vertex ids after welding equal positions.
inline std::vector<uint32_t> Weld(const Mesh& m) {
    std::map<WeldedKey, uint32_t> ids;
    std::vector<uint32_t> out;
    out.reserve(m.positions.size());
    for (auto& p : m.positions) {
        WeldedKey k{p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z};
        out.push_back(ids.emplace(k, uint32_t(ids.size())).first->second);
    }
    return out;
}

// Every edge is used exactly once in each direction: closed and consistently wound. Returns the
// number of edges that break the rule.
inline size_t OpenEdges(const Mesh& m) {
    auto w = Weld(m);
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
            for (int k = 0; k < 3; ++k)
                ++directed[{w[sub[i + k]], w[sub[i + (k + 1) % 3]]}];
    size_t bad = 0;
    for (auto& [e, count] : directed) {
        auto it = directed.find({e.second, e.first});
        if (count != 1 || it == directed.end() || it->second != 1) ++bad;
    }
    return bad;
}

inline double Volume(const Mesh& m) {
    double v = 0;
    for (auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            glm::dvec3 a = m.positions[sub[i]], b = m.positions[sub[i + 1]], c = m.positions[sub[i + 2]];
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    return v;
}

inline double Area(const Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    glm::dvec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    return 0.5 * glm::length(glm::cross(pb - pa, pc - pa));
}

} // namespace SliceMeshes
