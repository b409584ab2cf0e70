#include "engine/slicer/MeshCutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/slicer/CapTriangulator.h"

namespace Engine {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kEdgeFlag = 0x80000000u; // new vertex made on a cut edge, not copied
constexpr uint8_t kNeg = 0, kOn = 1, kPos = 2;

enum class Kind : uint8_t { Neg, Pos, Coplanar, SplitLone, SplitOn };

// One entry per combination of the three vertices' sides (neg, on, pos).
struct Case {
    Kind kind;
    uint8_t rot;    // split cases: the corner to start from (the lone or the on-plane one)
    uint8_t onEdge; // whole negative triangles: first corner of an edge lying in the plane, or 3
};

constexpr std::array<Case, 27> MakeCases() {
    std::array<Case, 27> t{};
    for (int c = 0; c < 27; ++c) {
        int s[3] = {c / 9, (c / 3) % 3, c % 3};
        int neg = 0, on = 0, pos = 0;
        for (int v : s)
            (v == kNeg ? neg : v == kOn ? on : pos)++;
        Case e{Kind::Neg, 0, 3};
        if (on == 3) {
            e.kind = Kind::Coplanar;
        } else if (pos == 0 || neg == 0) {
            e.kind = pos == 0 ? Kind::Neg : Kind::Pos;
            if (on == 2)
                for (int i = 0; i < 3; ++i)
                    if (s[i] == kOn && s[(i + 1) % 3] == kOn) e.onEdge = uint8_t(i);
        } else if (on == 1) {
            e.kind = Kind::SplitOn;
            for (int i = 0; i < 3; ++i)
                if (s[i] == kOn) e.rot = uint8_t(i);
        } else {
            e.kind = Kind::SplitLone;
            for (int i = 0; i < 3; ++i)
                if (s[i] != s[(i + 1) % 3] && s[i] != s[(i + 2) % 3]) e.rot = uint8_t(i);
        }
        t[c] = e;
    }
    return t;
}
constexpr std::array<Case, 27> kCases = MakeCases();

inline uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

inline uint64_t HashEdge(const uint64_t& k) { return Mix(k); }

// Open addressing with linear probing over 64-bit keys; slots belong to the current cut only
// when their stamp matches, so starting a cut costs nothing however big the table grew before.
// Key, value and stamp share a slot, so a probe is one cache line. A cut uses only as many slots
// as the last cut filled (twice over), which keeps a small cut's probes in a small, warm range.
class StampedTable {
public:
    void Begin() {
        NextStamp();
        size_t want = 64;
        while (want < _last * 4)
            want <<= 1;
        Use(want);
        _count = 0;
    }
    void End() { _last = _count; }
    // Returns the slot's value; `inserted` tells whether the key was new.
    uint32_t& Find(uint64_t key, uint64_t hash, bool& inserted) {
        if ((_count + 1) * 2 > _mask + 1) Grow();
        size_t i = hash & _mask;
        Slot* slots = _slots.data();
        while (slots[i].stamp == _stamp) {
            if (slots[i].key == key) {
                inserted = false;
                return slots[i].value;
            }
            i = (i + 1) & _mask;
        }
        slots[i].stamp = _stamp;
        slots[i].key = key;
        ++_count;
        inserted = true;
        return slots[i].value;
    }

    // The slot's value, or null when the key is not in the table.
    uint32_t* Lookup(uint64_t key, uint64_t hash) {
        Slot* slots = _slots.data();
        for (size_t i = hash & _mask; slots[i].stamp == _stamp; i = (i + 1) & _mask)
            if (slots[i].key == key) return &slots[i].value;
        return nullptr;
    }

private:
    struct Slot {
        uint64_t key;
        uint32_t value;
        uint32_t stamp;
    };
    void NextStamp() {
        if (++_stamp == 0) {
            for (auto& slot : _slots)
                slot.stamp = 0;
            _stamp = 1;
        }
    }
    void Use(size_t n) {
        if (_slots.size() < n) _slots.resize(n, Slot{0, 0, 0});
        _mask = n - 1;
    }
    void Grow() {
        _moved.clear();
        for (size_t i = 0; i <= _mask; ++i)
            if (_slots[i].stamp == _stamp) _moved.push_back(_slots[i]);
        NextStamp();
        Use((_mask + 1) * 2);
        _count = 0;
        for (const Slot& slot : _moved) {
            bool ins;
            Find(slot.key, HashEdge(slot.key), ins) = slot.value;
        }
    }
    std::vector<Slot> _slots = std::vector<Slot>(64, Slot{0, 0, 0});
    std::vector<Slot> _moved;
    size_t _mask = 63;
    uint32_t _stamp = 0;
    size_t _count = 0, _last = 0;
};

Vector3 Normalize(const Vector3& v) {
    float l = glm::length(v);
    return l > 0 ? v / l : Vector3(0, 1, 0);
}

} // namespace

struct MeshCutter::Scratch {
    std::vector<float> dist;
    std::vector<uint8_t> side;
    std::vector<uint32_t> mapNeg, mapPos;
    std::vector<Vector3> posed; // plane-space positions of a skinned mesh
    struct Half {
        // Source vertex, or kEdgeFlag | edge record, for the first `count` entries. Kept at the
        // largest size a cut has needed and written through a cursor: the routing pass is the
        // whole cost of most cuts.
        std::vector<uint32_t> newToOld;
        uint32_t count = 0;
        std::vector<uint32_t> triangles; // one sub-mesh's indices while it is routed
        Mesh* mesh = nullptr;
    } neg, pos;
    struct EdgeRec {
        uint32_t n, p;   // the negative and the positive end
        uint32_t rn, rp; // their welded representatives, which give the position
        float t;
        uint32_t negVert, posVert, capPoint;
        uint32_t next; // next record with the same negative end
    };
    std::vector<EdgeRec> edges;
    std::vector<BoneWeight> edgeWeights; // blended once per cut edge, shared by both halves
    // What the cut knows of each vertex it touched; valid only when its stamp is this cut's, so
    // untouched vertices cost nothing.
    struct Touch {
        uint32_t stamp;
        uint32_t rep;      // welded representative, kNone until asked
        uint32_t edges;    // cut edges with this negative end (a list through EdgeRec::next)
        uint32_t listed;   // how many; past kListed more go to the tables below
        uint32_t capPoint; // the cap point of this vertex when it lies on the plane
        uint32_t link;     // next representative in the same weld cell
    };
    std::vector<Touch> touch;
    uint32_t touchStamp = 0;
    // Cut edges of vertices with very many (a fan's centre), by (negative end, positive end): a
    // list walk there would grow with the fan.
    StampedTable edgeTable;
    std::vector<uint32_t> ambiguous;
    // Welding: a spatial hash of the representatives by cell, chained through Touch::link.
    StampedTable weldCells;
    // Each cap point's spot on the plane, whether a vertex made it, its weld cell, and the points
    // by bucket of their cell; clusters of welded points as a union-find forest.
    std::vector<Vector3> spots;
    std::vector<uint8_t> spotVertex, spotBorder;
    std::vector<uint64_t> spotKey;
    std::vector<uint32_t> spotOrder, bucketStart, bucketFill, capParent, capFinal;
    bool capJoined = false;

