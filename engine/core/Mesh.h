#pragma once
// Mesh data shared by the renderer, the slicer, physics mesh colliders and the primitive builders.
// Plain CPU data, no GL: vertex streams of equal length (normals, uvs and bone weights optional:
// empty or the same length as positions) and one index list per sub-mesh (material slot).
// Triangles face along cross(b - a, c - a).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

struct BoneWeight {
    std::array<uint16_t, 4> index{0, 0, 0, 0};
    std::array<float, 4> weight{1, 0, 0, 0};
};

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4> bindPoses; // one per bone, when skinned
    std::vector<std::vector<uint32_t>> submeshes;

    // Moved by anyone who edits the data, so GPU copies know to re-upload. Versions are unique
    // across all meshes (a new mesh at a dead one's address is never taken for it).
    uint64_t version = NextVersion();

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const {
        size_t n = 0;
        for (auto& s : submeshes)
            n += s.size() / 3;
        return n;
    }
    bool hasNormals() const { return normals.size() == positions.size(); }
    bool hasUVs() const { return uvs.size() == positions.size(); }
    bool hasBoneWeights() const { return boneWeights.size() == positions.size(); }
    Bounds bounds() const {
        if (positions.empty()) return {};
        Vector3 mn = positions[0], mx = positions[0];
        for (auto& p : positions) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        return Bounds::FromMinMax(mn, mx);
    }
    void MarkChanged() { version = NextVersion(); }
    static uint64_t NextVersion() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace Engine
