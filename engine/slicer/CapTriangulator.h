#pragma once
// Turns the cut segments of one plane into cap triangles: chains directed segments into loops in
// linear time, tells outer loops (counter-clockwise) from holes (clockwise) by their signed area,
// splits all loops together into y-monotone faces with one sweep and triangulates each face in
// linear time, so the cost grows like sorting the cap's points whatever its shape or holes.
// Every cap point on a loop ends up in a triangle, flat corners included, so the cap closes
// against the cut edges exactly. Triangles come out counter-clockwise in the 2D plane
// coordinates. Working memory is kept between calls.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class CapTriangulator {
public:
    // points: 2D plane coordinates per cap point; segments: (from, to) pairs of point indices.
    // Appends index triples to `triangles`. A ring no wider than `flatWidth` on average (twice
    // its area over its length) has no inside to speak of: it is a fold of an earlier cap or of
    // faces lying in the plane, and float noise alone decides whether it runs clockwise. Such a
    // ring is closed by a fan of flat triangles in its own direction, never taken for a hole.
    void Build(const std::vector<Vector2>& points, const std::vector<uint32_t>& segments,
               bool closeOpenChains, std::vector<uint32_t>& triangles, float flatWidth = 0);

    uint32_t outerLoops() const { return _outerCount; }
    uint32_t holes() const { return _holeCount; }

private:
    void Chain(const std::vector<uint32_t>& segments, size_t pointCount, bool closeOpenChains);
    struct Loop;
    void DropSpikes(const Loop& l, bool reverse, double width, std::vector<uint32_t>& triangles);
    bool AllRingsMonotone();
    void SortEvents();
    void Partition();
    void Triangulate(std::vector<uint32_t>& triangles);
    void TriangulateMonotone(std::vector<uint32_t>& triangles);

    Vector2 P(uint32_t node) const;
    const std::pair<double, double>& Bisector(uint32_t node);
    bool Above(uint32_t a, uint32_t b);
    bool EdgeLeftOf(uint32_t edge, uint32_t v);
    size_t StatusBound(uint32_t v);
    void StatusRemove(uint32_t edge, uint32_t v);
    void StatusInsert(uint32_t edge, uint32_t v);
    uint32_t LeftOf(uint32_t v);
    bool InCorner(uint32_t node, double dx, double dy) const;
    uint32_t CornerFacing(uint32_t node, double dx, double dy) const;

    struct Node {
        uint32_t pt;
        uint32_t prev, next;
        uint32_t copy; // next corner made from the same ring corner by a diagonal, or none
    };
    struct Loop {
        uint32_t begin, end; // range in _loopPoints
        double area, length;
        uint32_t leftmost; // index in _loopPoints
        int32_t owner;
    };

    const std::vector<Vector2>* _pts = nullptr;
    // chaining
    std::vector<int32_t> _firstOut, _nextOut, _firstIn, _nextIn, _succ;
    std::vector<uint32_t> _inDegree, _outDegree;
    std::vector<uint8_t> _used;
    std::vector<uint32_t> _loopPoints, _ring;
    std::vector<Loop> _loops;
    // sweep (ring corners are nodes; an edge is named by the node it leaves)
    std::vector<Node> _nodes;
    std::vector<Vector2> _xy; // each node's point, kept beside it for the sweep's comparisons
    std::vector<uint32_t> _events, _status, _helper;
    std::vector<std::pair<uint64_t, uint32_t>> _keys, _keysTmp;
    std::vector<uint8_t> _type, _inStatus, _bisectorDone;
    std::vector<std::pair<double, double>> _bisector;
    struct StatusEdge {
        uint32_t up, lo; // upper and lower end in the sweep's order
        double ux, uy;   // the upper end
        double ex, ey;   // from the upper end to the lower one
    };
    std::vector<StatusEdge> _edgeOf; // by the node the edge leaves, while it is in the status
    std::vector<std::pair<uint32_t, uint32_t>> _diagonals;
    // faces
    std::vector<uint8_t> _visited, _left;
    std::vector<uint32_t> _face, _sorted;
    std::vector<size_t> _stack;
    uint32_t _outerCount = 0, _holeCount = 0;
};

} // namespace Engine
