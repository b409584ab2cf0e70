#include "engine/slicer/CapTriangulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kStart = 0, kEnd = 1, kSplit = 2, kMerge = 3, kRegular = 4;

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

} // namespace

void CapTriangulator::Build(const std::vector<Vector2>& points, const std::vector<uint32_t>& segments,
                            bool closeOpenChains, std::vector<uint32_t>& triangles, float flatWidth) {
    _pts = &points;
    _outerCount = _holeCount = 0;
    Chain(segments, points.size(), closeOpenChains);
    if (_loops.empty()) return;

    // A mesh turned inside out gives clockwise outers; follow the biggest loop's sign, and walk
    // every ring backwards then, so outers always run counter-clockwise.
    auto flat = [&](const Loop& l) { return 2 * std::abs(l.area) <= double(flatWidth) * l.length; };
    double biggest = 0;
    for (auto& l : _loops)
        if (!flat(l) && std::abs(l.area) > std::abs(biggest)) biggest = l.area;
    const bool reverse = biggest < 0;
    _nodes.clear();
    for (auto& l : _loops) {
        if (l.end - l.begin < 3) continue;
        if (flat(l)) {
            const uint32_t n = l.end - l.begin;
            auto at = [&](uint32_t i) { return _loopPoints[reverse ? l.end - 1 - i : l.begin + i]; };
            for (uint32_t i = 1; i + 1 < n; ++i) {
                const uint32_t a = at(0), b = at(i), c = at(i + 1);
                if (a != b && b != c && a != c) triangles.insert(triangles.end(), {a, b, c});
            }
            continue;
        }
        (l.area * (reverse ? -1 : 1) > 0 ? _outerCount : _holeCount)++;
        DropSpikes(l, reverse, double(flatWidth), triangles);
        const uint32_t first = uint32_t(_nodes.size());
        for (uint32_t pt : _ring) {
            // Two cap points at one spot in a row are one corner.
            if (_nodes.size() > first && points[_nodes.back().pt] == points[pt]) continue;
            const uint32_t self = uint32_t(_nodes.size());
            _nodes.push_back({pt, self - 1, self + 1, kNone});
        }
        while (_nodes.size() > first + 1 && points[_nodes.back().pt] == points[_nodes[first].pt])
            _nodes.pop_back();
        const uint32_t last = uint32_t(_nodes.size()) - 1;
        if (_nodes.size() < first + 3) {
            _nodes.resize(first);
            continue;
        }
        _nodes[first].prev = last;
        _nodes[last].next = first;
    }
    if (_nodes.empty()) return;
    const size_t n = _nodes.size();
    _xy.resize(n);
    for (size_t i = 0; i < n; ++i)
        _xy[i] = points[_nodes[i].pt];
    _bisector.resize(n);
    _bisectorDone.assign(n, 0);
    // Most caps are rings without holes that run down one side and up the other (any convex
    // section is one): each is a monotone face already, and needs neither sorting nor the sweep.
    if (_holeCount == 0 && AllRingsMonotone()) {
        _visited.assign(n, 0);
        for (uint32_t start = 0; start < n; ++start) {
            if (_visited[start]) continue;
            _face.clear();
            uint32_t x = start;
            do {
                _visited[x] = 1;
                _face.push_back(x);
                x = _nodes[x].next;
            } while (x != start);
            TriangulateMonotone(triangles);
        }
        return;
    }
    Partition();
    Triangulate(triangles);
}

