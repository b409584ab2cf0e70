#include "engine/slicer/CapTriangulator.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

inline double Cross(const Vector2& a, const Vector2& b, const Vector2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Turning left by more than float noise: flatter corners would give sliver triangles. `noise` is
// the size of a rounding error in the point coordinates.
inline bool LeftTurn(const Vector2& a, const Vector2& b, const Vector2& c, double noise) {
    double cr = Cross(a, b, c);
    if (cr <= 0) return false;
    double ab = double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y);
    double bc = double(c.x - b.x) * (c.x - b.x) + double(c.y - b.y) * (c.y - b.y);
    // cr > noise * (|ab| + |bc|) and sin(angle) > 1e-5, squared to stay clear of square roots.
    return cr * cr > 2 * noise * noise * (ab + bc) && cr * cr > 1e-10 * ab * bc;
}

// Inside or on the border of the counter-clockwise triangle abc.
inline bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

} // namespace

void CapTriangulator::Build(const std::vector<Vector2>& points, const std::vector<uint32_t>& segments,
                            bool closeOpenChains, std::vector<uint32_t>& triangles) {
    _pts = &points;
    _outerCount = _holeCount = 0;
    Vector2 lo(1e30f), hi(-1e30f);
    for (auto& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    double extent = points.empty() ? 0.0 : std::max(double(hi.x) - lo.x, double(hi.y) - lo.y);
    _tolerance = float(extent * 1e-7);
    _tolerance2 = extent * extent * 1e-7;
    Chain(segments, points.size(), closeOpenChains);
    if (_loops.empty()) return;

    // A mesh turned inside out gives clockwise outers; follow the biggest loop's sign.
    double biggest = 0;
    for (auto& l : _loops)
        if (std::abs(l.area) > std::abs(biggest)) biggest = l.area;
    const double sign = biggest < 0 ? -1.0 : 1.0;

    _outers.clear();
    _holeList.clear();
    for (uint32_t i = 0; i < _loops.size(); ++i) {
        auto& l = _loops[i];
        if (l.end - l.begin < 3 || std::abs(l.area) <= 0) continue;
        (l.area * sign > 0 ? _outers : _holeList).push_back(i);
    }
    // Each hole belongs to the smallest outer loop around its leftmost point.
    for (uint32_t h : _holeList) {
        auto& hole = _loops[h];
        const Vector2 p = points[_loopPoints[hole.leftmost]];
        double best = 0;
        hole.owner = -1;
        for (uint32_t o : _outers) {
            auto& outer = _loops[o];
            if (std::abs(outer.area) < std::abs(hole.area)) continue;
            if (best != 0 && std::abs(outer.area) >= best) continue;
            bool inside = false;
            for (uint32_t i = outer.begin, j = outer.end - 1; i < outer.end; j = i++) {
                const Vector2& a = points[_loopPoints[i]];
                const Vector2& b = points[_loopPoints[j]];
                if ((a.y > p.y) != (b.y > p.y) &&
                    p.x < (double(b.x) - a.x) * (double(p.y) - a.y) / (double(b.y) - a.y) + a.x)
                    inside = !inside;
            }
            if (inside) {
                best = std::abs(outer.area);
                hole.owner = int32_t(o);
            }
        }
    }
    for (uint32_t o : _outers)
        TriangulateOuter(o, triangles);
    // Triangles follow the outer loops' winding; make them counter-clockwise.
    if (sign < 0)
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            std::swap(triangles[i + 1], triangles[i + 2]);
}

void CapTriangulator::Chain(const std::vector<uint32_t>& segments, size_t pointCount, bool closeOpenChains) {
    const size_t segCount = segments.size() / 2;
    _firstOut.assign(pointCount, -1);
    _inDegree.assign(pointCount, 0);
    _nextOut.resize(segCount);
    _used.assign(segCount, 0);
    for (size_t s = 0; s < segCount; ++s) {
        uint32_t from = segments[2 * s];
        _nextOut[s] = _firstOut[from];
        _firstOut[from] = int32_t(s);
        ++_inDegree[segments[2 * s + 1]];
    }
    _loopPoints.clear();
    _loops.clear();
    const auto& pts = *_pts;
    auto walk = [&](size_t s0) {
        Loop loop{uint32_t(_loopPoints.size()), 0, 0, 0, -1};
        const uint32_t start = segments[2 * s0];
        int32_t s = int32_t(s0);
        bool closed = false;
        while (s >= 0) {
            _used[s] = 1;
            _loopPoints.push_back(segments[2 * s]);
            uint32_t to = segments[2 * s + 1];
            if (to == start) {
                closed = true;
                break;
            }
            // Skip spent segments at the head; each one is skipped once, so the walk stays linear.
            int32_t n = _firstOut[to];
            while (n >= 0 && _used[n])
                n = _nextOut[n];
            _firstOut[to] = n;
            if (n >= 0) {
                int32_t other = _nextOut[n];
                while (other >= 0 && _used[other])
                    other = _nextOut[other];
                if (other >= 0) {
                    // The section touches itself here. Keep the face on the left: leave by the
                    // first outgoing edge clockwise from the way we came, so touching loops
                    // come out separate instead of as one figure eight.
                    const Vector2 X = pts[to];
                    const Vector2 r = pts[segments[2 * s]] - X;
                    double best = 1e9;
                    for (int32_t k = n; k >= 0; k = _nextOut[k]) {
                        if (_used[k]) continue;
                        const Vector2 v = pts[segments[2 * k + 1]] - X;
                        double ccw = std::atan2(double(r.x) * v.y - double(r.y) * v.x,
                                                double(r.x) * v.x + double(r.y) * v.y);
                        double cw = ccw <= 0 ? -ccw : 2 * 3.14159265358979323846 - ccw;
                        if (cw > 0 && cw < best) {
                            best = cw;
                            n = k;
                        }
                    }
                }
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
        double area = 0;
        uint32_t left = loop.begin;
        for (uint32_t i = loop.begin, j = loop.end - 1; i < loop.end; j = i++) {
            const Vector2& a = pts[_loopPoints[j]];
            const Vector2& b = pts[_loopPoints[i]];
            area += double(a.x) * b.y - double(b.x) * a.y;
            const Vector2& l = pts[_loopPoints[left]];
            if (b.x < l.x || (b.x == l.x && b.y < l.y)) left = i;
        }
        loop.area = area * 0.5;
        loop.leftmost = left;
        _loops.push_back(loop);
    };
    // Open chains start where nothing comes in; what is left are closed loops.
    for (size_t s = 0; s < segCount; ++s)
        if (!_used[s] && _inDegree[segments[2 * s]] == 0) walk(s);
    for (size_t s = 0; s < segCount; ++s)
        if (!_used[s]) walk(s);
}

uint32_t CapTriangulator::MakeRing(uint32_t loopIndex) {
    const Loop& loop = _loops[loopIndex];
    const uint32_t first = uint32_t(_nodes.size());
    const uint32_t n = loop.end - loop.begin;
    for (uint32_t i = 0; i < n; ++i)
        _nodes.push_back({_loopPoints[loop.begin + i], first + (i + n - 1) % n, first + (i + 1) % n, -1});
    return first;
}

uint32_t CapTriangulator::BridgeHole(uint32_t ringStart, uint32_t holeIndex) {
    const auto& pts = *_pts;
    const Loop& hole = _loops[holeIndex];
    const uint32_t holeRing = MakeRing(holeIndex);
    const uint32_t m = holeRing + (hole.leftmost - hole.begin);
    const Vector2 M = pts[_nodes[m].pt];

    // Cast a ray from the hole's leftmost point towards -x and find the nearest outer edge it hits.
    uint32_t bridge = kNone;
    double hitX = -1e300;
    uint32_t n = ringStart;
    do {
        const Node& a = _nodes[n];
        const Node& b = _nodes[a.next];
        const Vector2& pa = pts[a.pt];
        const Vector2& pb = pts[b.pt];
        // Seen from inside a counter-clockwise ring, the first edge to the left runs downwards.
        if (pa.y >= M.y && M.y >= pb.y && pa.y != pb.y) {
            double x = pa.x + (double(M.y) - pa.y) * (double(pb.x) - pa.x) / (double(pb.y) - pa.y);
            if (x <= M.x && x > hitX) {
                hitX = x;
                bridge = pa.x > pb.x ? n : a.next;
                if (x == M.x) break; // touches the hole's point
            }
        }
        n = a.next;
    } while (n != ringStart);
    if (bridge == kNone) return ringStart; // not inside after all: leave the hole out

    // Vertices inside the triangle (M, hit, bridge) could block the view; take the one closest in
    // angle to the ray instead.
    if (hitX != M.x) {
        const Vector2 P = pts[_nodes[bridge].pt];
        const Vector2 I{float(hitX), M.y};
        double bestTan = 1e300;
        n = ringStart;
        do {
            const Vector2& p = pts[_nodes[n].pt];
            if (p.x <= M.x && p != P) {
                bool inside = M.y < P.y ? InTriangle(p, M, P, I) || InTriangle(p, M, I, P)
                                        : InTriangle(p, M, I, P) || InTriangle(p, M, P, I);
                if (inside) {
                    double t = std::abs(double(M.y) - p.y) / std::max(1e-30, double(M.x) - p.x);
                    const Node& nn = _nodes[n];
                    bool convexHere = Cross(pts[_nodes[nn.prev].pt], p, pts[_nodes[nn.next].pt]) > 0;
                    if (!convexHere && (t < bestTan || (t == bestTan && p.x > pts[_nodes[bridge].pt].x))) {
                        bestTan = t;
                        bridge = n;
                    }
                }
            }
            n = _nodes[n].next;
        } while (n != ringStart);
    }

    // Splice: bridge -> hole from m around back to m -> copy of m -> copy of bridge -> rest.
    const uint32_t b2 = uint32_t(_nodes.size());
    _nodes.push_back({_nodes[bridge].pt, 0, 0, -1});
    const uint32_t m2 = uint32_t(_nodes.size());
    _nodes.push_back({_nodes[m].pt, 0, 0, -1});
    const uint32_t bridgeNext = _nodes[bridge].next;
    const uint32_t mPrev = _nodes[m].prev;
    _nodes[bridge].next = m;
    _nodes[m].prev = bridge;
    _nodes[mPrev].next = m2;
    _nodes[m2].prev = mPrev;
    _nodes[m2].next = b2;
    _nodes[b2].prev = m2;
    _nodes[b2].next = bridgeNext;
    _nodes[bridgeNext].prev = b2;
    return ringStart;
}

void CapTriangulator::TriangulateOuter(uint32_t outer, std::vector<uint32_t>& triangles) {
    _nodes.clear();
    ++_outerCount;
    uint32_t ring = MakeRing(outer);
    // Bridge holes left to right, so a later hole can bridge into an earlier one.
    _ownHoles.clear();
    for (uint32_t h : _holeList)
        if (_loops[h].owner == int32_t(outer)) _ownHoles.push_back(h);
    const auto& pts = *_pts;
    std::sort(_ownHoles.begin(), _ownHoles.end(), [&](uint32_t a, uint32_t b) {
        return pts[_loopPoints[_loops[a].leftmost]].x < pts[_loopPoints[_loops[b].leftmost]].x;
    });
    for (uint32_t h : _ownHoles) {
        ring = BridgeHole(ring, h);
        ++_holeCount;
    }
    EarClip(ring, triangles);
}

void CapTriangulator::EarClip(uint32_t start, std::vector<uint32_t>& triangles) {
    const auto& pts = *_pts;
    _nonConvex.clear();
    auto isConvex = [&](uint32_t n) {
        const Node& x = _nodes[n];
        return LeftTurn(pts[_nodes[x.prev].pt], pts[x.pt], pts[_nodes[x.next].pt], _tolerance);
    };
    auto listAdd = [&](uint32_t n) {
        if (_nodes[n].listPos >= 0) return;
        _nodes[n].listPos = int32_t(_nonConvex.size());
        _nonConvex.push_back(n);
    };
    auto listRemove = [&](uint32_t n) {
        int32_t p = _nodes[n].listPos;
        if (p < 0) return;
        uint32_t last = _nonConvex.back();
        _nonConvex[p] = last;
        _nodes[last].listPos = p;
        _nonConvex.pop_back();
        _nodes[n].listPos = -1;
    };
    size_t count = 0;
    uint32_t n = start;
    do {
        if (!isConvex(n)) listAdd(n);
        ++count;
        n = _nodes[n].next;
    } while (n != start);

    auto isEar = [&](uint32_t b) {
        const Node& nb = _nodes[b];
        const Vector2& A = pts[_nodes[nb.prev].pt];
        const Vector2& B = pts[nb.pt];
        const Vector2& C = pts[_nodes[nb.next].pt];
        if (!LeftTurn(A, B, C, _tolerance)) return false;
        const float minX = std::min({A.x, B.x, C.x}), maxX = std::max({A.x, B.x, C.x});
        const float minY = std::min({A.y, B.y, C.y}), maxY = std::max({A.y, B.y, C.y});
        // Points on the diagonal C-A (a cut running straight along a face gives rows of them)
        // must block too, or clipping would leave them stranded on a flat remainder.
        for (uint32_t r : _nonConvex) {
            const Vector2& p = pts[_nodes[r].pt];
            if (p.x < minX - _tolerance || p.x > maxX + _tolerance || p.y < minY - _tolerance ||
                p.y > maxY + _tolerance)
                continue;
            if (p == A || p == B || p == C) continue;
            if (Cross(A, B, p) >= -_tolerance2 && Cross(B, C, p) >= -_tolerance2 &&
                Cross(C, A, p) >= -_tolerance2)
                return false;
        }
        return true;
    };
    auto clip = [&](uint32_t b, bool emit) {
        Node& nb = _nodes[b];
        if (emit) {
            triangles.push_back(_nodes[nb.prev].pt);
            triangles.push_back(nb.pt);
            triangles.push_back(_nodes[nb.next].pt);
        }
        listRemove(b);
        uint32_t a = nb.prev, c = nb.next;
        _nodes[a].next = c;
        _nodes[c].prev = a;
        --count;
        for (uint32_t x : {a, c}) {
            if (isConvex(x))
                listRemove(x);
            else
                listAdd(x);
        }
        return c;
    };

    uint32_t cur = start;
    size_t stall = 0;
    while (count > 3) {
        if (isEar(cur)) {
            cur = clip(cur, true);
            stall = 0;
            continue;
        }
        cur = _nodes[cur].next;
        if (++stall <= count) continue;
        // No clean ear left (self-touching or bad input): drop a flat corner if there is one,
        // else clip the first convex corner anyway, so the loop always ends.
        uint32_t pick = kNone;
        uint32_t x = cur;
        for (size_t i = 0; i < count && pick == kNone; ++i, x = _nodes[x].next)
            if (!LeftTurn(pts[_nodes[_nodes[x].prev].pt], pts[_nodes[x].pt], pts[_nodes[_nodes[x].next].pt],
                          _tolerance) &&
                !LeftTurn(pts[_nodes[_nodes[x].next].pt], pts[_nodes[x].pt], pts[_nodes[_nodes[x].prev].pt],
                          _tolerance))
                pick = x;
        if (pick != kNone) {
            cur = clip(pick, false);
        } else {
            for (size_t i = 0; i < count && pick == kNone; ++i, x = _nodes[x].next)
                if (isConvex(x)) pick = x;
            cur = clip(pick == kNone ? cur : pick, pick != kNone);
        }
        stall = 0;
    }
    if (count == 3 && isConvex(cur)) clip(cur, true);
}

} // namespace Engine
