/*
 * Turns a figure spec into a rest skeleton, a closed skinned mesh and a hierarchy of game objects.
 * MakeFigureSkeleton places the joints, MakeBody hangs capsules on them, and BuildFigureMesh
 * samples their blended distance on a grid, contours and smooths it, then derives normals,
 * weights, submeshes and bind poses. BuildFigure takes its transforms from the same skeleton code,
 * so a mesh passed in fits only when its spec had the same proportions and bones. Per-bone arrays
 * are indexed by FigureBones number, with unused bones keeping their place.
 */
#include "engine/render/FigureBuilder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Engine {
using namespace FigureBones;

// Fills the local pose in 1.8 m units, scales the positions by height, then chains the locals into
// figure space matrices. Unused bones get entries too, because a capsule of one bone may end at
// the joint of a bone that is left out.
FigureSkeleton MakeFigureSkeleton(const FigureSpec& f) {
    FigureSkeleton k;
    for (auto& q : k.localRotation)
        q = Quaternion(1, 0, 0, 0);
    k.localPosition[Hips] = {0, f.hipsHeight, 0};
    k.localPosition[Spine] = {0, f.spine, 0};
    k.localPosition[Chest] = {0, f.chest, 0};
    k.localPosition[Neck] = {0, f.neck, 0};
    k.localPosition[Head] = {0, f.neckLength, 0};
    // Left is -X for a figure facing +Z.
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? -1.0f : 1.0f;
        // The offsets sh + 1 to sh + 3 and leg + 1 to leg + 2 walk down the limb, so the enum must
        // keep each limb's bones consecutive, from the body outwards.
        int sh = side == 0 ? ShoulderL : ShoulderR;
        k.localPosition[sh] = {sx * f.shoulderWidth, f.shoulderHeight, 0};
        k.localPosition[sh + 1] = {sx * f.shoulderLength, 0, 0};
        // The arm hangs along its bone's -Y, turned out from the body about the forward axis.
        k.localRotation[sh + 1] = glm::angleAxis(glm::radians(f.armSpread) * sx, Vector3(0, 0, 1));
        k.localPosition[sh + 2] = {0, -f.upperArm, 0};
        k.localPosition[sh + 3] = {0, -f.lowerArm, 0};
        int leg = side == 0 ? UpperLegL : UpperLegR;
        k.localPosition[leg] = {sx * f.legSpread, -0.05f, 0};
        // The lower leg adds no rotation, so the foot can cancel this lean alone; a rotation added
        // at the knee would have to be undone there too.
        k.localRotation[leg] = glm::angleAxis(glm::radians(2.5f) * sx, Vector3(0, 0, 1));
        k.localPosition[leg + 1] = {0, -f.upperLeg, 0};
        k.localPosition[leg + 2] = {0, -f.lowerLeg, 0};
        // Feet stay level whatever the leg's lean.
        k.localRotation[leg + 2] = glm::inverse(k.localRotation[leg]);
    }
    float s = f.height / 1.8f;
    for (auto& p : k.localPosition)
        p *= s;
    // A part of the skeleton hangs from its top bone, which sits on the figure's root.
    int top = f.TopBone();
    // The offset to a missing parent is dropped while the rotation stays, so an arm starting at
    // UpperArm.R sits on the root but keeps its spread.
    if (top != Hips) k.localPosition[size_t(top)] = Vector3(0);
    // Ascending order works because a parent's number is lower than its child's, so
    // rest[Parent(b)] is already final when it is read.
    for (int b = 0; b < Count; ++b) {
        Matrix4 local = glm::translate(Matrix4(1), k.localPosition[b]) * glm::mat4_cast(k.localRotation[b]);
        k.rest[b] = Parent(b) < 0 || b == top ? local : k.rest[Parent(b)] * local;
    }
    return k;
}