// A ring that runs out along a line and straight back (within `width`) has a spike of no
// width: cut points of edges that all cross the plane near one spot, whose order along the line
// is noise (the edges of an earlier cap that meet the plane almost along it). Left in, the spike
// overlaps its own ring and folds the triangles around it. Each spike corner is cut off by a flat
// triangle of its own, which keeps the cap closed against the side edges there.
void CapTriangulator::DropSpikes(const Loop& l, bool reverse, double width,
                                 std::vector<uint32_t>& triangles) {
    const auto& pts = *_pts;
    auto spike = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a == c) return true;
        const Vector2 pa = pts[a], pb = pts[b], pc = pts[c];
        const double ux = double(pa.x) - pb.x, uy = double(pa.y) - pb.y;
        const double vx = double(pc.x) - pb.x, vy = double(pc.y) - pb.y;
        if (ux * vx + uy * vy <= 0) return false;
        const double longest = std::sqrt(std::max(ux * ux + uy * uy, vx * vx + vy * vy));
        return std::abs(Cross(ux, uy, vx, vy)) <= width * longest;
    };
    auto cut = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a != b && b != c && a != c) triangles.insert(triangles.end(), {a, b, c});
    };
    _ring.clear();
    const uint32_t n = l.end - l.begin;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t pt = _loopPoints[reverse ? l.end - 1 - i : l.begin + i];
        if (!_ring.empty() && pts[_ring.back()] == pts[pt]) continue;
        while (_ring.size() >= 2 && spike(_ring[_ring.size() - 2], _ring.back(), pt)) {
            cut(_ring[_ring.size() - 2], _ring.back(), pt);
            _ring.pop_back();
        }
        _ring.push_back(pt);
    }
    // Where the ring closes: spikes at its last and at its first corner.
    size_t head = 0;
    for (bool changed = true; changed && _ring.size() - head >= 3;) {
        changed = false;
        if (spike(_ring[_ring.size() - 2], _ring.back(), _ring[head])) {
            cut(_ring[_ring.size() - 2], _ring.back(), _ring[head]);
            _ring.pop_back();
            changed = true;
        } else if (spike(_ring.back(), _ring[head], _ring[head + 1])) {
            cut(_ring.back(), _ring[head], _ring[head + 1]);
            ++head;
            changed = true;
        }
    }
    _ring.erase(_ring.begin(), _ring.begin() + long(head));
}

// Whether every ring has one top and one bottom in the sweep's order.
bool CapTriangulator::AllRingsMonotone() {
    const size_t n = _nodes.size();
    uint32_t tops = 0, rings = 0;
    for (uint32_t v = 0; v < n; ++v) {
        if (v == 0 || _nodes[v].prev != v - 1) ++rings; // a ring's first node closes to its last
        tops += Above(v, _nodes[v].prev) && Above(v, _nodes[v].next);
        if (tops > rings) return false;
    }
    return tops == rings;
}

// Sweep order (y descending, x ascending) as one integer per point; equal points are ordered
// afterwards by their corners' bisectors.
void CapTriangulator::SortEvents() {
    const size_t n = _nodes.size();
    auto ordered = [](float f) {
        uint32_t u;
        f += 0.0f; // -0 sorts with +0
        std::memcpy(&u, &f, 4);
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    };
    _keys.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        _keys[i] = {(uint64_t(~ordered(_xy[i].y)) << 32) | ordered(_xy[i].x), i};
    if (n < 256) {
        std::sort(_keys.begin(), _keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        // Least significant byte first; bytes that every key shares are skipped.
        uint32_t count[8][256] = {};
        for (auto& k : _keys)
            for (int b = 0; b < 8; ++b)
                ++count[b][(k.first >> (8 * b)) & 0xFF];
        _keysTmp.resize(n);
        for (int b = 0; b < 8; ++b) {
            uint32_t* c = count[b];
            if (c[(_keys[0].first >> (8 * b)) & 0xFF] == n) continue;
            uint32_t sum = 0;
            for (int i = 0; i < 256; ++i) {
                const uint32_t k = c[i];
                c[i] = sum;
                sum += k;
            }
            for (auto& k : _keys)
                _keysTmp[c[(k.first >> (8 * b)) & 0xFF]++] = k;
            _keys.swap(_keysTmp);
        }
    }
    _events.resize(n);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && _keys[j].first == _keys[i].first)
            ++j;
        for (size_t k = i; k < j; ++k)
            _events[k] = _keys[k].second;
        if (j - i > 1)
            std::sort(_events.begin() + long(i), _events.begin() + long(j),
                      [this](uint32_t a, uint32_t b) { return Above(a, b); });
        i = j;
    }
}