    struct CapPoint {
        Vector3 position; // output (mesh) space
        uint32_t source;  // vertex, or kEdgeFlag | edge record
    };
    std::vector<CapPoint> capPoints;
    std::vector<Vector2> cap2d;
    std::vector<uint32_t> segments;
    std::vector<std::array<uint32_t, 3>> planeEdges; // (from, to, key order) of in-plane edges
    // Faces lying in the plane: routed once all of them are known (see the routing pass).
    struct FlatFace {
        uint32_t sub, first; // sub-mesh and first index
        int8_t facing;       // +1 along the normal, -1 against it, 0 across it (a wall in the band)
        bool along;          // its normal's side of the plane
    };
    std::vector<FlatFace> flatFaces;
    std::vector<uint32_t> capTris;
    // Splitting in-plane edges at the points on them: the edges' end points sorted by u, the
    // points found on one edge with their place along it, and the flat triangles that close the
    // difference between an edge and its pieces.
    std::vector<std::pair<float, uint32_t>> lineByU, lineByV;
    std::vector<std::pair<float, uint32_t>> onEdge;
    std::vector<std::array<uint32_t, 3>> splitEdges;
    std::vector<uint32_t> flatTris;
    // Splitting cap segments at the points on them, when a first triangulation folded.
    std::vector<uint32_t> touchCells, touchOrder, splitSegments, tryTris;
    // Joining the ends of cap segments too short to have a direction, when the cap still folded.
    std::vector<uint32_t> joinedTo, joinedSegments;
    std::vector<std::pair<uint64_t, int>> edgeUses;
    CapTriangulator triangulator;
};

namespace {

// Whether any cap triangle runs clockwise by more than `width` across its longest side.
bool CapFolded(const std::vector<Vector2>& pts, const std::vector<uint32_t>& tris, float width) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vector2 a = pts[tris[i]], b = pts[tris[i + 1]], c = pts[tris[i + 2]];
        const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
        const double acx = double(c.x) - a.x, acy = double(c.y) - a.y;
        const double twice = abx * acy - aby * acx;
        if (twice >= 0) continue;
        const double bcx = double(c.x) - b.x, bcy = double(c.y) - b.y;
        const double longest2 =
            std::max({abx * abx + aby * aby, acx * acx + acy * acy, bcx * bcx + bcy * bcy});
        if (twice * twice > double(width) * double(width) * longest2) return true;
    }
    return false;
}

// Whether the triangles' boundary is exactly the segments: every segment met once by a triangle
// edge running the same way, every other triangle edge cancelled by one running back.
bool TrianglesClose(const std::vector<uint32_t>& tris, const std::vector<uint32_t>& segments,
                    std::vector<std::pair<uint64_t, int>>& uses) {
    uses.clear();
    auto add = [&](uint32_t a, uint32_t b, int sign) {
        uses.push_back({(uint64_t(std::min(a, b)) << 32) | std::max(a, b), a < b ? sign : -sign});
    };
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            add(tris[i + k], tris[i + (k + 1) % 3], 1);
    for (size_t i = 0; i + 1 < segments.size(); i += 2)
        add(segments[i], segments[i + 1], -1);
    std::sort(uses.begin(), uses.end());
    for (size_t i = 0; i < uses.size();) {
        int net = 0;
        size_t j = i;
        for (; j < uses.size() && uses[j].first == uses[i].first; ++j)
            net += uses[j].second;
        if (net != 0) return false;
        i = j;
    }
    return true;
}

// Splits every segment at the points lying on it (within `tolerance`, strictly between its
// ends), found through a grid of the points over [lo, hi]. A split segment and its pieces differ
// by a ring of no width, closed by a fan of flat triangles appended to `flat`, so the cap still
// meets the side edge the segment came from. Returns whether any segment was split; `segments`
// then holds the pieces.
bool SplitSegmentsAtPoints(const std::vector<Vector2>& pts, Vector2 lo, Vector2 hi, float tolerance,
                           std::vector<uint32_t>& segments, std::vector<uint32_t>& cellStart,
                           std::vector<uint32_t>& order, std::vector<uint32_t>& out,
                           std::vector<uint32_t>& flat) {
    const size_t n = pts.size();
    if (n < 3) return false;
    const uint32_t side = uint32_t(std::clamp(std::sqrt(double(n)), 1.0, 4096.0));
    const double w = std::max(double(hi.x) - lo.x, 1e-30), h = std::max(double(hi.y) - lo.y, 1e-30);
    auto cellX = [&](double x) { return uint32_t(std::clamp((x - lo.x) / w * side, 0.0, double(side - 1))); };
    auto cellY = [&](double y) { return uint32_t(std::clamp((y - lo.y) / h * side, 0.0, double(side - 1))); };
    cellStart.assign(size_t(side) * side + 1, 0);
    for (const Vector2& p : pts)
        ++cellStart[cellY(p.y) * side + cellX(p.x) + 1];
    for (size_t c = 0; c + 1 < cellStart.size(); ++c)
        cellStart[c + 1] += cellStart[c];
    order.resize(n);
    {
        std::vector<uint32_t>& fill = out; // borrowed until the segments are split
        fill.assign(cellStart.begin(), cellStart.end() - 1);
        for (uint32_t i = 0; i < n; ++i)
            order[fill[cellY(pts[i].y) * side + cellX(pts[i].x)]++] = i;
    }
    out.clear();
    bool split = false;
    std::vector<std::pair<double, uint32_t>> on; // few, and only on this rare path
    for (size_t k = 0; k + 1 < segments.size(); k += 2) {
        const uint32_t a = segments[k], b = segments[k + 1];
        const Vector2 pa = pts[a], pb = pts[b];
        const double dx = double(pb.x) - pa.x, dy = double(pb.y) - pa.y;
        const double len2 = dx * dx + dy * dy, len = std::sqrt(len2);
        on.clear();
        if (len > 2 * tolerance) {
            const uint32_t x0 = cellX(std::min(pa.x, pb.x) - tolerance),
                           x1 = cellX(std::max(pa.x, pb.x) + tolerance);
            const uint32_t y0 = cellY(std::min(pa.y, pb.y) - tolerance),
                           y1 = cellY(std::max(pa.y, pb.y) + tolerance);
            for (uint32_t y = y0; y <= y1; ++y)
                for (uint32_t x = x0; x <= x1; ++x)
                    for (uint32_t j = cellStart[y * side + x]; j < cellStart[y * side + x + 1]; ++j) {
                        const uint32_t c = order[j];
                        if (c == a || c == b) continue;
                        const double cx = double(pts[c].x) - pa.x, cy = double(pts[c].y) - pa.y;
                        if (std::abs(dx * cy - dy * cx) > tolerance * len) continue;
                        const double t = (dx * cx + dy * cy) / len2;
                        if (t * len <= tolerance || (1 - t) * len <= tolerance) continue;
                        on.push_back({t, c});
                    }
        }
        if (on.empty()) {
            out.insert(out.end(), {a, b});
            continue;
        }
        split = true;
        std::sort(on.begin(), on.end());
        uint32_t from = a;
        for (const auto& [t, c] : on) {
            out.insert(out.end(), {from, c});
            from = c;
        }
        out.insert(out.end(), {from, b});
        uint32_t prev = b;
        for (size_t i = on.size(); i-- > 0;) {
            flat.insert(flat.end(), {a, prev, on[i].second});
            prev = on[i].second;
        }
    }
    if (split) segments.swap(out);
    return split;
}

} // namespace

MeshCutter::MeshCutter() : _s(std::make_unique<Scratch>()) {}
MeshCutter::~MeshCutter() = default;

Plane PlaneToMeshSpace(const Plane& worldPlane, const Matrix4& meshToWorld) {
    // dot(n, M p) + d = dot(M^T n, p) + d; rescale so the normal stays unit length.
    Vector4 n4 = glm::transpose(meshToWorld) * Vector4(worldPlane.normal, 0);
    Vector3 n(n4.x, n4.y, n4.z);
    float d = n4.w + worldPlane.distance;
    float len = glm::length(n);
    if (len <= 0) return worldPlane;
    return Plane(n / len, d / len);
}

