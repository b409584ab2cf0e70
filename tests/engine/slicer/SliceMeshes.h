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