void CapTriangulator::Chain(const std::vector<uint32_t>& segments, size_t pointCount, bool closeOpenChains) {
    const size_t segCount = segments.size() / 2;
    _firstOut.assign(pointCount, -1);
    _inDegree.assign(pointCount, 0);
    _outDegree.assign(pointCount, 0);
    _nextOut.resize(segCount);
    _used.assign(segCount, 0);
    for (size_t s = 0; s < segCount; ++s) {
        uint32_t from = segments[2 * s];
        _nextOut[s] = _firstOut[from];
        _firstOut[from] = int32_t(s);
        ++_outDegree[from];
        ++_inDegree[segments[2 * s + 1]];
    }
    _loopPoints.clear();
    _loops.clear();
    const auto& pts = *_pts;
    // Where the section touches itself (a hole touching its outline, two outlines meeting at a
    // corner) several segments leave one point. Each one arriving there goes on by the first
    // one leaving clockwise from the way it came, which keeps the solid on the left of every
    // ring: outlines meeting at a corner come out as separate rings, a hole touching its outline
    // as one ring through that point twice. Pairing by angle rather than by walking order keeps
    // the rings right wherever a walk happens to start.
    _succ.assign(segCount, -1);
    bool branches = false;
    for (size_t p = 0; p < pointCount && !branches; ++p)
        branches = _outDegree[p] > 1;
    if (branches) {
        _firstIn.assign(pointCount, -1);
        _nextIn.resize(segCount);
        for (size_t s = 0; s < segCount; ++s) {
            uint32_t to = segments[2 * s + 1];
            _nextIn[s] = _firstIn[to];
            _firstIn[to] = int32_t(s);
        }
        for (size_t p = 0; p < pointCount; ++p) {
            if (_outDegree[p] < 2) continue;
            const Vector2 X = pts[p];
            for (int32_t in = _firstIn[p]; in >= 0; in = _nextIn[in]) {
                const Vector2 r = pts[segments[2 * in]] - X;
                double best = 1e9;
                for (int32_t k = _firstOut[p]; k >= 0; k = _nextOut[k]) {
                    const Vector2 v = pts[segments[2 * k + 1]] - X;
                    double ccw = std::atan2(double(r.x) * v.y - double(r.y) * v.x,
                                            double(r.x) * v.x + double(r.y) * v.y);
                    double cw = ccw <= 0 ? -ccw : 2 * 3.14159265358979323846 - ccw;
                    // Going straight back the way it came (within float noise) closes a ring
                    // of no width here, which is then filled as flat, not folded into the
                    // ring around it as a spike.
                    if (std::abs(ccw) < 1e-6) cw = 0;
                    if (cw < best) {
                        best = cw;
                        _succ[in] = k;
                    }
                }
            }
        }
    }
    auto walk = [&](size_t s0) {
        Loop loop{uint32_t(_loopPoints.size()), 0, 0, 0, 0, -1};
        const uint32_t start = segments[2 * s0];
        int32_t s = int32_t(s0);
        bool closed = false;
        while (s >= 0) {
            _used[s] = 1;
            _loopPoints.push_back(segments[2 * s]);
            uint32_t to = segments[2 * s + 1];
            int32_t n = -1;
            if (_succ[s] >= 0 && (!_used[_succ[s]] || _succ[s] == int32_t(s0))) {
                n = _succ[s];
            } else {
                // Skip spent segments at the head; each one is skipped once, so the walk stays
                // linear.
                n = _firstOut[to];
                while (n >= 0 && _used[n])
                    n = _nextOut[n];
                _firstOut[to] = n;
            }
            if (n == int32_t(s0) || (n < 0 && to == start)) {
                closed = true;
                break;
            }
            if (n < 0) {
                _loopPoints.push_back(to);
                break;
            }
            s = n;
        }
        loop.end = uint32_t(_loopPoints.size());
        if (!closed && !closeOpenChains) {
            _loopPoints.resize(loop.begin);
            return;
        }
        double area = 0, length = 0;
        uint32_t left = loop.begin;
        for (uint32_t i = loop.begin, j = loop.end - 1; i < loop.end; j = i++) {
            const Vector2& a = pts[_loopPoints[j]];
            const Vector2& b = pts[_loopPoints[i]];
            area += double(a.x) * b.y - double(b.x) * a.y;
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            length += std::sqrt(dx * dx + dy * dy);
            const Vector2& l = pts[_loopPoints[left]];
            if (b.x < l.x || (b.x == l.x && b.y < l.y)) left = i;
        }
        loop.area = area * 0.5;
        loop.length = length;
        loop.leftmost = left;
        _loops.push_back(loop);
    };
    // Open chains start where nothing comes in; what is left are closed loops.
    for (size_t s = 0; s < segCount; ++s)
        if (!_used[s] && _inDegree[segments[2 * s]] == 0) walk(s);
    for (size_t s = 0; s < segCount; ++s)
        if (!_used[s]) walk(s);
}