BoneWeight BlendBoneWeights(const BoneWeight& a, const BoneWeight& b, float t) {
    std::array<uint16_t, 8> idx{};
    std::array<float, 8> w{};
    int n = 0;
    auto add = [&](uint16_t i, float weight) {
        if (weight <= 0) return;
        for (int k = 0; k < n; ++k)
            if (idx[k] == i) {
                w[k] += weight;
                return;
            }
        idx[n] = i;
        w[n++] = weight;
    };
    for (int k = 0; k < 4; ++k)
        add(a.index[k], a.weight[k] * (1 - t));
    for (int k = 0; k < 4; ++k)
        add(b.index[k], b.weight[k] * t);
    BoneWeight out;
    out.weight = {0, 0, 0, 0};
    float sum = 0;
    for (int slot = 0; slot < 4 && n > 0; ++slot) {
        int best = 0;
        for (int k = 1; k < n; ++k)
            if (w[k] > w[best]) best = k;
        out.index[slot] = idx[best];
        out.weight[slot] = w[best];
        sum += w[best];
        idx[best] = idx[n - 1];
        w[best] = w[--n];
    }
    if (sum > 0)
        for (auto& x : out.weight)
            x /= sum;
    else
        out.weight = {1, 0, 0, 0};
    return out;
}

