#pragma once
// Cuts an indexed triangle mesh by a plane into its negative and positive halves, closing each
// half with a cap sub-mesh appended after the mesh's own sub-meshes. Plain data in, plain data
// out: no engine objects, no GL, so any thread may run it. One cutter per thread; it keeps its
// working memory between cuts, so a steady-state cut into reused output meshes allocates nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Mesh.h"

namespace Engine {

enum class CutOutcome : uint8_t {
    Cut,         // both halves written
    AllNegative, // nothing on the positive side, or a plane without a direction; outputs untouched
    AllPositive, // nothing on the negative side; outputs untouched
    BadInput,    // indices or bone indices out of range, or a position that is not finite; see
                 // MeshCutter::error(). The outputs may have been written.
};

struct CutSettings {
    // Vertices closer to the plane than this (in plane-space units) count as lying on it, so a
    // cut through a vertex reuses it instead of making a sliver next to it.
    float epsilon = 1e-5f;
    Color capColor = Color::White();
    // Open meshes (a character part with a gap) give open cut chains; closing them straight
    // across gives a cap instead of a hole.
    bool closeOpenChains = true;
    // Vertices closer than this (plane-space units) are one point to the cut. Meshes split their
    // vertices along UV and normal seams, and builders that compute both copies separately leave
    // them a few float steps apart; without the weld the two sides of a seam never meet and the
    // cap stays open there. The cutter welds rather than trusting every mesh source to: skinned
    // figures, content meshes and earlier cut halves all reach it, and it only needs to weld the
    // few vertices the plane touches, in scratch memory, at no cost to the rest of the cut.
    // Positions of welded vertices on the cut come out identical on both halves. 0 turns it off.
    float weldDistance = 1e-6f;
};

struct CutStats {
    uint32_t splitTriangles = 0;
    uint32_t capPoints = 0;
    uint32_t capLoops = 0; // outer loops
    uint32_t capHoles = 0;
    uint32_t capTriangles = 0;
};

class MeshCutter {
public:
    MeshCutter();
    ~MeshCutter();
    MeshCutter(const MeshCutter&) = delete;
    MeshCutter& operator=(const MeshCutter&) = delete;

    // `plane` lives in the space the mesh is classified in: mesh space for a rigid mesh, or the
    // space `skin` poses it into (one mesh-to-plane-space matrix per bone, weighted by the
    // mesh's bone weights). Outputs carry the mesh's own (unposed) vertex data. The cap is the
    // last sub-mesh of each half; the negative half's cap faces along the plane normal.
    CutOutcome Cut(const Mesh& mesh, const Plane& plane, Mesh& negative, Mesh& positive,
                   std::span<const Matrix4> skin = {});

    const std::string& error() const { return _error; }
    const CutStats& stats() const { return _stats; }

    CutSettings settings;

private:
    struct Scratch;
    std::unique_ptr<Scratch> _s;
    std::string _error;
    CutStats _stats;
};

// The world plane expressed in the space of a mesh drawn with `meshToWorld`, normal unit length.
Plane PlaneToMeshSpace(const Plane& worldPlane, const Matrix4& meshToWorld);

// Mixes two sets of four bone influences, keeping the four strongest, weights summing to one.
BoneWeight BlendBoneWeights(const BoneWeight& a, const BoneWeight& b, float t);

} // namespace Engine