// ---- sweep: split the rings into y-monotone faces ----
//
// A sweep from top to bottom over every ring at once (outers and holes alike), as in the
// textbook monotone partition: each vertex is a start, end, split, merge or regular vertex, and
// split and merge vertices get a diagonal to the helper of the edge to their left. The status
// holds the edges with the region on their right, left to right. Ties are broken as if the
// plane were turned a hair (equal y: smaller x is higher), and rings that touch at a point (a
// hole touching its outline, two outlines meeting) as if each corner were moved a hair into its
// own angle, so no two corners ever coincide for the sweep.

Vector2 CapTriangulator::P(uint32_t node) const { return _xy[node]; }

// Unit bisector of a corner's interior angle; only asked for when corners coincide.
const std::pair<double, double>& CapTriangulator::Bisector(uint32_t node) {
    if (!_bisectorDone[node]) {
        const Vector2 c = P(node), o = P(_nodes[node].next), i = P(_nodes[node].prev);
        double ox = double(o.x) - c.x, oy = double(o.y) - c.y, ix = double(i.x) - c.x, iy = double(i.y) - c.y;
        double lo = std::hypot(ox, oy), li = std::hypot(ix, iy);
        ox /= lo, oy /= lo, ix /= li, iy /= li;
        double angle = std::atan2(Cross(ox, oy, ix, iy), ox * ix + oy * iy);
        if (angle <= 0) angle += 2 * 3.14159265358979323846;
        const double h = angle * 0.5, cs = std::cos(h), sn = std::sin(h);
        _bisector[node] = {ox * cs - oy * sn, ox * sn + oy * cs};
        _bisectorDone[node] = 1;
    }
    return _bisector[node];
}

bool CapTriangulator::Above(uint32_t a, uint32_t b) {
    const Vector2 pa = P(a), pb = P(b);
    if (pa.y != pb.y) return pa.y > pb.y;
    if (pa.x != pb.x) return pa.x < pb.x;
    if (a == b) return false;
    const auto& ba = Bisector(a);
    const auto& bb = Bisector(b);
    if (ba.second != bb.second) return ba.second > bb.second;
    if (ba.first != bb.first) return ba.first < bb.first;
    return a < b;
}