CutOutcome MeshCutter::Cut(const Mesh& mesh, const Plane& plane, Mesh& negative, Mesh& positive,
                           std::span<const Matrix4> skin) {
    Scratch& s = *_s;
    _stats = {};
    const size_t V = mesh.positions.size();
    const Vector3* P = mesh.positions.data();
    const bool skinned = !skin.empty() && mesh.hasBoneWeights();
    const float eps = settings.epsilon;
    const Vector3 N = plane.normal;
    const float D = plane.distance;

    // Pass 1: signed distance and side byte per vertex.
    s.dist.resize(V);
    s.side.resize(V);
    s.mapNeg.resize(V);
    s.mapPos.resize(V);
    const Vector3* C = P; // positions the plane sees
    if (skinned) {
        s.posed.resize(V);
        const BoneWeight* bw = mesh.boneWeights.data();
        for (size_t v = 0; v < V; ++v) {
            Vector4 acc(0);
            const Vector4 p(P[v], 1);
            for (int k = 0; k < 4; ++k) {
                float w = bw[v].weight[k];
                if (w == 0) continue;
                if (bw[v].index[k] >= skin.size()) {
                    _error = "bone index " + std::to_string(bw[v].index[k]) + " of vertex " +
                             std::to_string(v) + " is past the " + std::to_string(skin.size()) +
                             " skin matrices";
                    return CutOutcome::BadInput;
                }
                acc += (skin[bw[v].index[k]] * p) * w;
            }
            s.posed[v] = Vector3(acc);
        }
        C = s.posed.data();
    }
    // A plane without a direction (a blade that did not move, a division by zero upstream)
    // cuts nothing.
    auto finite = [](float f) { return std::abs(f) <= std::numeric_limits<float>::max(); };
    if (!finite(N.x) || !finite(N.y) || !finite(N.z) || !finite(D) || glm::dot(N, N) <= 0)
        return CutOutcome::AllNegative;
    const float weld = settings.weldDistance > 0 ? settings.weldDistance : 0.0f;
    // Seam copies whose distances straddle the on-plane band are sorted out by their weld below.
    const float band = 2 * weld;
    s.ambiguous.clear();
    size_t negCount = 0, posCount = 0;
    bool allFinite = true;
    {
        float* dist = s.dist.data();
        uint8_t* side = s.side.data();
        uint32_t* mn = s.mapNeg.data();
        uint32_t* mp = s.mapPos.data();
        if (s.touch.size() < V) s.touch.resize(V, Scratch::Touch{0, 0, 0, 0, 0, 0});
        if (++s.touchStamp == 0) {
            for (auto& t : s.touch)
                t.stamp = 0;
            s.touchStamp = 1;
        }
        for (size_t v = 0; v < V; ++v) {
            float d = N.x * C[v].x + N.y * C[v].y + N.z * C[v].z + D;
            allFinite &= finite(d);
            uint8_t sd = d < -eps ? kNeg : (d > eps ? kPos : kOn);
            negCount += sd == kNeg;
            posCount += sd == kPos;
            dist[v] = sd == kOn ? 0.0f : d;
            side[v] = sd;
            mn[v] = kNone;
            mp[v] = kNone;
            if (std::abs(std::abs(d) - eps) <= band && band > 0) s.ambiguous.push_back(uint32_t(v));
        }
    }
    if (!allFinite) {
        for (size_t v = 0; v < V; ++v)
            if (!finite(glm::dot(N, C[v]) + D)) {
                _error = "position of vertex " + std::to_string(v) + " is not finite";
                break;
            }
        return CutOutcome::BadInput;
    }

    // The weld: a vertex's representative is the first vertex asked for within `weld` of it.
    s.weldCells.Begin();
    // Cells far wider than the weld: a point's neighbourhood nearly always lies in one cell, so
    // a lookup is one probe; the points in a cell are the few the plane touched there.
    const float cell = 512 * weld;
    auto cellKey = [](int64_t x, int64_t y, int64_t z) {
        return uint64_t(x) * 0x9E3779B97F4A7C15ULL ^ uint64_t(y) * 0xC2B2AE3D27D4EB4FULL ^
               uint64_t(z) * 0x165667B19E3779F9ULL;
    };
    // A point's cell, and whether its neighbourhood reaches into the next cells (rarely).
    struct Spot {
        int64_t x, y, z;
        bool border;
    };
    const double perCell = weld > 0 ? 1.0 / double(cell) : 0.0;
    auto spotOf = [&](const Vector3& p, float reach) {
        const double margin = 2.0 * double(reach) * perCell; // twice the reach, for rounding
        Spot sp{0, 0, 0, false};
        auto axis = [&](float v, int64_t& c) {
            const double u = std::clamp(double(v) * perCell, -4e18, 4e18), f = std::floor(u);
            c = int64_t(f);
            sp.border |= u - f < margin || u - f > 1 - margin;
        };
        axis(p.x, sp.x);
        axis(p.y, sp.y);
        axis(p.z, sp.z);
        return sp;
    };
    // Calls f with each cell that may hold points within `reach` of p, until f returns true.
    auto nearCells = [&](const Vector3& p, const Spot& sp, float reach, auto&& f) {
        if (!sp.border) return f(cellKey(sp.x, sp.y, sp.z));
        auto cellOf = [&](float v) {
            return int64_t(std::clamp(std::floor(double(v) * perCell), -4e18, 4e18));
        };
        for (int64_t x = cellOf(p.x - 2 * reach), x1 = cellOf(p.x + 2 * reach); x <= x1; ++x)
            for (int64_t y = cellOf(p.y - 2 * reach), y1 = cellOf(p.y + 2 * reach); y <= y1; ++y)
                for (int64_t z = cellOf(p.z - 2 * reach), z1 = cellOf(p.z + 2 * reach); z <= z1; ++z)
                    if (f(cellKey(x, y, z))) return true;
        return false;
    };
    Scratch::Touch* const touch = s.touch.data();
    const uint32_t stamp = s.touchStamp;
    auto touched = [&](uint32_t v) -> Scratch::Touch& {
        Scratch::Touch& t = touch[v];
        if (t.stamp != stamp) t = {stamp, kNone, kNone, 0, kNone, kNone};
        return t;
    };
    auto Rep = [&](uint32_t v) -> uint32_t {
        Scratch::Touch& t = touched(v);
        if (t.rep != kNone) return t.rep;
        if (weld <= 0) return t.rep = v;
        const Vector3 p = C[v];
        const Spot sp = spotOf(p, weld);
        auto nearIn = [&](uint32_t head) {
            for (uint32_t u = head; u != kNone; u = touch[u].link) {
                Vector3 d = C[u] - p;
                if (glm::dot(d, d) <= weld * weld) return u;
            }
            return kNone;
        };
        const uint64_t key = cellKey(sp.x, sp.y, sp.z);
        if (sp.border) {
            uint32_t found = kNone;
            nearCells(p, sp, weld, [&](uint64_t k) {
                const uint32_t* head = s.weldCells.Lookup(k, HashEdge(k));
                return head && (found = nearIn(*head)) != kNone;
            });
            if (found != kNone) return t.rep = found;
        }
        // One probe finds the cell's chain or starts it.
        bool inserted;
        uint32_t& head = s.weldCells.Find(key, HashEdge(key), inserted);
        if (!inserted && !sp.border) {
            const uint32_t found = nearIn(head);
            if (found != kNone) return t.rep = found;
        }
        t.link = inserted ? kNone : head;
        head = v;
        return t.rep = v;
    };
    for (uint32_t v : s.ambiguous) {
        uint8_t want = s.side[Rep(v)];
        if (want == s.side[v]) continue;
        negCount += (want == kNeg) - (s.side[v] == kNeg);
        posCount += (want == kPos) - (s.side[v] == kPos);
        s.side[v] = want;
        s.dist[v] = want == kOn ? 0.0f : glm::dot(N, C[v]) + D;
    }

    // Whole meshes on one side are settled before touching the triangles, unless their indices
    // are bad, which every outcome must report.
    auto checkIndices = [&]() {
        for (auto& sub : mesh.submeshes)
            for (uint32_t i : sub)
                if (i >= V) {
                    _error = "index " + std::to_string(i) + " is past the " + std::to_string(V) + " vertices";
                    return false;
                }
        return true;
    };
    if (posCount == 0 || negCount == 0) {
        if (!checkIndices()) return CutOutcome::BadInput;
        return posCount == 0 ? CutOutcome::AllNegative : CutOutcome::AllPositive;
    }
    // Vertices on both sides are not yet triangles on both sides (vertices no triangle uses):
    // find one triangle reaching each side before writing anything, so a one-sided outcome
    // leaves the outputs as they were. A real cut finds both within its first few triangles.
    {
        bool seenNeg = false, seenPos = false;
        for (auto& sub : mesh.submeshes) {
            const size_t end = sub.size() - sub.size() % 3;
            for (size_t i = 0; i < end && !(seenNeg && seenPos); ++i) {
                if (sub[i] >= V) break; // reported by the routing pass
                seenNeg |= s.side[sub[i]] == kNeg;
                seenPos |= s.side[sub[i]] == kPos;
            }
        }
        if (!seenNeg || !seenPos) {
            if (!checkIndices()) return CutOutcome::BadInput;
            return seenPos ? CutOutcome::AllPositive : CutOutcome::AllNegative;
        }
    }

    const size_t subCount = mesh.submeshes.size();
    s.neg.mesh = &negative;
    s.pos.mesh = &positive;
    // Each side gets at most every vertex plus one per cut edge (two per triangle at most), and
    // at most two triangles per source triangle.
    size_t indexCount = 0, biggest = 0;
    for (auto& sub : mesh.submeshes) {
        indexCount += sub.size();
        biggest = std::max(biggest, sub.size());
    }
    for (Scratch::Half* h : {&s.neg, &s.pos}) {
        h->count = 0;
        if (h->newToOld.size() < V + 2 * (indexCount / 3)) h->newToOld.resize(V + 2 * (indexCount / 3));
        if (h->triangles.size() < 2 * biggest) h->triangles.resize(2 * biggest);
        h->mesh->submeshes.resize(subCount + 1);
        for (size_t i = 0; i <= subCount; ++i)
            h->mesh->submeshes[i].clear();
    }
    s.edges.clear();
    s.capPoints.clear();
    s.cap2d.clear();
    s.segments.clear();
    s.planeEdges.clear();
    s.flatFaces.clear();
    s.edgeTable.Begin();

    const float* dist = s.dist.data();
    const uint8_t* side = s.side.data();
    uint32_t* mapNeg = s.mapNeg.data();
    uint32_t* mapPos = s.mapPos.data();
    uint32_t* negOld = s.neg.newToOld.data();
    uint32_t* posOld = s.pos.newToOld.data();
    uint32_t& negNew = s.neg.count;
    uint32_t& posNew = s.pos.count;

    auto mapN = [&](uint32_t v) {
        uint32_t m = mapNeg[v];
        if (m == kNone) {
            m = mapNeg[v] = negNew;
            negOld[negNew++] = v;
        }
        return m;
    };
    auto mapP = [&](uint32_t v) {
        uint32_t m = mapPos[v];
        if (m == kNone) {
            m = mapPos[v] = posNew;
            posOld[posNew++] = v;
        }
        return m;
    };
    // Cap points closer than the weld on the plane are one point too (a cut a hair from a vertex
    // of an earlier cap puts a cut point next to it); every side vertex there then takes that
    // point's position, so the cap meets the sides exactly. Points are made as they come and
    // welded all at once after routing (see below): one pass over them in buckets stays in cache,
    // where looking each one up as it came cost a cache miss per point on big caps.
    s.spots.clear();
    s.spotVertex.clear();
    s.capParent.clear();
    s.capJoined = false;
    auto capRoot = [&](uint32_t c) {
        uint32_t* parent = s.capParent.data();
        while (parent[c] != c)
            c = parent[c] = parent[parent[c]];
        return c;
    };
    auto capPointAt = [&](const Vector3& planePos, const Vector3& meshPos, uint32_t source, bool vertex) {
        const uint32_t fresh = uint32_t(s.capPoints.size());
        s.capPoints.push_back({meshPos, source});
        s.cap2d.push_back({}); // filled once the plane basis is known
        s.capParent.push_back(fresh);
        if (weld > 0) {
            s.spots.push_back(planePos - N * (glm::dot(N, planePos) + D));
            s.spotVertex.push_back(vertex);
        }
        return fresh;
    };
    // Cut edge between a negative vertex n and a positive vertex p: one record per index pair (its
    // vertex data), found again through a list at n. Seam copies of an edge make their own
    // records and meet at one cap point through the weld on the plane. An edge that runs nearly
    // along the plane turns the last-bit differences of seam copies into far bigger differences
    // of t, and ends a hair from the plane (slivers of earlier cuts) put cut points of different
    // edges within a hair of each other; such an edge takes t from its ends' welded
    // representatives, so that every copy gives the very same point.
    constexpr uint32_t kListed = 16;
    auto edgeVertex = [&](uint32_t a, uint32_t b) -> const Scratch::EdgeRec& {
        const uint32_t n = side[a] == kNeg ? a : b;
        const uint32_t p = n == a ? b : a;
        Scratch::Touch& home = touched(n);
        for (uint32_t e = home.edges; e != kNone;) {
            const Scratch::EdgeRec& r = s.edges[e];
            if (r.p == p) return r;
            e = r.next;
        }
        const bool overflow = home.listed >= kListed;
        const uint32_t rec = uint32_t(s.edges.size());
        if (overflow) {
            const uint64_t key = (uint64_t(n) << 32) | p;
            bool inserted;
            uint32_t& slot = s.edgeTable.Find(key, HashEdge(key), inserted);
            if (!inserted) return s.edges[slot];
            slot = rec;
        }
        uint32_t next = kNone;
        if (!overflow) {
            next = home.edges;
            home.edges = rec;
            ++home.listed;
        }
        uint32_t rn = n, rp = p;
        const Vector3 along = C[p] - C[n];
        const float gap = dist[p] - dist[n];
        if (weld > 0 && (glm::dot(along, along) > 4 * gap * gap || gap < 100 * eps)) {
            rn = Rep(n);
            rp = Rep(p);
        }
        const float t = dist[rn] / (dist[rn] - dist[rp]);
        const Vector3 mpos = P[rn] + (P[rp] - P[rn]) * t;
        const Vector3 cpos = skinned ? C[rn] + (C[rp] - C[rn]) * t : mpos;
        negOld[negNew] = kEdgeFlag | rec;
        posOld[posNew] = kEdgeFlag | rec;
        const uint32_t cap = capPointAt(cpos, mpos, kEdgeFlag | rec, false);
        s.edges.push_back({n, p, rn, rp, t, negNew++, posNew++, cap, next});
        return s.edges.back();
    };
    // Vertices on the plane are few: every copy of one meets at its representative's cap point.
    auto onPoint = [&](uint32_t v) {
        const uint32_t r = Rep(v);
        uint32_t& cap = touch[r].capPoint;
        if (cap == kNone) cap = capPointAt(C[r], P[r], r, true);
        return cap;
    };
    auto segment = [&](uint32_t from, uint32_t to) {
        if (from == to) return; // a sliver whose corners welded together
        s.segments.push_back(from);
        s.segments.push_back(to);
    };

    // Pass 2: route every triangle by its case.
    uint32_t splits = 0;
    for (size_t si = 0; si < subCount; ++si) {
        const std::vector<uint32_t>& src = mesh.submeshes[si];
        uint32_t* const firstN = s.neg.triangles.data();
        uint32_t* const firstP = s.pos.triangles.data();
        uint32_t* wn = firstN;
        uint32_t* wp = firstP;
        auto putN = [&](uint32_t a, uint32_t b, uint32_t c) {
            wn[0] = a, wn[1] = b, wn[2] = c;
            wn += 3;
        };
        auto putP = [&](uint32_t a, uint32_t b, uint32_t c) {
            wp[0] = a, wp[1] = b, wp[2] = c;
            wp += 3;
        };
        // Corners are mapped in order, so the halves' vertices come out in the order they are met.
        auto routeN = [&](uint32_t a, uint32_t b, uint32_t c) {
            const uint32_t x = mapN(a), y = mapN(b), z = mapN(c);
            putN(x, y, z);
        };
        auto routeP = [&](uint32_t a, uint32_t b, uint32_t c) {
            const uint32_t x = mapP(a), y = mapP(b), z = mapP(c);
            putP(x, y, z);
        };
        const size_t triEnd = src.size() - src.size() % 3;
        for (size_t i = 0; i < triEnd; i += 3) {
            uint32_t tv[3] = {src[i], src[i + 1], src[i + 2]};
            if (tv[0] >= V || tv[1] >= V || tv[2] >= V) {
                uint32_t bad = std::max({tv[0], tv[1], tv[2]});
                _error = "sub-mesh " + std::to_string(si) + " triangle " + std::to_string(i / 3) +
                         ": index " + std::to_string(bad) + " is past the " + std::to_string(V) + " vertices";
                return CutOutcome::BadInput;
            }
            const int c = side[tv[0]] * 9 + side[tv[1]] * 3 + side[tv[2]];
            // Most triangles lie wholly on one side.
            if (c == 0) {
                routeN(tv[0], tv[1], tv[2]);
                continue;
            }
            if (c == 26) {
                routeP(tv[0], tv[1], tv[2]);
                continue;
            }
            const Case& k = kCases[c];
            switch (k.kind) {
            case Kind::Neg:
                routeN(tv[0], tv[1], tv[2]);
                if (k.onEdge != 3) {
                    uint32_t a = tv[k.onEdge], b = tv[(k.onEdge + 1) % 3];
                    uint32_t pa = onPoint(a), pb = onPoint(b);
                    s.planeEdges.push_back({pb, pa, 0});
                }
                break;
            case Kind::Pos:
                routeP(tv[0], tv[1], tv[2]);
                break;
            case Kind::Coplanar: {
                const Vector3 fn = glm::cross(C[tv[1]] - C[tv[0]], C[tv[2]] - C[tv[0]]);
                const float along = glm::dot(fn, N);
                const int8_t facing = along * along > 0.25f * glm::dot(fn, fn) ? (along > 0 ? 1 : -1) : 0;
                s.flatFaces.push_back({uint32_t(si), uint32_t(i), facing, along > 0});
                break;
            }
            case Kind::SplitLone: {
                ++splits;
                uint32_t v0 = tv[k.rot], v1 = tv[(k.rot + 1) % 3], v2 = tv[(k.rot + 2) % 3];
                const auto& e01 = edgeVertex(v0, v1);
                uint32_t n01 = e01.negVert, p01 = e01.posVert, c01 = e01.capPoint;
                const auto& e02 = edgeVertex(v0, v2);
                uint32_t n02 = e02.negVert, p02 = e02.posVert, c02 = e02.capPoint;
                if (side[v0] == kNeg) {
                    putN(mapN(v0), n01, n02);
                    uint32_t a = mapP(v1), b = mapP(v2);
                    putP(p01, a, b);
                    putP(p01, b, p02);
                    segment(c02, c01);
                } else {
                    putP(mapP(v0), p01, p02);
                    uint32_t a = mapN(v1), b = mapN(v2);
                    putN(n01, a, b);
                    putN(n01, b, n02);
                    segment(c01, c02);
                }
                break;
            }
            case Kind::SplitOn: {
                ++splits;
                uint32_t v0 = tv[k.rot], v1 = tv[(k.rot + 1) % 3], v2 = tv[(k.rot + 2) % 3];
                const auto& e = edgeVertex(v1, v2);
                uint32_t n12 = e.negVert, p12 = e.posVert, c12 = e.capPoint;
                uint32_t c0 = onPoint(v0);
                if (side[v1] == kNeg) {
                    {
                        const uint32_t x = mapN(v0);
                        const uint32_t y = mapN(v1);
                        const uint32_t z = n12;
                        putN(x, y, z);
                    }
                    {
                        const uint32_t x = mapP(v0);
                        const uint32_t y = p12;
                        const uint32_t z = mapP(v2);
                        putP(x, y, z);
                    }
                    segment(c0, c12);
                } else {
                    {
                        const uint32_t x = mapP(v0);
                        const uint32_t y = mapP(v1);
                        const uint32_t z = p12;
                        putP(x, y, z);
                    }
                    {
                        const uint32_t x = mapN(v0);
                        const uint32_t y = n12;
                        const uint32_t z = mapN(v2);
                        putN(x, y, z);
                    }
                    segment(c12, c0);
                }
                break;
            }
            }
        }
        negative.submeshes[si].assign(firstN, wn);
        positive.submeshes[si].assign(firstP, wp);
    }
    // A face lying in the plane bounds the solid behind it, so it goes with that half, and the
    // half's cap leaves out the ground the face covers. Faces facing both ways are different:
    // they are a layer of no thickness in the band (a sliver of an earlier cut, whose cap lies
    // on the face it was cut a hair from), with nothing behind either face. Split by their
    // facing, each half would get a face with nothing behind it, closed only by a cap facing
    // the wrong way; kept together on one side they close each other, and the cap on the other
    // side is the section of what is really below the plane.
    if (!s.flatFaces.empty()) {
        bool along = false, against = false;
        for (const auto& f : s.flatFaces) {
            along |= f.facing > 0;
            against |= f.facing < 0;
        }
        const bool layer = along && against;
        for (const auto& f : s.flatFaces) {
            const uint32_t* tv = mesh.submeshes[f.sub].data() + f.first;
            if (f.along && !layer) {
                std::vector<uint32_t>& out = negative.submeshes[f.sub];
                const uint32_t x = mapN(tv[0]), y = mapN(tv[1]), z = mapN(tv[2]);
                out.insert(out.end(), {x, y, z});
                const uint32_t p0 = onPoint(tv[0]), p1 = onPoint(tv[1]), p2 = onPoint(tv[2]);
                s.planeEdges.push_back({p1, p0, 0});
                s.planeEdges.push_back({p2, p1, 0});
                s.planeEdges.push_back({p0, p2, 0});
            } else {
                std::vector<uint32_t>& out = positive.submeshes[f.sub];
                const uint32_t x = mapP(tv[0]), y = mapP(tv[1]), z = mapP(tv[2]);
                out.insert(out.end(), {x, y, z});
            }
        }
    }
    _stats.splitTriangles = splits;

    // The weld on the plane. Points within the weld of each other are one, and so are points
    // joined through a chain of such points: welding a cluster by whichever point came first
    // would split it differently depending on the order of the triangles. Vertices on the plane
    // are one point with every other such vertex within epsilon on it: the section of a sliver
    // one band thick (a first cut a hair from a face), cut again almost parallel, runs along both
    // its faces at once, and their corners' order on the plane is noise that made it cross
    // itself. No wider: an earlier cut left every vertex it kept more than epsilon from its
    // plane, so the walls of its slivers are taller than that, and a plane crossing such a wall
    // steeply sees its two ends about that far apart. Merged, the wall would vanish and the faces on
    // either side of it would meet along one edge four times. A cluster is named by its oldest
    // point, whose position it takes.
    const float vertexReach = std::max(weld, eps);
    const size_t spotCount = s.spots.size();
    size_t buckets = 1;
    while (buckets < spotCount)
        buckets <<= 1;
    const uint64_t bucketMask = buckets - 1;
    auto join = [&](uint32_t i, uint32_t j) {
        const Vector3 d = s.spots[i] - s.spots[j];
        const float lim = s.spotVertex[i] && s.spotVertex[j] ? vertexReach : weld;
        if (glm::dot(d, d) > lim * lim) return;
        const uint32_t ri = capRoot(i), rj = capRoot(j);
        if (ri == rj) return;
        s.capParent[std::max(ri, rj)] = std::min(ri, rj);
        s.capJoined = true;
    };
    // Points in the bucket of cell `key`, as the range [first, last) of spotOrder.
    auto inCell = [&](uint64_t key, auto&& f) {
        const uint64_t b = HashEdge(key) & bucketMask;
        for (uint32_t k = s.bucketStart[b], e = s.bucketStart[b + 1]; k < e; ++k)
            if (s.spotKey[s.spotOrder[k]] == key) f(s.spotOrder[k]);
    };
    if (spotCount > 1) {
        s.spotKey.resize(spotCount);
        s.spotBorder.resize(spotCount);
        s.spotOrder.resize(spotCount);
        s.bucketStart.assign(buckets + 1, 0);
        for (size_t i = 0; i < spotCount; ++i) {
            const Spot sp = spotOf(s.spots[i], s.spotVertex[i] ? vertexReach : weld);
            s.spotKey[i] = cellKey(sp.x, sp.y, sp.z);
            s.spotBorder[i] = sp.border;
            ++s.bucketStart[(HashEdge(s.spotKey[i]) & bucketMask) + 1];
        }
        for (size_t b = 0; b < buckets; ++b)
            s.bucketStart[b + 1] += s.bucketStart[b];
        s.bucketFill.assign(s.bucketStart.begin(), s.bucketStart.end() - 1);
        for (size_t i = 0; i < spotCount; ++i)
            s.spotOrder[s.bucketFill[HashEdge(s.spotKey[i]) & bucketMask]++] = uint32_t(i);
        for (size_t b = 0; b < buckets; ++b)
            for (uint32_t k = s.bucketStart[b]; k < s.bucketStart[b + 1]; ++k)
                for (uint32_t l = k + 1; l < s.bucketStart[b + 1]; ++l)
                    if (s.spotKey[s.spotOrder[k]] == s.spotKey[s.spotOrder[l]])
                        join(s.spotOrder[k], s.spotOrder[l]);
        for (uint32_t i = 0; i < spotCount; ++i) {
            if (!s.spotBorder[i]) continue;
            const Vector3 q = s.spots[i];
            const float reach = s.spotVertex[i] ? vertexReach : weld;
            const Spot sp = spotOf(q, reach);
            nearCells(q, sp, reach, [&](uint64_t key) {
                if (key != s.spotKey[i]) inCell(key, [&](uint32_t j) { join(i, j); });
                return false;
            });
        }
    }
    if (s.capJoined) {
        // Every reference takes its cluster's point, and the points left are numbered afresh.
        s.capFinal.resize(spotCount);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < spotCount; ++i) {
            const uint32_t r = capRoot(i);
            if (r == i) {
                s.capPoints[kept] = s.capPoints[i];
                s.capFinal[i] = kept++;
            } else {
                s.capFinal[i] = s.capFinal[r]; // the oldest point of a cluster comes first
            }
        }
        s.capPoints.resize(kept);
        s.cap2d.resize(kept);
        for (auto& e : s.edges)
            e.capPoint = s.capFinal[e.capPoint];
        kept = 0;
        for (size_t i = 0; i + 1 < s.segments.size(); i += 2) {
            const uint32_t a = s.capFinal[s.segments[i]], b = s.capFinal[s.segments[i + 1]];
            if (a == b) continue;
            s.segments[kept++] = a;
            s.segments[kept++] = b;
        }
        s.segments.resize(kept);
        for (auto& e : s.planeEdges) {
            e[0] = s.capFinal[e[0]];
            e[1] = s.capFinal[e[1]];
        }
    }
    auto finalPoint = [&](uint32_t c) { return s.capJoined ? s.capFinal[c] : c; };

    // Cap: 2D coordinates in a basis (u, v) with cross(u, v) = normal, so counter-clockwise loops
    // face along the normal.
    const Vector3 U =
        Normalize(std::abs(N.x) < 0.9f ? glm::cross(Vector3(1, 0, 0), N) : glm::cross(Vector3(0, 1, 0), N));
    const Vector3 W = glm::cross(N, U);
    const size_t capCount = s.capPoints.size();
    Vector2 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < capCount; ++i) {
        uint32_t src = s.capPoints[i].source;
        Vector3 cp;
        if (src & kEdgeFlag) {
            const auto& e = s.edges[src & ~kEdgeFlag];
            cp = C[e.rn] + (C[e.rp] - C[e.rn]) * e.t;
        } else {
            cp = C[src];
        }
        Vector2 q(glm::dot(cp, U), glm::dot(cp, W));
        s.cap2d[i] = q;
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // In-plane edges of negative faces bound the cut only where the face across is not negative
    // too; such pairs come in opposite directions and cancel. Cancelling by end points alone
    // misses edges that overlap along one line without sharing both ends: a re-cut through a row
    // of an earlier cap's points, whose flat corners were closed by flat triangles, meets one long
    // edge there against the short ones it spans. Left as they are, the long edge and the short
    // ones run both ways along the line and fold the cap over itself. So each in-plane edge is
    // first split, keeping its direction, at the end points of the others that lie on it (within
    // `tolerance`, strictly between its ends): the points of such a row are corners of the faces
    // along it. An edge and its pieces differ by a ring of no width, which gets a fan of flat
    // triangles of its own, so the cap still meets every side edge.
    auto splitPlaneEdges = [&](float tolerance) {
        const std::vector<Vector2>& pts = s.cap2d;
        s.lineByU.clear();
        for (const auto& e : s.planeEdges)
            for (int k = 0; k < 2; ++k)
                s.lineByU.push_back({pts[e[k]].x, e[k]});
        std::sort(s.lineByU.begin(), s.lineByU.end());
        s.lineByU.erase(std::unique(s.lineByU.begin(), s.lineByU.end()), s.lineByU.end());
        if (s.lineByU.size() < 3) return;
        s.lineByV.clear();
        for (const auto& [u, p] : s.lineByU)
            s.lineByV.push_back({pts[p].y, p});
        std::sort(s.lineByV.begin(), s.lineByV.end());
        s.splitEdges.clear();
        for (const auto& e : s.planeEdges) {
            const uint32_t a = e[0], b = e[1];
            const Vector2 pa = pts[a], pb = pts[b];
            const double dx = double(pb.x) - pa.x, dy = double(pb.y) - pa.y;
            const double len2 = dx * dx + dy * dy;
            // Points on the edge lie within its extent along the axis it spans least.
            const bool alongU = std::abs(dx) < std::abs(dy);
            const auto& list = alongU ? s.lineByU : s.lineByV;
            const float low = alongU ? std::min(pa.x, pb.x) : std::min(pa.y, pb.y);
            const float high = alongU ? std::max(pa.x, pb.x) : std::max(pa.y, pb.y);
            s.onEdge.clear();
            if (len2 > 0) {
                auto it = std::lower_bound(list.begin(), list.end(),
                                           std::pair<float, uint32_t>(low - tolerance, 0));
                const double len = std::sqrt(len2);
                for (; it != list.end() && it->first <= high + tolerance; ++it) {
                    const uint32_t c = it->second;
                    if (c == a || c == b) continue;
                    const double cx = double(pts[c].x) - pa.x, cy = double(pts[c].y) - pa.y;
                    if (std::abs(dx * cy - dy * cx) > tolerance * len) continue; // off the line
                    const double t = (dx * cx + dy * cy) / len2;
                    if (t * len <= tolerance || (1 - t) * len <= tolerance) continue; // at an end
                    s.onEdge.push_back({float(t), c});
                }
            }
            if (s.onEdge.empty()) {
                s.splitEdges.push_back(e);
                continue;
            }
            std::sort(s.onEdge.begin(), s.onEdge.end());
            uint32_t from = a;
            for (const auto& [t, c] : s.onEdge) {
                s.splitEdges.push_back({from, c, 0});
                from = c;
            }
            s.splitEdges.push_back({from, b, 0});
            // The ring a -> b -> last piece point -> ... -> first -> a, fanned from a.
            uint32_t prev = b;
            for (size_t k = s.onEdge.size(); k-- > 0;) {
                const uint32_t c = s.onEdge[k].second;
                s.flatTris.insert(s.flatTris.end(), {a, prev, c});
                prev = c;
            }
        }
        s.planeEdges.swap(s.splitEdges);
    };

    s.flatTris.clear();
    if (!s.planeEdges.empty()) {
        splitPlaneEdges(weld);
        for (auto& e : s.planeEdges)
            e[2] = e[0] < e[1] ? 0 : 1;
        std::sort(s.planeEdges.begin(), s.planeEdges.end(), [](const auto& a, const auto& b) {
            uint32_t a0 = std::min(a[0], a[1]), a1 = std::max(a[0], a[1]);
            uint32_t b0 = std::min(b[0], b[1]), b1 = std::max(b[0], b[1]);
            return a0 != b0 ? a0 < b0 : a1 < b1;
        });
        for (size_t i = 0; i < s.planeEdges.size();) {
            size_t j = i;
            int net = 0;
            uint32_t lo = std::min(s.planeEdges[i][0], s.planeEdges[i][1]);
            uint32_t hi = std::max(s.planeEdges[i][0], s.planeEdges[i][1]);
            while (j < s.planeEdges.size() && std::min(s.planeEdges[j][0], s.planeEdges[j][1]) == lo &&
                   std::max(s.planeEdges[j][0], s.planeEdges[j][1]) == hi) {
                net += s.planeEdges[j][2] == 0 ? 1 : -1;
                ++j;
            }
            for (; net > 0; --net)
                segment(lo, hi);
            for (; net < 0; ++net)
                segment(hi, lo);
            i = j;
        }
    }

    s.capTris.clear();
    s.triangulator.Build(s.cap2d, s.segments, settings.closeOpenChains, s.capTris, weld);
    // The sweep needs rings that touch only at shared points. A ring corner lying on another
    // ring's segment (a re-cut across the line along which an earlier cap touched a wall) folds
    // the triangles around it. That is rare and shows as a triangle running clockwise, so only
    // then are the segments split at the points on them and the cap triangulated again.
    bool folded = weld > 0 && CapFolded(s.cap2d, s.capTris, weld);
    if (folded) {
        const size_t flatBefore = s.flatTris.size();
        if (SplitSegmentsAtPoints(s.cap2d, lo, hi, weld, s.segments, s.touchCells, s.touchOrder,
                                  s.splitSegments, s.flatTris)) {
            s.tryTris.clear();
            s.triangulator.Build(s.cap2d, s.segments, settings.closeOpenChains, s.tryTris, weld);
            folded = CapFolded(s.cap2d, s.tryTris, weld);
            if (!folded)
                s.capTris.swap(s.tryTris);
            else
                s.flatTris.resize(flatBefore); // keep the first result, and its segments' fans only
        }
    }
    // Folded by more than the band's own noise: a ring turns back along a segment a few epsilon
    // long, between a corner within the band and a cut point next to it (a re-cut a hair from
    // an earlier cap's corner). Each end may sit anywhere within epsilon of where the plane
    // meets it, so such a segment has no direction to keep. Its ends become one point, with the
    // older one's position on the cap and on the sides alike, when that gives a cap that
    // unfolds and still closes every segment; otherwise the first cap stands.
    if (folded && CapFolded(s.cap2d, s.capTris, 2 * eps)) {
        const float reach = 8 * eps;
        s.joinedTo.resize(capCount);
        for (uint32_t i = 0; i < capCount; ++i)
            s.joinedTo[i] = i;
        auto root = [&](uint32_t c) {
            while (s.joinedTo[c] != c)
                c = s.joinedTo[c] = s.joinedTo[s.joinedTo[c]];
            return c;
        };
        bool joined = false;
        for (size_t i = 0; i + 1 < s.segments.size(); i += 2) {
            const Vector2 d = s.cap2d[s.segments[i]] - s.cap2d[s.segments[i + 1]];
            if (glm::dot(d, d) > reach * reach) continue;
            const uint32_t a = root(s.segments[i]), b = root(s.segments[i + 1]);
            if (a == b) continue;
            s.joinedTo[std::max(a, b)] = std::min(a, b);
            joined = true;
        }
        if (joined) {
            s.joinedSegments.clear();
            for (size_t i = 0; i + 1 < s.segments.size(); i += 2) {
                const uint32_t a = root(s.segments[i]), b = root(s.segments[i + 1]);
                if (a != b) s.joinedSegments.insert(s.joinedSegments.end(), {a, b});
            }
            s.tryTris.clear();
            s.triangulator.Build(s.cap2d, s.joinedSegments, settings.closeOpenChains, s.tryTris, weld);
            if (!CapFolded(s.cap2d, s.tryTris, weld) &&
                TrianglesClose(s.tryTris, s.joinedSegments, s.edgeUses)) {
                s.capTris.swap(s.tryTris);
                size_t kept = 0;
                for (size_t i = 0; i + 2 < s.flatTris.size(); i += 3) {
                    const uint32_t a = root(s.flatTris[i]), b = root(s.flatTris[i + 1]),
                                   c = root(s.flatTris[i + 2]);
                    if (a == b || b == c || a == c) continue;
                    s.flatTris[kept++] = a, s.flatTris[kept++] = b, s.flatTris[kept++] = c;
                }
                s.flatTris.resize(kept);
                for (uint32_t i = 0; i < capCount; ++i)
                    if (root(i) != i) {
                        s.capPoints[i].position = s.capPoints[root(i)].position;
                        s.cap2d[i] = s.cap2d[root(i)];
                    }
            }
        }
    }
    s.capTris.insert(s.capTris.end(), s.flatTris.begin(), s.flatTris.end());
    _stats.capPoints = uint32_t(capCount);
    _stats.capLoops = s.triangulator.outerLoops();
    _stats.capHoles = s.triangulator.holes();
    _stats.capTriangles = uint32_t(s.capTris.size() / 3);

    // Vertex streams.
    const bool hasN = mesh.hasNormals(), hasUV = mesh.hasUVs(), hasBW = mesh.hasBoneWeights();
    const bool hasCol = mesh.colors.size() == V;
    const float uvScale = 1.0f / std::max(1e-20f, std::max(hi.x - lo.x, hi.y - lo.y));
    // Skinned caps: the plane normal brought back into mesh space through each point's main bone.
    auto capNormal = [&](const BoneWeight& w) {
        if (!skinned) return N;
        int best = 0;
        for (int k = 1; k < 4; ++k)
            if (w.weight[k] > w.weight[best]) best = k;
        const Matrix4& m = skin[w.index[best]];
        return Normalize(Vector3(glm::transpose(m) * Vector4(N, 0)));
    };
    if (hasBW) {
        s.edgeWeights.resize(s.edges.size());
        for (size_t i = 0; i < s.edges.size(); ++i) {
            const auto& e = s.edges[i];
            s.edgeWeights[i] = BlendBoneWeights(mesh.boneWeights[e.n], mesh.boneWeights[e.p], e.t);
        }
    }
    auto capWeights = [&](uint32_t src) -> const BoneWeight& {
        return (src & kEdgeFlag) ? s.edgeWeights[src & ~kEdgeFlag] : mesh.boneWeights[src];
    };
    // Seam copies on the plane take their cap point's position, as the cap does. A copy that no
    // cut segment reached finds its cap point by the weld.
    auto onPosition = [&](uint32_t o) {
        const uint32_t r = Rep(o);
        uint32_t& cp = touch[r].capPoint;
        if (cp == kNone && spotCount > 1) {
            const Vector3 q = C[r] - N * (glm::dot(N, C[r]) + D);
            const Spot sp = spotOf(q, vertexReach);
            nearCells(q, sp, vertexReach, [&](uint64_t key) {
                inCell(key, [&](uint32_t j) {
                    const Vector3 d = s.spots[j] - q;
                    const float lim = s.spotVertex[j] ? vertexReach : weld;
                    if (cp == kNone && glm::dot(d, d) <= lim * lim) cp = j;
                });
                return cp != kNone;
            });
        }
        return cp != kNone ? s.capPoints[finalPoint(cp)].position : P[r];
    };
    // Every attribute of a side vertex in one pass over a half's vertices, so each cut edge's
    // record is read once; normals and UVs, which nearly every mesh has, are chosen at compile
    // time.
    const Vector3* srcN = mesh.normals.data();
    const Vector2* srcUV = mesh.uvs.data();
    const Color* srcCol = mesh.colors.data();
    const BoneWeight* srcBW = mesh.boneWeights.data();
    auto sideVertices = [&](auto withNormals, auto withUVs, Mesh& out, const uint32_t* old, size_t n) {
        constexpr bool kN = decltype(withNormals)::value, kUV = decltype(withUVs)::value;
        Vector3* pos = out.positions.data();
        Vector3* nrm = out.normals.data();
        Vector2* uv = out.uvs.data();
        Color* col = hasCol ? out.colors.data() : nullptr;
        BoneWeight* bw = hasBW ? out.boneWeights.data() : nullptr;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t o = old[i];
            if (o & kEdgeFlag) {
                const uint32_t r = o & ~kEdgeFlag;
                const auto& e = s.edges[r];
                pos[i] = s.capPoints[e.capPoint].position;
                if constexpr (kN) nrm[i] = Normalize(srcN[e.n] + (srcN[e.p] - srcN[e.n]) * e.t);
                if constexpr (kUV) uv[i] = srcUV[e.n] + (srcUV[e.p] - srcUV[e.n]) * e.t;
                if (col) col[i] = Color::Lerp(srcCol[e.n], srcCol[e.p], e.t);
                if (bw) bw[i] = s.edgeWeights[r];
                continue;
            }
            pos[i] = side[o] == kOn ? onPosition(o) : P[o];
            if constexpr (kN) nrm[i] = srcN[o];
            if constexpr (kUV) uv[i] = srcUV[o];
            if (col) col[i] = srcCol[o];
            if (bw) bw[i] = srcBW[o];
        }
    };
    for (Scratch::Half* h : {&s.neg, &s.pos}) {
        Mesh& out = *h->mesh;
        const bool isNeg = h == &s.neg;
        const uint32_t* old = h->newToOld.data();
        const size_t n = h->count;
        const size_t total = n + capCount;
        out.name = mesh.name;
        out.bindPoses = mesh.bindPoses;
        out.positions.resize(total);
        out.normals.resize(hasN ? total : 0);
        out.uvs.resize(hasUV ? total : 0);
        out.colors.resize(hasCol ? total : 0);
        out.boneWeights.resize(hasBW ? total : 0);
        using Yes = std::true_type;
        using No = std::false_type;
        if (hasN && hasUV)
            sideVertices(Yes{}, Yes{}, out, old, n);
        else if (hasN)
            sideVertices(Yes{}, No{}, out, old, n);
        else if (hasUV)
            sideVertices(No{}, Yes{}, out, old, n);
        else
            sideVertices(No{}, No{}, out, old, n);
        for (size_t i = 0; i < capCount; ++i)
            out.positions[n + i] = s.capPoints[i].position;
        if (hasN)
            for (size_t i = 0; i < capCount; ++i) {
                const Vector3 cn = skinned ? capNormal(capWeights(s.capPoints[i].source)) : N;
                out.normals[n + i] = isNeg ? cn : -cn;
            }
        if (hasUV)
            for (size_t i = 0; i < capCount; ++i) {
                const Vector2 q = (s.cap2d[i] - lo) * uvScale;
                // Seen from the positive side the basis is mirrored; mirror u back.
                out.uvs[n + i] = isNeg ? q : Vector2(1.0f - q.x, q.y);
            }
        if (hasCol)
            for (size_t i = 0; i < capCount; ++i)
                out.colors[n + i] = settings.capColor;
        if (hasBW)
            for (size_t i = 0; i < capCount; ++i)
                out.boneWeights[n + i] = capWeights(s.capPoints[i].source);
        std::vector<uint32_t>& capOut = out.submeshes[subCount];
        capOut.resize(s.capTris.size());
        const uint32_t base = uint32_t(n);
        for (size_t i = 0; i < s.capTris.size(); i += 3) {
            capOut[i] = base + s.capTris[i];
            // The positive half's cap faces the other way.
            capOut[i + 1] = base + s.capTris[isNeg ? i + 1 : i + 2];
            capOut[i + 2] = base + s.capTris[isNeg ? i + 2 : i + 1];
        }
        out.MarkChanged();
    }
    for (StampedTable* t : {&s.weldCells, &s.edgeTable})
        t->End();
    return CutOutcome::Cut;
}

} // namespace Engine