namespace {

// A tapered capsule from a to b, radius ra at a and rb at b, squashed per axis by `scale` (figure
// axes) so trunks are flatter front to back than across.
struct Part {
    int bone;
    Vector3 a, b;
    float ra, rb;
    Vector3 scale{1};
};

float PartDistance(const Part& p, const Vector3& x) {
    Vector3 ab = p.b - p.a;
    float len2 = glm::dot(ab, ab);
    // A zero-length part, such as the head, would divide by zero; t = 0 makes it an ellipsoid
    // around a.
    float t = len2 > 1e-12f ? std::clamp(glm::dot(x - p.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vector3 off = (x - (p.a + ab * t)) / p.scale;
    // The smallest scale keeps the squash from overstating the distance, and the zero surface
    // stays put. With scale (1, 1, 0.72) and radius 0.16, a point 0.2 out along x gives (0.2 -
    // 0.16) * 0.72 = 0.0288, where the real gap is 0.04.
    float m = std::min({p.scale.x, p.scale.y, p.scale.z});
    return (glm::length(off) - (p.ra + (p.rb - p.ra) * t)) * m;
}

// Polynomial smooth minimum: equal to min() once the two are more than k apart.
float SmoothMin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    // At a = b, h is 1 and the result drops k / 4 below both: with k = 0.035, two surfaces meeting
    // there swell by about 0.009.
    float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

struct Body {
    std::vector<Part> parts;
    float blend = 0;
    float Eval(const Vector3& x) const {
        float d = 1e9f;
        for (const Part& p : parts)
            d = SmoothMin(d, PartDistance(p, x), blend);
        return d;
    }
    // Central differences with a step of e. The result points outward but is not unit length, as
    // squashed parts grow more slowly along some axes, so callers must divide by its squared
    // length or normalise it.
    Vector3 Gradient(const Vector3& x, float e) const {
        Vector3 g(Eval(x + Vector3(e, 0, 0)) - Eval(x - Vector3(e, 0, 0)),
                  Eval(x + Vector3(0, e, 0)) - Eval(x - Vector3(0, e, 0)),
                  Eval(x + Vector3(0, 0, e)) - Eval(x - Vector3(0, 0, e)));
        return g / (2 * e);
    }
};

// Positions passed to add are already scaled, since joints come from the rest matrices and loose
// offsets carry s, while radii are passed unscaled and multiplied inside add. Mixing the two up
// would show only at heights other than 1.8 m.
Body MakeBody(const FigureSpec& f, const FigureSkeleton& k) {
    float s = f.height / 1.8f;
    auto J = [&](int b) { return Vector3(k.rest[b][3]); };
    auto Along = [&](int b, float d) { return Vector3(k.rest[b] * Vector4(0, -d, 0, 1)); };
    Vector3 trunk(1, 1, f.depthScale);
    Body body;
    body.blend = f.blend * s;
    auto add = [&](int bone, Vector3 a, Vector3 b, float ra, float rb, Vector3 scale = Vector3(1)) {
        if (f.Uses(bone)) body.parts.push_back({bone, a, b, ra * s, rb * s, scale});
    };
    // Pelvis across the hip joints, then the trunk up to the shoulders.
    Vector3 hips = J(Hips);
    float pelvis = f.legSpread * s * 0.8f;
    add(Hips, hips + Vector3(-pelvis, -0.02f * s, 0), hips + Vector3(pelvis, -0.02f * s, 0),
        f.hipsRadius * 0.85f, f.hipsRadius * 0.85f, trunk);
    add(Hips, hips, J(Spine), f.hipsRadius, f.waistRadius, trunk);
    add(Spine, J(Spine), J(Chest), f.waistRadius, f.waistRadius * 1.08f, trunk);
    add(Chest, J(Chest), J(Chest) + Vector3(0, f.shoulderHeight * 0.75f * s, 0), f.chestRadius,
        f.chestRadius * 0.95f, trunk);
    add(Neck, J(Neck) - Vector3(0, 0.03f * s, 0), J(Head) + Vector3(0, 0.04f * s, 0), f.neckRadius,
        f.neckRadius * 0.95f);
    // BuildFigure puts HeadPoint at this same offset from the head bone, so moving the skull's
    // centre here means moving it there.
    Vector3 skull = J(Head) + Vector3(0, f.headRadius * 0.95f * s, 0.01f * s);
    add(Head, skull, skull, f.headRadius, f.headRadius, Vector3(1, 1.08f, 1));
    for (int side = 0; side < 2; ++side) {
        int sh = side == 0 ? ShoulderL : ShoulderR;
        add(sh, J(sh), J(sh + 1), f.upperArmRadius * 1.3f, f.upperArmRadius * 1.15f, Vector3(1, 0.85f, 1));
        add(sh + 1, J(sh + 1), J(sh + 2), f.upperArmRadius, f.upperArmRadius * 0.9f);
        add(sh + 2, J(sh + 2), J(sh + 3), f.lowerArmRadius, f.lowerArmRadius * 0.85f);
        add(sh + 3, J(sh + 3) + (Along(sh + 3, 0.02f * s) - J(sh + 3)),
            Along(sh + 3, f.handLength * 0.7f * s), f.handRadius, f.handRadius * 0.9f, Vector3(0.65f, 1, 1));
        int leg = side == 0 ? UpperLegL : UpperLegR;
        add(leg, J(leg), J(leg + 1), f.upperLegRadius, f.upperLegRadius * 0.85f);
        add(leg + 1, J(leg + 1), J(leg + 2), f.lowerLegRadius, f.lowerLegRadius * 0.8f);
        Vector3 ankle = J(leg + 2);
        add(leg + 2, ankle + Vector3(0, 0, -0.03f * s), ankle + Vector3(0, -0.01f * s, f.footLength * s),
            f.footRadius, f.footRadius * 0.95f, Vector3(1, 0.75f, 1));
    }
    return body;
}

// n counts grid points; cells number one fewer on each axis, which is why Point and Cell use
// different strides.
struct Grid {
    int n[3];
    Vector3 origin;
    float h;
    size_t Point(int i, int j, int k) const { return (size_t(k) * n[1] + j) * n[0] + i; }
    size_t Cell(int i, int j, int k) const { return (size_t(k) * (n[1] - 1) + j) * (n[0] - 1) + i; }
};

} // namespace

// Contours the field with a dual method: vertices lie inside cells and quads cross grid edges,
// both read from the same signs. The later steps move vertices but leave the quads as they are.
MeshPtr BuildFigureMesh(const FigureSpec& f) {
    FigureSkeleton k = MakeFigureSkeleton(f);
    Body body = MakeBody(f, k);
    float s = f.height / 1.8f;
    float h = f.cellSize * s;

    Vector3 mn(1e9f), mx(-1e9f);
    for (const Part& p : body.parts) {
        float r = std::max(p.ra, p.rb) * std::max({p.scale.x, p.scale.y, p.scale.z});
        mn = glm::min(mn, glm::min(p.a, p.b) - Vector3(r));
        mx = glm::max(mx, glm::max(p.a, p.b) + Vector3(r));
    }
    Grid g;
    g.h = h;
    // Leaves two cells below the box and at least two above: an extent of 1.01 with h = 0.05 gives
    // 21 + 5 = 26 points, which span 1.25. The room matters because border edges get no quad, so a
    // surface reaching the border would be left open.
    g.origin = mn - Vector3(2 * h);
    for (int a = 0; a < 3; ++a)
        g.n[a] = int(std::ceil((mx[a] - mn[a]) / h)) + 5;
    auto pointPos = [&](int i, int j, int k) { return g.origin + Vector3(float(i), float(j), float(k)) * h; };

    std::vector<float> field(size_t(g.n[0]) * g.n[1] * g.n[2]);
    for (int z = 0; z < g.n[2]; ++z)
        for (int y = 0; y < g.n[1]; ++y)
            for (int x = 0; x < g.n[0]; ++x) {
                float v = body.Eval(pointPos(x, y, z));
                // Never exactly zero, so every grid point is clearly inside or outside.
                field[g.Point(x, y, z)] = v == 0.0f ? 1e-7f : v;
            }

    // One vertex per cell and per group of inside corners joined by cell edges, at the mean of
    // that group's edge crossings. Giving two groups of one cell their own vertices (where two
    // parts pass close by) keeps the surface manifold instead of pinching them together.
    auto mesh = std::make_shared<Mesh>();
    mesh->name = f.name;
    // For each cell, the vertex that each inside corner belongs to, or -1 for an outside corner.
    // The quad stage finds vertices by cell and corner, not by position.
    std::vector<std::array<int, 8>> cellVertex(size_t(g.n[0] - 1) * (g.n[1] - 1) * (g.n[2] - 1));
    // Corner c holds its offsets in its bits, x + 2y + 4z; the quad stage computes corner numbers
    // by that formula, so this order must not change.
    static const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int kEdge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int z = 0; z + 1 < g.n[2]; ++z)
        for (int y = 0; y + 1 < g.n[1]; ++y)
            for (int x = 0; x + 1 < g.n[0]; ++x) {
                auto& slots = cellVertex[g.Cell(x, y, z)];
                slots.fill(-1);
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = field[g.Point(x + kCorner[c][0], y + kCorner[c][1], z + kCorner[c][2])];
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                int group[8];
                for (int c = 0; c < 8; ++c)
                    group[c] = c;
                // Union-find over the corners: a group's members lead to one representative, which
                // then indexes sum, count and slots.
                auto root = [&](int c) {
                    while (group[c] != c)
                        c = group[c];
                    return c;
                };
                // Inside corners join only along cell edges. With just corners 0 and 7 inside, no
                // edge links them, so the cell gets two vertices.
                for (auto& e : kEdge)
                    if (v[e[0]] < 0 && v[e[1]] < 0) group[root(e[0])] = root(e[1]);
                Vector3 sum[8];
                int count[8] = {};
                for (auto& e : kEdge) {
                    float a = v[e[0]], b = v[e[1]];
                    if ((a < 0) == (b < 0)) continue;
                    // Linear estimate of where the field is zero: a = -0.01 and b = 0.03 give t =
                    // 0.25. The signs differ here, so a - b cannot be zero.
                    float t = a / (a - b);
                    Vector3 pa = pointPos(x + kCorner[e[0]][0], y + kCorner[e[0]][1], z + kCorner[e[0]][2]);
                    Vector3 pb = pointPos(x + kCorner[e[1]][0], y + kCorner[e[1]][1], z + kCorner[e[1]][2]);
                    int r = root(a < 0 ? e[0] : e[1]);
                    if (count[r] == 0) sum[r] = Vector3(0);
                    sum[r] += pa + (pb - pa) * t;
                    ++count[r];
                }
                for (int c = 0; c < 8; ++c) {
                    if (!(v[c] < 0)) continue;
                    int r = root(c);
                    if (count[r] == 0) continue;
                    if (slots[r] < 0) {
                        slots[r] = int(mesh->positions.size());
                        mesh->positions.push_back(sum[r] / float(count[r]));
                    }
                    slots[c] = slots[r];
                }
            }

    // One quad per grid edge the surface crosses, joining the four cells around it (each by the
    // group holding the edge's inside end), facing out.
    std::vector<std::array<uint32_t, 4>> quads;
    for (int axis = 0; axis < 3; ++axis) {
        // The cyclic order makes u, w and axis right-handed, so the ring in kAround runs
        // counter-clockwise seen from +axis for all three axes.
        int u = (axis + 1) % 3, w = (axis + 2) % 3;
        int p[3];
        for (p[2] = 0; p[2] < g.n[2]; ++p[2])
            for (p[1] = 0; p[1] < g.n[1]; ++p[1])
                for (p[0] = 0; p[0] < g.n[0]; ++p[0]) {
                    // An edge needs all four cells around it; on the border some do not exist and
                    // Cell would give a wrong index.
                    if (p[axis] + 1 >= g.n[axis] || p[u] < 1 || p[w] < 1 || p[u] + 1 >= g.n[u] ||
                        p[w] + 1 >= g.n[w])
                        continue;
                    int q[3] = {p[0], p[1], p[2]};
                    q[axis] += 1;
                    float a = field[g.Point(p[0], p[1], p[2])], b = field[g.Point(q[0], q[1], q[2])];
                    if ((a < 0) == (b < 0)) continue;
                    // The inside end is a corner of all four cells, and each of them contains this
                    // crossing, so the slot read below is filled and never -1.
                    const int* in = a < 0 ? p : q;
                    static const int kAround[4][2] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
                    std::array<uint32_t, 4> quad{};
                    for (int c = 0; c < 4; ++c) {
                        int cell[3] = {p[0], p[1], p[2]};
                        cell[u] += kAround[c][0];
                        cell[w] += kAround[c][1];
                        // With axis 0, p = (5, 5, 5) inside and cell (5, 4, 4), this gives 0 + 2 +
                        // 4 = corner 6.
                        int corner = (in[0] - cell[0]) + 2 * (in[1] - cell[1]) + 4 * (in[2] - cell[2]);
                        quad[c] = uint32_t(cellVertex[g.Cell(cell[0], cell[1], cell[2])][corner]);
                    }
                    // Inside at the low end: the surface faces +axis, which is this winding.
                    if (!(a < 0)) std::swap(quad[1], quad[3]);
                    quads.push_back(quad);
                }
    }

    // Pull the contour onto the blended surface, even it out a little, and pull again.
    auto project = [&](Vector3& x) {
        // Newton steps along the gradient. In the squashed example of PartDistance, a value of
        // 0.0288 with slope 0.72 moves the point by 0.04, the real gap; blended areas are curved
        // and need several rounds.
        for (int it = 0; it < 4; ++it) {
            float d = body.Eval(x);
            Vector3 gr = body.Gradient(x, h * 0.05f);
            float g2 = glm::dot(gr, gr);
            if (g2 < 1e-12f) break;
            x -= gr * (d / g2);
        }
    };
    // An edge shared by two quads lists each neighbour twice, which leaves the mean in the
    // smoothing unchanged because the entries double alike.
    std::vector<std::vector<uint32_t>> neighbours(mesh->positions.size());
    for (auto& q : quads)
        for (int c = 0; c < 4; ++c) {
            uint32_t a = q[c], b = q[(c + 1) % 4];
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
    for (auto& x : mesh->positions)
        project(x);
    for (int pass = 0; pass < 2; ++pass) {
        // Writes go to a copy so that each mean uses the positions of the previous pass; smoothing
        // in place would make the result depend on vertex order.
        std::vector<Vector3> moved = mesh->positions;
        for (size_t i = 0; i < moved.size(); ++i) {
            if (neighbours[i].empty()) continue;
            Vector3 mean(0);
            for (uint32_t n : neighbours[i])
                mean += mesh->positions[n];
            mean /= float(neighbours[i].size());
            moved[i] = mesh->positions[i] * 0.5f + mean * 0.5f;
            project(moved[i]);
        }
        mesh->positions = std::move(moved);
    }
    mesh->normals.resize(mesh->positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i)
        mesh->normals[i] = Math::Normalized(body.Gradient(mesh->positions[i], h * 0.05f));
    mesh->uvs.assign(mesh->positions.size(), Vector2(0));

    // Weights: each bone by how near its own parts are, relative to the nearest bone.
    std::vector<bool> skinBone(Count, false);
    for (auto& name : f.skinBones)
        if (int b = Find(name); b >= 0) skinBone[size_t(b)] = true;
    // Distance over which a bone's score falls by a factor e. On a 1.8 m figure, a bone 0.022
    // further than the nearest scores 0.37, which as the only rival gives weights 0.73 and 0.27;
    // about 0.1 further drops it below the 0.01 cut.
    float falloff = 0.022f * s;
    std::vector<int> dominant(mesh->positions.size());
    mesh->boneWeights.resize(mesh->positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        std::array<float, Count> d;
        // Bones without parts stay at 1e9, so their score becomes 0 and no vertex follows them.
        d.fill(1e9f);
        for (const Part& p : body.parts)
            d[size_t(p.bone)] = std::min(d[size_t(p.bone)], PartDistance(p, mesh->positions[i]));
        float best = *std::min_element(d.begin(), d.end());
        std::array<std::pair<float, int>, Count> w;
        for (int b = 0; b < Count; ++b)
            w[size_t(b)] = {std::exp(-(d[size_t(b)] - best) / falloff), b};
        // Ties go to the lower bone number, which fixes the order of influences and, with it, the
        // dominant bone.
        std::partial_sort(w.begin(), w.begin() + 4, w.end(), [](auto& x, auto& y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        });
        // The nearest bone scores exp(0) = 1, so the total is at least 1 and cannot be a zero
        // divisor. Scores under the cut are left out of the sum too, so that the kept weights add
        // up to 1.
        float total = 0;
        for (int j = 0; j < 4; ++j)
            total += w[size_t(j)].first < 0.01f ? 0.0f : w[size_t(j)].first;
        BoneWeight& bw = mesh->boneWeights[i];
        for (int j = 0; j < 4; ++j) {
            float v = w[size_t(j)].first < 0.01f ? 0.0f : w[size_t(j)].first / total;
            bw.index[size_t(j)] = uint16_t(v > 0 ? w[size_t(j)].second : 0);
            bw.weight[size_t(j)] = v;
        }
        dominant[i] = w[0].second;
    }

    // Quads split along their shorter diagonal; a triangle wears skin when most of its corners do.
    mesh->submeshes.assign(2, {});
    // Both lists exist even when one stays empty, so the slots keep matching the two materials set
    // in BuildFigure.
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        int skin = int(skinBone[size_t(dominant[a])]) + int(skinBone[size_t(dominant[b])]) +
                   int(skinBone[size_t(dominant[c])]);
        auto& list = mesh->submeshes[skin >= 2 ? FigureSlots::Skin : FigureSlots::Clothes];
        list.insert(list.end(), {a, b, c});
    };
    for (auto& q : quads) {
        const auto& P = mesh->positions;
        if (Math::SqrMagnitude(P[q[0]] - P[q[2]]) <= Math::SqrMagnitude(P[q[1]] - P[q[3]])) {
            emit(q[0], q[1], q[2]);
            emit(q[0], q[2], q[3]);
        } else {
            emit(q[0], q[1], q[3]);
            emit(q[1], q[2], q[3]);
        }
    }
    // A bind pose takes figure space to bone space; at rest it cancels the bone's matrix and
    // leaves the vertex where it was built.
    mesh->bindPoses.resize(Count);
    for (int b = 0; b < Count; ++b)
        mesh->bindPoses[size_t(b)] = glm::inverse(k.rest[b]);
    return mesh;
}

namespace {

MaterialPtr ToonMaterial(const char* name, const Color& c, float outline) {
    auto m = Material::Create("Toon", name);
    m->SetMainColor(c);
    m->SetColor("_SColor", {0.55f, 0.5f, 0.65f, 1});
    if (outline > 0) {
        m->SetFloat("_Outline", outline);
        m->SetColor("_OutlineColor", {0.08f, 0.06f, 0.1f, 1});
    }
    return m;
}

// Three expressions on the face socket; only the calm one starts shown.
void BuildFaces(World& w, Transform& face, const FigureSpec& f, float s) {
    auto eyes = Material::Create("Unlit", "Figure Eyes");
    eyes->SetMainColor(f.eyeColor);
    float ex = 0.045f * s;
    struct Expression {
        const char* name;
        Vector3 size;
        float tilt;
        float raise;
    };
    const Expression kFaces[] = {{"Normal", {0.028f, 0.04f, 0.02f}, 0, 0},
                                 {"Hit", {0.045f, 0.012f, 0.02f}, 25, 0},
                                 {"Happy", {0.045f, 0.014f, 0.02f}, -20, 0.01f}};
    for (const Expression& e : kFaces) {
        GameObject* go = w.CreateGameObject(e.name, &face);
        auto m = std::make_shared<Mesh>();
        m->name = std::string("Face ") + e.name;
        // The side factor mirrors position and tilt, so a tilt of 25 turns one eye by -25 and the
        // other by 25.
        for (float side : {-1.0f, 1.0f}) {
            Matrix4 at = Math::TRS(Vector3(side * ex, e.raise * s, 0), Math::Euler(0, 0, e.tilt * side),
                                   e.size * s / 0.5f);
            MeshBuilder::Append(*m, *MeshBuilder::Sphere(0.5f, 10, 6), at);
        }
        go->AddComponent<MeshRenderer>(m, eyes);
        if (std::string_view(e.name) != "Normal") go->SetActive(false);
    }
}

} // namespace

FigureParts BuildFigure(GameObject& root, const FigureSpec& f, MeshPtr mesh) {
    World& w = root.world();
    float s = f.height / 1.8f;
    FigureSkeleton k = MakeFigureSkeleton(f);
    FigureParts parts;
    parts.root = &root;
    for (int b = 0; b < Count; ++b) {
        if (!f.Uses(b)) continue;
        // Parent(Hips) is -1, which Uses rejects, so the hips and the top bone of a partial figure
        // both land on the root.
        Transform* parent = f.Uses(Parent(b)) ? parts.bones[size_t(Parent(b))] : &root.transform();
        GameObject* go = w.CreateGameObject(Name(b), parent);
        go->transform().SetLocalPosition(k.localPosition[size_t(b)]);
        go->transform().SetLocalRotation(k.localRotation[size_t(b)]);
        parts.bones[size_t(b)] = &go->transform();
    }
    if (f.Uses(HandR)) {
        GameObject* hold = w.CreateGameObject("HoldPoint", parts.bones[HandR]);
        hold->transform().SetLocalPosition({0, -f.handLength * 0.55f * s, 0.02f * s});
        parts.holdPoint = &hold->transform();
    }
    if (f.Uses(Head)) {
        GameObject* headPoint = w.CreateGameObject("HeadPoint", parts.bones[Head]);
        headPoint->transform().SetLocalPosition({0, f.headRadius * 0.95f * s, 0.01f * s});
        parts.headPoint = &headPoint->transform();
        GameObject* face = w.CreateGameObject("Face", parts.bones[Head]);
        face->transform().SetLocalPosition({0, f.headRadius * 1.05f * s, f.headRadius * 0.97f * s});
        parts.face = &face->transform();
        BuildFaces(w, *parts.face, f, s);
    }

    GameObject* bodyObject = w.CreateGameObject("Body", &root.transform());
    auto* body = bodyObject->AddComponent<SkinnedMeshRenderer>();
    // Without a mesh argument the whole contouring runs again for this figure; passing the result
    // of FigureSpec::SharedMesh avoids that.
    body->SetSharedMesh(mesh ? std::move(mesh) : BuildFigureMesh(f));
    // The order must follow FigureSlots, as BuildFigureMesh fills submesh 0 with clothes and 1
    // with skin.
    body->SetSharedMaterials({ToonMaterial("Figure Clothes", f.clothesColor, f.outline),
                              ToonMaterial("Figure Skin", f.skinColor, f.outline)});
    body->cutMaterial = ToonMaterial("Figure Cut", f.cutColor, 0);
    body->rootBone = parts.bones[size_t(f.TopBone())];
    // Null entries go in as well: weights and bind poses count by bone number, and skipping gaps
    // would move UpperArm.R of a right arm from 10 to 1.
    for (Transform* t : parts.bones)
        body->bones.emplace_back(t);
    parts.body = body;
    return parts;
}

// Looks up full paths from Hips down, the layout of a whole figure; a partial figure's bones have
// the shorter paths given by FigureSpec::PathOf.
std::array<Transform*, FigureBones::Count> FindFigureBones(Transform& root) {
    std::array<Transform*, Count> out{};
    for (int b = 0; b < Count; ++b)
        out[size_t(b)] = root.Find(Path(b));
    return out;
}

} // namespace Engine