// Whether the status edge starting at `e` passes left of corner v.
bool CapTriangulator::EdgeLeftOf(uint32_t e, uint32_t v) {
    const StatusEdge& se = _edgeOf[e];
    const uint32_t up = se.up, lo = se.lo;
    if (up == v || lo == v) return false;
    const Vector2 pv = P(v);
    const double ex = se.ex, ey = se.ey;
    const double c = Cross(ex, ey, double(pv.x) - se.ux, double(pv.y) - se.uy);
    if (c != 0) return c > 0;
    const Vector2 pu = P(up), pl = P(lo);
    // v sits on the edge's line: only a corner at one of its ends can, and that tie is settled
    // by where the two coinciding corners open.
    uint32_t same = pv == pu ? up : pv == pl ? lo : kNone;
    if (same == kNone) return false;
    const auto& bv = Bisector(v);
    const auto& bs = Bisector(same);
    return Cross(ex, ey, bv.first - bs.first, bv.second - bs.second) > 0;
}

// Index of the first status edge not left of v.
size_t CapTriangulator::StatusBound(uint32_t v) {
    size_t lo = 0, hi = _status.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (EdgeLeftOf(_status[mid], v))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CapTriangulator::StatusRemove(uint32_t e, uint32_t v) {
    if (!_inStatus[e]) return;
    _inStatus[e] = 0;
    size_t at = StatusBound(v);
    // The edge ends at v, so it sits right at the bound, give or take edges through v's spot.
    for (size_t i = at; i < _status.size(); ++i)
        if (_status[i] == e) {
            _status.erase(_status.begin() + long(i));
            return;
        }
    for (size_t i = at; i-- > 0;)
        if (_status[i] == e) {
            _status.erase(_status.begin() + long(i));
            return;
        }
}

void CapTriangulator::StatusInsert(uint32_t e, uint32_t v) {
    // The edge's upper end and direction, found once: the status search asks for them at every
    // step.
    StatusEdge& se = _edgeOf[e];
    se.up = e;
    se.lo = _nodes[e].next;
    if (Above(se.lo, se.up)) std::swap(se.up, se.lo);
    const Vector2 pu = P(se.up), pl = P(se.lo);
    se.ux = pu.x;
    se.uy = pu.y;
    se.ex = double(pl.x) - pu.x;
    se.ey = double(pl.y) - pu.y;
    _status.insert(_status.begin() + long(StatusBound(v)), e);
    _inStatus[e] = 1;
    _helper[e] = v;
}

// The status edge directly left of v, or kNone.
uint32_t CapTriangulator::LeftOf(uint32_t v) {
    size_t at = StatusBound(v);
    return at == 0 ? kNone : _status[at - 1];
}

void CapTriangulator::Partition() {
    const size_t n = _nodes.size();
    _type.resize(n);
    _inStatus.assign(n, 0);
    _helper.resize(n);
    _edgeOf.resize(n);
    _status.clear();
    _diagonals.clear();
    SortEvents();

    for (uint32_t v : _events) {
        const uint32_t p = _nodes[v].prev, nx = _nodes[v].next;
        const bool pAbove = Above(p, v), nAbove = Above(nx, v);
        const Vector2 a = P(p), b = P(v), c = P(nx);
        const bool convex =
            Cross(double(b.x) - a.x, double(b.y) - a.y, double(c.x) - b.x, double(c.y) - b.y) > 0;
        auto diagonal = [&](uint32_t h) { _diagonals.push_back({v, h}); };
        auto fixPrev = [&] {
            // e(p) ends here: a merge vertex waiting on it gets its diagonal now.
            if (_inStatus[p] && _type[_helper[p]] == kMerge) diagonal(_helper[p]);
            StatusRemove(p, v);
        };
        auto fixLeft = [&](bool mergeOnly) {
            uint32_t j = LeftOf(v);
            if (j == kNone) return;
            if (!mergeOnly || _type[_helper[j]] == kMerge) diagonal(_helper[j]);
            _helper[j] = v;
        };
        if (!pAbove && !nAbove) {
            _type[v] = convex ? kStart : kSplit;
            if (!convex) fixLeft(false);
            StatusInsert(v, v);
        } else if (pAbove && nAbove) {
            _type[v] = convex ? kEnd : kMerge;
            fixPrev();
            if (!convex) fixLeft(true);
        } else {
            _type[v] = kRegular;
            if (pAbove) {
                // Going down the left side of the region.
                fixPrev();
                StatusInsert(v, v);
            } else {
                fixLeft(true);
            }
        }
    }
}

// ---- faces: apply the diagonals, then triangulate each monotone face ----

// Whether direction (dx, dy) points strictly into the corner's angle, which opens
// counter-clockwise from its outgoing edge to its incoming one.
bool CapTriangulator::InCorner(uint32_t node, double dx, double dy) const {
    const Vector2 c = P(node), o = P(_nodes[node].next), i = P(_nodes[node].prev);
    const double ox = double(o.x) - c.x, oy = double(o.y) - c.y, ix = double(i.x) - c.x,
                 iy = double(i.y) - c.y;
    const double od = Cross(ox, oy, dx, dy), di = Cross(dx, dy, ix, iy), oi = Cross(ox, oy, ix, iy);
    if (oi > 0 || (oi == 0 && ox * ix + oy * iy > 0)) return od > 0 && di > 0;
    return od > 0 || di > 0;
}

uint32_t CapTriangulator::CornerFacing(uint32_t node, double dx, double dy) const {
    for (uint32_t c = node; c != kNone; c = _nodes[c].copy)
        if (InCorner(c, dx, dy)) return c;
    return node;
}

void CapTriangulator::Triangulate(std::vector<uint32_t>& triangles) {
    // Each diagonal splits the corner it leaves from: a keeps the part towards its incoming
    // edge, its copy the part towards its outgoing edge (likewise at b).
    // Corners at one spot are told apart by their bisectors, taken before any corner is split.
    for (auto [a0, b0] : _diagonals)
        if (P(a0) == P(b0)) {
            Bisector(a0);
            Bisector(b0);
        }
    for (auto [a0, b0] : _diagonals) {
        const Vector2 pa = P(a0), pb = P(b0);
        double dx = double(pb.x) - pa.x, dy = double(pb.y) - pa.y;
        if (dx == 0 && dy == 0) {
            // Corners at one spot: the diagonal runs the way the hair's breadth between them does.
            const auto& ba = _bisector[a0];
            const auto& bb = _bisector[b0];
            dx = bb.first - ba.first;
            dy = bb.second - ba.second;
        }
        const uint32_t a = CornerFacing(a0, dx, dy), b = CornerFacing(b0, -dx, -dy);
        if (a == b) continue;
        const uint32_t a2 = uint32_t(_nodes.size()), b2 = a2 + 1;
        const uint32_t an = _nodes[a].next, bp = _nodes[b].prev;
        _nodes.push_back({_nodes[a].pt, b2, an, _nodes[a0].copy});
        _nodes.push_back({_nodes[b].pt, bp, a2, _nodes[b0].copy});
        _xy.push_back(_xy[a]);
        _xy.push_back(_xy[b]);
        _nodes[a0].copy = a2;
        _nodes[b0].copy = b2;
        _nodes[a].next = b;
        _nodes[b].prev = a;
        _nodes[an].prev = a2;
        _nodes[bp].next = b2;
    }
    // From here on a corner's angle is the one it has in its face.
    _bisector.resize(_nodes.size());
    _bisectorDone.assign(_nodes.size(), 0);
    _visited.assign(_nodes.size(), 0);
    for (uint32_t start = 0; start < _nodes.size(); ++start) {
        if (_visited[start]) continue;
        _face.clear();
        uint32_t x = start;
        do {
            _visited[x] = 1;
            // A diagonal between corners at one spot has no length: drop one of its ends.
            if (P(x) != P(_nodes[x].next)) _face.push_back(x);
            x = _nodes[x].next;
        } while (x != start && !_visited[x]);
        if (_face.size() >= 3) TriangulateMonotone(triangles);
    }
}

void CapTriangulator::TriangulateMonotone(std::vector<uint32_t>& triangles) {
    const size_t k = _face.size();
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        uint32_t pa = _nodes[a].pt, pb = _nodes[b].pt, pc = _nodes[c].pt;
        if (pa == pb || pb == pc || pa == pc) return; // the face passes one point twice
        triangles.insert(triangles.end(), {pa, pb, pc});
    };
    if (k == 3) {
        emit(_face[0], _face[1], _face[2]);
        return;
    }
    size_t top = 0, bottom = 0;
    for (size_t i = 1; i < k; ++i) {
        if (Above(_face[i], _face[top])) top = i;
        if (Above(_face[bottom], _face[i])) bottom = i;
    }
    // Merge the two chains from the top down. Walking forward (counter-clockwise) from the top
    // runs down the left chain, walking backward down the right one.
    _sorted.clear();
    _left.clear();
    size_t l = (top + 1) % k, r = (top + k - 1) % k;
    _sorted.push_back(_face[top]);
    _left.push_back(1);
    while (_sorted.size() < k - 1) {
        const bool takeLeft = l != bottom && (r == bottom || Above(_face[l], _face[r]));
        if (takeLeft) {
            _sorted.push_back(_face[l]);
            _left.push_back(1);
            l = (l + 1) % k;
        } else {
            _sorted.push_back(_face[r]);
            _left.push_back(0);
            r = (r + k - 1) % k;
        }
        if (l == r && l == bottom && _sorted.size() < k - 1) break; // not monotone after all
    }
    _sorted.push_back(_face[bottom]);
    _left.push_back(0);
    const size_t m = _sorted.size();
    auto turn = [&](size_t a, size_t b, size_t c) {
        const Vector2 pa = P(_sorted[a]), pb = P(_sorted[b]), pc = P(_sorted[c]);
        return Cross(double(pb.x) - pa.x, double(pb.y) - pa.y, double(pc.x) - pb.x, double(pc.y) - pb.y);
    };
    // Stack entries are positions in _sorted.
    _stack.clear();
    _stack.push_back(0);
    _stack.push_back(1);
    for (size_t j = 2; j + 1 < m; ++j) {
        if (_left[j] != _left[_stack.back()]) {
            // Across to the other chain: fan from j over the whole stack.
            for (size_t i = 0; i + 1 < _stack.size(); ++i) {
                size_t s0 = _stack[i], s1 = _stack[i + 1];
                if (_left[j])
                    emit(_sorted[s1], _sorted[s0], _sorted[j]);
                else
                    emit(_sorted[s0], _sorted[s1], _sorted[j]);
            }
            size_t prev = _stack.back();
            _stack.clear();
            _stack.push_back(prev);
            _stack.push_back(j);
        } else {
            size_t last = _stack.back();
            _stack.pop_back();
            while (!_stack.empty()) {
                size_t s = _stack.back();
                // Down the left chain the corners run s, last, j counter-clockwise; up the right
                // chain j, last, s.
                if (_left[j] ? turn(s, last, j) > 0 : turn(j, last, s) > 0) {
                    if (_left[j])
                        emit(_sorted[s], _sorted[last], _sorted[j]);
                    else
                        emit(_sorted[j], _sorted[last], _sorted[s]);
                    last = s;
                    _stack.pop_back();
                } else {
                    break;
                }
            }
            _stack.push_back(last);
            _stack.push_back(j);
        }
    }
    // The bottom closes the fan over what is left on the stack.
    const size_t b = m - 1;
    const bool stackLeft = _left[_stack.back()];
    for (size_t i = 0; i + 1 < _stack.size(); ++i) {
        size_t s0 = _stack[i], s1 = _stack[i + 1];
        if (stackLeft)
            emit(_sorted[s0], _sorted[s1], _sorted[b]);
        else
            emit(_sorted[s1], _sorted[s0], _sorted[b]);
    }
}

} // namespace Engine
